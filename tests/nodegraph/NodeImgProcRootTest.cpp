/*
 * Root nodes get their images from an input manager instead of through in ports, and these tests
 * cover what follows from that. Port lookup and message handling are tried on SourceCpuNode, while
 * a stub with two out ports shows how registered input items become metadata on the ports. The
 * first process() call runs the initialisation that looks the items up, so the tests add the
 * inputs and set the manager before it.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "foundation/ImageMetaData.h"
#include "nodegraph/NodeImgProcRoot.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

using nodetest::SourceCpuNode;

// Root with two out ports, out0 and out1, under the fixed id Camera:cam. A test that wants an
// input to be found has to register it under exactly this prefix and name.
class TwoOutRoot : public NodeImgProcRoot {
public:
    TwoOutRoot()
        : NodeImgProcRoot(2, ElementIdHashedString("Camera", "cam"), nodetest::engineAlignment(), nodetest::heap()) {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
};

TEST(NodeImgProcRoot, HasNoInPortsWhateverTheName) {
    nodetest::CaptureOutput& log = nodetest::capture();
    SourceCpuNode node("src");
    // Even the empty name gets the same text, so the refusal does not depend on what was asked
    // for.
    for (const char* name : {"in", "in0", ""}) {
        try {
            node.getInPort(name);
            ADD_FAILURE() << "nothing thrown for " << name;
        } catch (const ErrorValue& e) {
            EXPECT_EQ(e.getMsg(), "root nodes do not have input ports");
        }
    }
    // The refusal reaches the caller as an exception only; no log line goes with it.
    EXPECT_TRUE(log.bodies().empty());
    EXPECT_TRUE(node.getPortDependencies().empty());
    EXPECT_EQ(node.getNumOutPorts(), 1);
    EXPECT_EQ(node.getOutPort("out"), node.getOutPortAt(0));
}

TEST(NodeImgProcRoot, ModeGoesToTheRootPartAndTheRestIsUnknown) {
    SourceCpuNode node("src");
    // boost::any keeps the exact type, so the text is wrapped as a std::string; a bare literal
    // would be held as a character pointer and would not match a cast to std::string.
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("mode", boost::any(std::string("Record"))));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_EQ(node.getMode(), RootNode::ModeRecord);

    // A message type that nobody knows is answered by a reply, not by an exception.
    reply = node.receiveMsg(NodeMessage("setWidth", boost::any(10)));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    EXPECT_EQ(reply.getMsg(), "ElementID(Source:src): unknown message type 'setWidth'");
}

TEST(NodeImgProcRoot, InitWithoutRegisteredInputLeavesMetadataAlone) {
    nodetest::FakeInputSource inputs;
    // The prefix matches but the name differs, so the manager is not empty and still has nothing
    // for Camera:cam. The outcome must equal that of a node without a manager.
    inputs.add(ElementIdHashedString("Camera", "other"), "frame", "out0");
    TwoOutRoot withManager;
    withManager.setInputManager(&inputs);
    TwoOutRoot withoutManager;
    for (TwoOutRoot* node : {&withManager, &withoutManager}) {
        node->process(nullptr, nullptr);
        EXPECT_TRUE(node->isInitialized());
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(node->getOutPortAt(i)->getMetaData().getNumKeys(), 0u);
    }
}

TEST(NodeImgProcRoot, InitStoresFrameMetadataOnThePortsServingEachItem) {
    nodetest::FakeInputSource inputs;
    const ElementIdHashedString id("Camera", "cam");
    // The items are crossed over the ports: the first one added goes to the second port. Matching
    // by order of registration instead of by port name would swap the two source names below.
    inputs.add(id, "left", "out1");
    inputs.add(id, "right", "out0");
    TwoOutRoot node;
    node.setInputManager(&inputs);
    node.process(nullptr, nullptr);

    const struct {
        int port;
        const char* portName;
        const char* item;
    } expected[] = {{0, "out0", "right"}, {1, "out1", "left"}};
    for (const auto& e : expected) {
        const MetaDatum* datum = node.getOutPortAt(e.port)->getMetaData().getMetaDatum("ImageMetaData");
        // The fatal form of the check is needed because the datum is dereferenced in the next
        // statement.
        ASSERT_NE(datum, nullptr) << e.portName;
        // The cast throws unless the datum holds exactly this shared pointer type; a null pointer
        // inside it is caught by the assertion that follows.
        const auto meta = boost::any_cast<boost::shared_ptr<ImageMetaData>>(datum->getValue());
        ASSERT_TRUE(meta);
        EXPECT_EQ(meta->getNodeScope(), "Camera");
        EXPECT_EQ(meta->getNodeName(), "cam");
        EXPECT_EQ(meta->getPortName(), e.portName);
        EXPECT_EQ(meta->getSourceName(), e.item);
    }
}

TEST(NodeImgProcRoot, InputNamingAMissingPortFailsTheFirstProcess) {
    nodetest::FakeInputSource inputs;
    inputs.add(ElementIdHashedString("Camera", "cam"), "frame", "out7");
    TwoOutRoot node;
    // This call is outside the try block because it accepts the bad name; with only out0 and out1
    // present, out7 is refused once process() initialises the node.
    node.setInputManager(&inputs);
    try {
        node.process(nullptr, nullptr);
        ADD_FAILURE() << "nothing thrown";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "Out port with ID 'out7' not found");
    }
}

} // namespace
