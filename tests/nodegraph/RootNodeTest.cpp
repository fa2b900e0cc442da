/*
 * Checks how RootNode turns "mode" messages into a mode number, a mode-changed flag and a reply.
 * The tests send texts or other values through sendMode and compare the node's state and the
 * returned reply after each message. The order of messages matters, since each result depends on
 * the mode left by the one before.
 */
#include <gtest/gtest.h>

#include "nodegraph/RootNode.h"

namespace {

// The overrides do nothing, so what the tests observe comes from RootNode itself.
class PlainRoot : public RootNode {
public:
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
};

// Starts from a fresh reply each time, so no flag of an earlier message can show up in the result.
NodeMsgResponse sendMode(PlainRoot& root, const boost::any& value) {
    NodeMsgResponse reply;
    return root.receiveModeMsg(reply, NodeMessage("mode", value));
}

TEST(RootNode, StartsWithoutManagerInModeNoneWithModeChanged) {
    PlainRoot root;
    EXPECT_EQ(root.getInputManager(), nullptr);
    EXPECT_EQ(root.getMode(), RootNode::ModeNone);
    EXPECT_TRUE(root.isModeChanged());
}

TEST(RootNode, ModeSequence) {
    struct Step {
        const char* text;
        int32_t mode;
        bool modeChanged;
        bool dataChanged;
    };
    // "Stop" is handled but keeps the mode: after "Record" it stays 2 and just the changed flags
    // drop to false. Repeating the current mode gives the same answer as "Stop".
    const Step steps[] = {
        {"Record", 2, true, true},   {"Stop", 2, false, false},    {"Record", 2, false, false},
        {"Playback", 1, true, true}, {"LiveView", 3, true, true},  {"LiveView", 3, false, false},
        {"None", 0, true, true},     {"Stop", 0, false, false},
    };
    PlainRoot root;
    for (const Step& s : steps) {
        const NodeMsgResponse reply = sendMode(root, std::string(s.text));
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << s.text;
        EXPECT_EQ(root.getMode(), s.mode) << s.text;
        EXPECT_EQ(root.isModeChanged(), s.modeChanged) << s.text;
        EXPECT_EQ(reply.isDataChanged(), s.dataChanged) << s.text;
    }
}

TEST(RootNode, UnknownTextsAndOtherTypesChangeNothing) {
    PlainRoot root;
    sendMode(root, std::string("Record"));
    struct Case {
        boost::any value;
        std::string text;
    };
    // The texts are case-sensitive, and the int 2 is refused although it is the number of the mode
    // "Record" sets.
    const Case cases[] = {
        {std::string("record"), "Invalid mode 'record'"},
        {std::string(""), "Invalid mode ''"},
        {2, "Invalid mode value of type int"},
        {boost::any(), "Invalid mode value of type void"},
    };
    for (const Case& c : cases) {
        const NodeMsgResponse reply = sendMode(root, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
        EXPECT_EQ(reply.getMsg(), c.text);
        EXPECT_FALSE(reply.isDataChanged());
        EXPECT_EQ(root.getMode(), RootNode::ModeRecord);
        // Still true from "Record": a refused message leaves the flag alone, whereas a handled
        // "Stop" would clear it.
        EXPECT_TRUE(root.isModeChanged());
    }
}

TEST(RootNode, ReplyArgumentIsFilledToo) {
    PlainRoot root;
    NodeMsgResponse reply;
    // Set beforehand to show that the handler resets old flags in the caller's reply and does not
    // merely add its own.
    reply.setPortDependenciesChanged(true);
    root.receiveModeMsg(reply, NodeMessage("mode", boost::any(std::string("Playback"))));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_FALSE(reply.isPortDependenciesChanged());
}

} // namespace
