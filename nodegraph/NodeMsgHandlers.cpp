/*
 * Builds the replies nodes give to messages and keeps a handler's exceptions away from the sender.
 * disableMessage switches a one-input node between its own data access policy and plain
 * propagation, while both guardMessage overloads run a caller's handler through guardWith. A
 * failure discards the reply built so far, so that no changed flag survives next to an error code.
 */
#include "nodegraph/NodeMsgHandlers.h"

#include <typeinfo>

#include <boost/core/demangle.hpp>

#include "foundation/ErrorValue.h"

namespace NodeMsgHandlers {

std::string heldTypeName(const boost::any& value) {
    return boost::core::demangle(value.type().name());
}

NodeMsgResponse unknownMessage(const Node& node, const NodeMessage& msg) {
    NodeMsgResponse reply;
    reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", node.getId().toString().c_str(), msg.first.c_str());
    return reply;
}

// The state comes by value, but its disabled flag and ports are references, so writes here reach
// the node itself.
NodeMsgResponse disableMessage(const Node& node, const NodeMessage& msg, DisableState state) {
    NodeMsgResponse reply;
    reply.set(Node::MsgHandled);
    if (msg.first != "disable")
        return unknownMessage(node, msg);
    try {
        // Checked before the value is read: a node that cannot be disabled answers handled with no
        // flags, whatever type the message holds.
        if (!state.canDisable) {
            node.logDebug("receiveMsg: Received message %s but node cannot be disabled.", "disable");
            return reply;
        }
        // Boost's bad_any_cast derives from std::bad_cast, so an int 1 sent instead of true ends
        // in the first handler below. A value equal to the current state is handled without
        // marking anything dirty.
        const bool disable = boost::any_cast<bool>(msg.second);
        if (disable == state.disabled)
            return reply;
        if (!disable) {
            node.logDebug("receiveMsg: Enabling node.");
            // Cleared before enabledPolicy() is asked, so that a callback looking at the flag sees
            // an enabled node.
            state.disabled = false;
            state.inPort.setDataAccessPolicy(state.enabledPolicy());
            state.outPort.setDirty(true);
            reply.setDataChanged(true);
            reply.setDataAccessPolicyChanged(true);
        } else {
            node.logDebug("receiveMsg: Disabling node.");
            state.disabled = true;
            // A port already on propagate sees no policy change, so disabling then leaves the out
            // port and the reply's flags alone.
            if (state.inPort.getDataAccessPolicy() != DataAccessPropagate) {
                state.inPort.setDataAccessPolicy(DataAccessPropagate);
                state.outPort.setDirty(true);
                reply.setDataChanged(true);
                reply.setDataAccessPolicyChanged(true);
            }
        }
    } catch (const std::bad_cast& e) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: invalid data type %s in message '%s' (%s).",
                  node.getId().toString().c_str(), heldTypeName(msg.second).c_str(), msg.first.c_str(), e.what());
    } catch (...) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: unknown data type %s in message '%s'.", node.getId().toString().c_str(),
                  heldTypeName(msg.second).c_str(), msg.first.c_str());
    }
    return reply;
}

namespace {

// Runs work() for guardMessage; idText() gives the node's text, asked for only after a throw.
template <typename IdText>
void guardWith(NodeMsgResponse& reply, const IdText& idText, const NodeMessage& msg,
               const std::function<void()>& work) {
    try {
        work();
    } catch (const ErrorValue& e) {
        // The fresh reply drops flags that work() may have set before it threw.
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: cannot process message: %s", idText().c_str(), e.getMsg().c_str());
    } catch (const std::bad_cast& e) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: invalid data type %s in message '%s' (%s).", idText().c_str(),
                  heldTypeName(msg.second).c_str(), msg.first.c_str(), e.what());
    } catch (...) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: unknown data type %s in message '%s'.", idText().c_str(),
                  heldTypeName(msg.second).c_str(), msg.first.c_str());
    }
}

} // namespace

void guardMessage(NodeMsgResponse& reply, const std::string& idText, const NodeMessage& msg,
                  const std::function<void()>& work) {
    // The declared reference return avoids copying the text; without it the lambda would return a
    // string by value.
    guardWith(reply, [&]() -> const std::string& { return idText; }, msg, work);
}

void guardMessage(NodeMsgResponse& reply, const ElementIdHashedString& id, const NodeMessage& msg,
                  const std::function<void()>& work) {
    guardWith(reply, [&] { return id.toString(); }, msg, work);
}

} // namespace NodeMsgHandlers
