/*
 * Stores the Bayering parameters and turns messages into changes of them. processMsg() picks the
 * member by message name and update() does the typed comparison, so a repeated value neither marks
 * the reply nor raises mChanged. That flag is only ever raised here; the user of the parameters
 * clears it.
 */
#include "plugins/bayer/bayering/BayeringNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/bayer/bayering/BayeringMessages.h"

namespace {

// The cast needs exactly the member's type: an int sent for a double gain throws before anything
// is stored.
template <typename T>
void update(T& member, const NodeMessage& msg, NodeMsgResponse& reply, bool& changed) {
    const T value = boost::any_cast<T>(msg.second);
    if (value == member)
        return;
    member = value;
    changed = true;
    reply.setDataChanged(true);
}

} // namespace

BayeringNodeBase::BayeringNodeBase(ElementIdHashedString id)
    : mChanged(true), mPattern("rggb"), mRGGain(1.0), mRGOffset(0), mBGGain(1.0), mBGOffset(0), mNodeId(id) {}

BayeringNodeBase::~BayeringNodeBase() {}

void BayeringNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        if (msg.first == BayeringMessages::kPattern.name)
            update(mPattern, msg, reply, mChanged);
        else if (msg.first == BayeringMessages::kRGGain.name)
            update(mRGGain, msg, reply, mChanged);
        else if (msg.first == BayeringMessages::kRGOffset.name)
            update(mRGOffset, msg, reply, mChanged);
        else if (msg.first == BayeringMessages::kBGGain.name)
            update(mBGGain, msg, reply, mChanged);
        else if (msg.first == BayeringMessages::kBGOffset.name)
            update(mBGOffset, msg, reply, mChanged);
        else
            reply.set(Node::MsgUnknown);
    });
}
