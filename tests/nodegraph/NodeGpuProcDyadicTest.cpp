/*
 * Exercises a two-input GPU node through its ports, lookups, messages and ownership, without
 * drawing anything. The small subclass only fixes the id, so Overlay and o turn up in each
 * expected text as Overlay:o. The single test runs on one node and reparents its ports last, after
 * the checks that use the node as their owner.
 */
#include <gtest/gtest.h>

#include <functional>

#include "nodegraph/NodeGpuProcDyadic.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

// Gives back a fixed text when nothing is thrown, so a missing error shows up as a readable
// mismatch. Exceptions other than ErrorValue pass through to the test.
std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

class OverlayGpu : public NodeGpuProcDyadic {
public:
    explicit OverlayGpu(GlContextSource* source) : NodeGpuProcDyadic(ElementIdHashedString("Overlay", "o"), source) {}
};

TEST(NodeGpuProcDyadic, TwoTextureInputsFeedOneOutput) {
    nodetest::CaptureOutput& log = nodetest::capture();
    GlContextSource source;
    OverlayGpu node(&source);
    EXPECT_EQ(node.getInPort("in0"), &node.inPort0());
    EXPECT_EQ(node.getInPort("in1"), &node.inPort1());
    EXPECT_EQ(node.getOutPort("out"), &node.outPort());
    EXPECT_EQ(node.outPort().getTexture().getContext(), &source);
    EXPECT_EQ(node.inPort0().getDataType(), DataType(DataType::Texture));

    // Both in ports map to the same out port, in port order; the size is asserted first because
    // the lines below index the list.
    const PortDependencyList deps = node.getPortDependencies();
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0].first.toString(), "ElementID(Overlay:o:in0)");
    EXPECT_EQ(deps[0].second.toString(), "ElementID(Overlay:o:out)");
    EXPECT_EQ(deps[1].first.toString(), "ElementID(Overlay:o:in1)");
    EXPECT_EQ(deps[1].second.toString(), "ElementID(Overlay:o:out)");

    EXPECT_EQ(thrownText([&] { node.getInPort("in"); }), "In port with ID 'in' not found");
    EXPECT_EQ(thrownText([&] { node.getOutPort("out0"); }),
              "Out port with ID 'out0' not found in node ElementID(Overlay:o)");
    EXPECT_TRUE(log.has(" ERR: ", "In port with ID 'in' not found"));

    const NodeMsgResponse reply = node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    EXPECT_EQ(reply.getMsg(), "ElementID(Overlay:o): unknown message type 'disable'");

    OverlayGpu other(&source);
    node.reparentPorts(&other);
    EXPECT_EQ(node.inPort0().getOwner(), &other);
    EXPECT_EQ(node.inPort1().getOwner(), &other);
    EXPECT_EQ(node.outPort().getOwner(), &other);
}

} // namespace
