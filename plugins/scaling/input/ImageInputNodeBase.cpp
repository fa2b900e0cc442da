/*
 * Holds the frame parameters and updates them from name and value messages. receiveMsg() picks the
 * field by name, casts the value to the exact type expected and reports handled, unknown or
 * invalid data; range checks are left to the node that reads the getters.
 */
#include "plugins/scaling/input/ImageInputNodeBase.h"

#include <exception>
#include <string>

#include <boost/any.hpp>

#include "nodegraph/NodeMsgHandlers.h"

const char* const ImageInputNodeBase::kMsgSetInputImage = "setInputImage";
const char* const ImageInputNodeBase::kMsgSetWidth = "setWidth";
const char* const ImageInputNodeBase::kMsgSetHeight = "setHeight";
const char* const ImageInputNodeBase::kMsgSetColorPlanes = "setColorPlanes";

// The zeros and the null pointer stand for "not set yet" and make the node's process() refuse to
// run; one plane is already a usable default.
ImageInputNodeBase::ImageInputNodeBase(ElementIdHashedString id)
    : mImageData(nullptr), mWidth(0), mHeight(0), mColorPlanes(1), mId(id) {}

ImageInputNodeBase::~ImageInputNodeBase() {}

NodeMsgResponse ImageInputNodeBase::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    reply.set(Node::MsgHandled);
    const std::string& name = msg.first;
    try {
        if (name == kMsgSetInputImage) {
            // any_cast wants the exact type: a const unsigned short* throws bad_any_cast.
            unsigned short* data = boost::any_cast<unsigned short*>(msg.second);
            // A null pointer still gets the handled reply, but without the data-changed flag, and
            // the earlier buffer stays in use.
            if (data != nullptr) {
                mImageData = data;
                reply.setDataChanged(true);
            }
        } else if (name == kMsgSetWidth) {
            // The cast throws before the assignment, so a failed message leaves both the old value
            // and the flag alone.
            mWidth = boost::any_cast<int>(msg.second);
            reply.setDataChanged(true);
        } else if (name == kMsgSetHeight) {
            mHeight = boost::any_cast<int>(msg.second);
            reply.setDataChanged(true);
        } else if (name == kMsgSetColorPlanes) {
            mColorPlanes = boost::any_cast<int>(msg.second);
            reply.setDataChanged(true);
        } else {
            reply.set(Node::MsgUnknown);
        }
    } catch (const boost::bad_any_cast& e) {
        reply.set(Node::MsgInvalidData, "%s: invalid data type %s in message '%s' (%s).", mId.toString().c_str(),
                  NodeMsgHandlers::heldTypeName(msg.second).c_str(), name.c_str(), e.what());
    } catch (const ErrorValue& e) {
        reply.set(Node::MsgInvalidData, "%s: cannot process message: %s", mId.toString().c_str(), e.getMsg().c_str());
    } catch (...) {
        reply.set(Node::MsgInvalidData, "%s: unknown data type %s in message '%s'.", mId.toString().c_str(),
                  NodeMsgHandlers::heldTypeName(msg.second).c_str(), name.c_str());
    }
    return reply;
}
