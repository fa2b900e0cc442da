#pragma once
// Message handling shared by the colour nodes: reading a typed parameter value, and the three
// catch clauses that turn a failure while handling a message into a code-2 reply.

#include <typeinfo>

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
    try {
        reply.set(Node::MsgHandled);
        handler(reply);
    } catch (const ErrorValue& e) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: cannot process message: %s", node.getId().toString().c_str(),
                  e.getMsg().c_str());
    } catch (const std::bad_cast& e) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: invalid data type %s in message '%s' (%s).",
                  node.getId().toString().c_str(), NodeMsgHandlers::heldTypeName(msg.second).c_str(),
                  msg.first.c_str(), e.what());
    } catch (...) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: unknown data type %s in message '%s'.", node.getId().toString().c_str(),
                  NodeMsgHandlers::heldTypeName(msg.second).c_str(), msg.first.c_str());
    }
    return reply;
}

} // namespace colourframe
