/*
 * Checks the GPU root node, which has out ports but no in ports, and how it sorts incoming
 * messages. Port naming and the refusal of in port lookups come first; the second test then sends
 * a row of messages to one root, so each expected mode depends on the messages before it.
 */
#include <gtest/gtest.h>

#include "nodegraph/NodeGpuProcRoot.h"

namespace {

class PlainGpuRoot : public NodeGpuProcRoot {
public:
    PlainGpuRoot(int m, GlContextSource* source) : NodeGpuProcRoot(m, ElementIdHashedString("GpuInput", "r"), source) {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
};

TEST(NodeGpuProcRoot, OutPortsOnlyAndNoDependencies) {
    GlContextSource source;
    PlainGpuRoot one(1, &source);
    EXPECT_EQ(one.getNumInPorts(), 0);
    EXPECT_EQ(one.getOutPort("out"), one.getOutPortAt(0));
    EXPECT_TRUE(one.getPortDependencies().empty());
    PlainGpuRoot two(2, &source);
    EXPECT_EQ(two.getOutPortAt(1)->getName(), "out1");
    // Even "out", a real out port name, and the empty name give the same error. ADD_FAILURE is
    // needed because a call that does not throw would otherwise pass unnoticed.
    for (const char* name : {"in", "out", ""}) {
        try {
            one.getInPort(name);
            ADD_FAILURE() << "no error for " << name;
        } catch (const ErrorValue& e) {
            EXPECT_EQ(e.getMsg(), "root nodes do not have input ports");
        }
    }
}

TEST(NodeGpuProcRoot, ModeGoesToTheRootPartOtherMessagesAreUnknown) {
    GlContextSource source;
    PlainGpuRoot root(1, &source);
    NodeMsgResponse reply = root.receiveMsg(NodeMessage("mode", boost::any(std::string("Record"))));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_EQ(root.getMode(), RootNode::ModeRecord);
    // "Stop" reports no data change and leaves the mode at ModeRecord.
    reply = root.receiveMsg(NodeMessage("mode", boost::any(std::string("Stop"))));
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_FALSE(root.isModeChanged());
    EXPECT_EQ(root.getMode(), RootNode::ModeRecord);
    reply = root.receiveMsg(NodeMessage("setMode", boost::any(std::string("Record"))));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    EXPECT_EQ(reply.getMsg(), "ElementID(GpuInput:r): unknown message type 'setMode'");
}

} // namespace
