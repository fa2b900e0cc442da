/*
 * Applies "Method" and "Factor" messages to the stored proxy parameters. Each value is unpacked
 * and compared with the stored one, and the reply is marked changed only on a difference, so
 * resending a setting causes no new work.
 */
#include "plugins/bayer/proxy/BayerProxyNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"

namespace BayerProxyMessages {
const char* const kMethod = "Method";
const char* const kFactor = "Factor";
const MessageParameter kMethodParameter(kMethod, 3, "NN");
const MessageParameter kFactorParameter(kFactor, 0, "2");
} // namespace BayerProxyMessages

BayerProxyNodeBase::BayerProxyNodeBase(ElementIdHashedString id) : mMethod(MethodNN), mFactor(2), mNodeId(id) {}

BayerProxyNodeBase::~BayerProxyNodeBase() {}

void BayerProxyNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    // A fresh reply keeps a changed flag from an earlier use of the object out of this answer.
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        if (msg.first == BayerProxyMessages::kMethod) {
            const std::string name = boost::any_cast<std::string>(msg.second);
            // The name is translated into a local first, so an unknown one throws while mMethod
            // still holds its old value.
            int method;
            if (name == "NN")
                method = MethodNN;
            else if (name == "reduce")
                method = MethodReduce;
            else if (name == "filter")
                method = MethodFilter;
            else
                throw ErrorValue("invalid method '%s'", name.c_str());
            if (method != mMethod) {
                mMethod = method;
                reply.setDataChanged(true);
            }
        } else if (msg.first == BayerProxyMessages::kFactor) {
            // The cast needs an exact int; a double or a string throws inside the guard.
            const int factor = boost::any_cast<int>(msg.second);
            if (factor != mFactor) {
                mFactor = factor;
                reply.setDataChanged(true);
            }
        } else {
            reply.set(Node::MsgUnknown);
        }
    });
}
