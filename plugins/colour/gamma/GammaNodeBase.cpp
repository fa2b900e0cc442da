/*
 * Keeps the exponent and answers the message that sets it, with a reply that tells a changed value
 * from an unchanged one.
 */
#include "plugins/colour/gamma/GammaNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/colour/frame/ColourMessages.h"

namespace GammaMessages {
const char* const kSetGamma = "setGamma";
} // namespace GammaMessages

GammaNodeBase::GammaNodeBase(ElementIdHashedString id) : mGamma(1.0), mNodeId(id) {}

GammaNodeBase::~GammaNodeBase() {}

void GammaNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    // Handled is only the starting state: an unknown name replaces it below, while a repeated
    // value leaves it without the changed flag.
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        if (msg.first != GammaMessages::kSetGamma) {
            reply.set(Node::MsgUnknown);
            return;
        }
        if (colourframe::takeValue(msg, mGamma))
            reply.setDataChanged(true);
    });
}
