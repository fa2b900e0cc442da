#pragma once
// Message handling shared by the colour nodes: reading a typed parameter value, and the three
// catch clauses that turn a failure while handling a message into a code-2 reply.

#include <boost/any.hpp>

#include "foundation/ErrorValue.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMsgHandlers.h"

namespace colourframe {

// Reads the message value as T (std::bad_cast when it holds another type) and stores it. True when
// the stored value changed; a repeated value changes nothing.
template <typename T>
bool takeValue(const NodeMessage& msg, T& stored) {
    const T value = boost::any_cast<T>(msg.second);
    if (value == stored)
        return false;
    stored = value;
    return true;
}

// Runs handler(reply) on a reply that starts handled (code 0, no flags). An ErrorValue, a bad cast
// or any other exception leaving the handler becomes a code-2 reply naming the node, the message and
// the held value's type.
template <typename Handler>
NodeMsgResponse guardedReply(const Node& node, const NodeMessage& msg, Handler&& handler) {
    NodeMsgResponse reply;
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, node.getId(), msg, [&]() { handler(reply); });
    return reply;
}

} // namespace colourframe
