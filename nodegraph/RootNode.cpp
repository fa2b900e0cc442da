/*
 * Maps the text of a mode message to a stored play mode, with a flag that tells whether the latest
 * accepted message altered it.
 */
#include "nodegraph/RootNode.h"

#include "nodegraph/NodeMsgHandlers.h"

RootNode::RootNode() : mInputManager(nullptr), mMode(ModeNone), mModeChanged(true) {}

RootNode::~RootNode() {}

NodeMsgResponse RootNode::receiveModeMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    // The pointer form of any_cast yields null on a type mismatch instead of throwing.
    const std::string* text = boost::any_cast<std::string>(&msg.second);
    if (text == nullptr) {
        reply.set(Node::MsgInvalidData, "Invalid mode value of type %s",
                  NodeMsgHandlers::heldTypeName(msg.second).c_str());
        return reply;
    }
    // Starting from the current mode lets "Stop" reach the comparison below as no change.
    int32_t mode = mMode;
    if (*text == "Playback") {
        mode = ModePlayback;
    } else if (*text == "LiveView") {
        mode = ModeLiveView;
    } else if (*text == "Record") {
        mode = ModeRecord;
    } else if (*text == "None") {
        mode = ModeNone;
    } else if (*text != "Stop") {
        reply.set(Node::MsgInvalidData, "Invalid mode '%s'", text->c_str());
        return reply;
    }
    if (mode != mMode) {
        mMode = mode;
        mModeChanged = true;
        reply.setDataChanged(true);
    } else {
        mModeChanged = false;
    }
    return reply;
}
