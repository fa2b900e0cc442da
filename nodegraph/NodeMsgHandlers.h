#pragma once
// Message handling shared by the node base classes.

#include <functional>
#include <string>

#include "nodegraph/Node.h"
#include "nodegraph/NodePort.h"

namespace NodeMsgHandlers {

// The platform's readable name of the type the value holds ("void" for an empty value).
std::string heldTypeName(const boost::any& value);

// Code 1 with "<node id text>: unknown message type '<name>'".
NodeMsgResponse unknownMessage(const Node& node, const NodeMessage& msg);

// The state the "disable" message works on.
struct DisableState {
    bool& disabled;
    bool canDisable;
    NodePortIn& inPort;
    NodePort& outPort;
    // The node's policy while enabled (its getDataAccessPolicy).
    std::function<DataAccessPolicy()> enabledPolicy;
};

// The one-input node bases' handler: "disable" (bool), everything else unknown. Never throws: a
// value of another type gives code 2 with the invalid-data text, any other failure code 2 with the
// unknown-data text.
NodeMsgResponse disableMessage(const Node& node, const NodeMessage& msg, DisableState state);

// Runs work(), which fills reply for msg. Nothing escapes: an ErrorValue turns reply into code 2 with
// "<idText>: cannot process message: <text>", a bad cast into code 2 with the invalid-data text and
// any other exception into code 2 with the unknown-data text (both naming the held type and the
// message); the flags are then cleared. Without an exception reply stays as work left it.
void guardMessage(NodeMsgResponse& reply, const std::string& idText, const NodeMessage& msg,
                  const std::function<void()>& work);

// The same, naming the node by its identifier: its text is made only when work() throws, as almost
// every message a node receives on a frame is handled or unknown without one.
void guardMessage(NodeMsgResponse& reply, const ElementIdHashedString& id, const NodeMessage& msg,
                  const std::function<void()>& work);

// receiveMsg of a node with a parameter model: the model's processMsg answers first; a reply with
// the dirty flag marks the node dirty and is returned, a code-1 reply is replaced by base() (the
// node's base handler), any other reply is returned as it is.
template <typename Model, typename Base>
NodeMsgResponse modelFirst(Node& node, Model& model, const NodeMessage& msg, Base base) {
    NodeMsgResponse reply;
    model.processMsg(reply, msg);
    if (reply.isDataChanged()) {
        node.setDirty();
        return reply;
    }
    if (reply.getResult() == Node::MsgUnknown)
        return base();
    return reply;
}

} // namespace NodeMsgHandlers
