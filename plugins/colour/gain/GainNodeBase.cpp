#include "plugins/colour/gain/GainNodeBase.h"

#include <typeinfo>

#include "nodegraph/NodeMsgHandlers.h"

namespace GainMessages {
const char* const kSetGain = "setGain";
const char* const kSetImageDataOffsetValue = "setImageDataOffsetValue";
} // namespace GainMessages

GainNodeBase::GainNodeBase(ElementIdHashedString id)
    : mGain(1.0), mImageDataOffset(0), mParametersChanged(false), mNodeId(id) {}

GainNodeBase::~GainNodeBase() {}

void GainNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    const std::string idText = mNodeId.toString();
    try {
        if (msg.first == GainMessages::kSetGain) {
            const double value = boost::any_cast<double>(msg.second);
            if (value != mGain) {
                mGain = value;
                mParametersChanged = true;
                reply.setDataChanged(true);
            }
        } else if (msg.first == GainMessages::kSetImageDataOffsetValue) {
            const int value = boost::any_cast<int>(msg.second);
            if (value != mImageDataOffset) {
                mImageDataOffset = value;
                mParametersChanged = true;
                reply.setDataChanged(true);
            }
        } else {
            reply.set(Node::MsgUnknown);
        }
    } catch (const ErrorValue& e) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: cannot process message: %s", idText.c_str(), e.getMsg().c_str());
    } catch (const std::bad_cast& e) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: invalid data type %s in message '%s' (%s).", idText.c_str(),
                  NodeMsgHandlers::heldTypeName(msg.second).c_str(), msg.first.c_str(), e.what());
    } catch (...) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: unknown data type %s in message '%s'.", idText.c_str(),
                  NodeMsgHandlers::heldTypeName(msg.second).c_str(), msg.first.c_str());
    }
}
