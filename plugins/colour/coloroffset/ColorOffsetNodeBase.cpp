/*
 * Keeps the three colour offsets and applies the messages that change them. processMsg starts from
 * a handled reply, then runs the message chain inside guardMessage, which turns a failed value
 * cast into an error reply. The reply is marked as changed only when a value really differs.
 */
#include "plugins/colour/coloroffset/ColorOffsetNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/colour/frame/ColourMessages.h"

namespace ColorOffsetMessages {
const char* const kSetColorOffset = "setColorOffset";
const char* const kSetRedColorOffset = "setRedColorOffset";
const char* const kSetGreenColorOffset = "setGreenColorOffset";
const char* const kSetBlueColorOffset = "setBlueColorOffset";
const char* const kOffsetDescription = "Offset added to red, green and blue. Can be negative.";
} // namespace ColorOffsetMessages

ColorOffsetNodeBase::ColorOffsetNodeBase(ElementIdHashedString id) : mRed(0), mGreen(0), mBlue(0), mNodeId(id) {}

ColorOffsetNodeBase::~ColorOffsetNodeBase() {}

void ColorOffsetNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    const std::string idText = mNodeId.toString();
    NodeMsgHandlers::guardMessage(reply, idText, msg, [&]() {
        bool changed = false;
        if (msg.first == ColorOffsetMessages::kSetColorOffset) {
            // The cast comes before any assignment, so a value of another type throws while all
            // three offsets are intact.
            const int value = boost::any_cast<int>(msg.second);
            // Compared before the assignment below, which would make the test false: offsets 5, 5,
            // 7 with value 5 count as changed because blue differs.
            changed = value != mRed || value != mGreen || value != mBlue;
            mRed = mGreen = mBlue = value;
        } else if (msg.first == ColorOffsetMessages::kSetRedColorOffset) {
            changed = colourframe::takeValue(msg, mRed);
        } else if (msg.first == ColorOffsetMessages::kSetGreenColorOffset) {
            changed = colourframe::takeValue(msg, mGreen);
        } else if (msg.first == ColorOffsetMessages::kSetBlueColorOffset) {
            changed = colourframe::takeValue(msg, mBlue);
        } else {
            reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", idText.c_str(), msg.first.c_str());
        }
        if (changed)
            reply.setDataChanged(true);
    });
}
