/*
 * Turns gain messages into stored parameters and reports through the reply whether anything
 * changed.
 */
#include "plugins/colour/gain/GainNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"

namespace GainMessages {
const char* const kSetGain = "setGain";
const char* const kSetImageDataOffsetValue = "setImageDataOffsetValue";
} // namespace GainMessages

// The starting gain of 1.0 is one stop, so a node without messages doubles samples about offset 0.
GainNodeBase::GainNodeBase(ElementIdHashedString id)
    : mGain(1.0), mImageDataOffset(0), mParametersChanged(false), mNodeId(id) {}

GainNodeBase::~GainNodeBase() {}

void GainNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    // The cast comes before the assignment inside the guard, so a value of the wrong type leaves
    // the parameter untouched.
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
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
            // This answer lets the node offer the message to its next handler, as with "disable".
            reply.set(Node::MsgUnknown);
        }
    });
}
