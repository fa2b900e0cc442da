/*
 * Checks the CPU node base with a free number of ports, and the two-input base beside it. MixNode
 * takes its port counts from each test, which covers naming, lookup, messages, dirty marks and
 * ownership for several shapes, including none at all. OverlayNode has a fixed shape and is
 * checked through its named accessors as well. No image is processed here, so the allocator and
 * alignment only serve to construct the nodes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "nodegraph/NodeImgProcKadic.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

class MixNode : public NodeImgProcKadic {
public:
    MixNode(int k, int m)
        : NodeImgProcKadic(k, m, ElementIdHashedString("Mix", "x"), nodetest::engineAlignment(), nodetest::heap()) {}
    // An empty list is enough for these tests, since none of them asks a MixNode for its
    // dependencies.
    PortDependencyList getPortDependencies() override { return {}; }
};

class OverlayNode : public NodeImgProcDyadic {
public:
    OverlayNode()
        : NodeImgProcDyadic(ElementIdHashedString("Overlay", "o"), nodetest::engineAlignment(), nodetest::heap()) {}
};

// Collects the names in index order, so comparing with an expected list checks the count, the
// spelling and the order at once.
std::vector<std::string> inNames(NodeImgProcKadic& node) {
    std::vector<std::string> names;
    for (int i = 0; i < node.getNumInPorts(); ++i)
        names.push_back(node.getInPortAt(i)->getName());
    return names;
}

std::vector<std::string> outNames(NodeImgProcKadic& node) {
    std::vector<std::string> names;
    for (int i = 0; i < node.getNumOutPorts(); ++i)
        names.push_back(node.getOutPortAt(i)->getName());
    return names;
}

TEST(NodeImgProcKadic, PortsAreNamedByCount) {
    typedef std::vector<std::string> Names;
    struct Case {
        int k, m;
        Names in, out;
    };
    // A side with one port uses the bare name, a side with several numbers them from 0, and a
    // count of 0 gives no port. Each side is named by its own count: {1, 3} gives "in" beside
    // "out0", "out1" and "out2".
    const Case cases[] = {
        {1, 3, {"in"}, {"out0", "out1", "out2"}},
        {2, 1, {"in0", "in1"}, {"out"}},
        {0, 2, {}, {"out0", "out1"}},
        {3, 0, {"in0", "in1", "in2"}, {}},
        {0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        MixNode node(c.k, c.m);
        EXPECT_EQ(inNames(node), c.in) << c.k << "," << c.m;
        EXPECT_EQ(outNames(node), c.out) << c.k << "," << c.m;
        // Finds each port again by name, so lookup and index access must agree on the naming.
        for (const std::string& name : c.in)
            EXPECT_EQ(node.getInPort(name)->getName(), name);
        for (const std::string& name : c.out)
            EXPECT_EQ(node.getOutPort(name)->getName(), name);
    }
}

TEST(NodeImgProcKadic, LookupFailuresAreLoggedAndThrown) {
    nodetest::CaptureOutput& log = nodetest::capture();
    MixNode node(2, 1);
    EXPECT_EQ(thrownText([&] { node.getInPort("in"); }), "In port with ID 'in' not found");
    // With one output the port is called "out", so the numbered name must fail. This base words
    // the error without the node's id, unlike the two-input base further down.
    EXPECT_EQ(thrownText([&] { node.getOutPort("out0"); }), "Out port with ID 'out0' not found");
    EXPECT_TRUE(log.has(" ERR: ", "ElementID(Mix:x)::In port with ID 'in' not found"));
    EXPECT_TRUE(log.has(" ERR: ", "ElementID(Mix:x)::Out port with ID 'out0' not found"));
}

TEST(NodeImgProcKadic, EveryMessageIsUnknown) {
    MixNode node(1, 2);
    // This base knows no message at all: "disable" is refused like the made-up and the empty name,
    // and the reply quotes the name as sent, '' for the empty one.
    for (const char* name : {"disable", "setGamma", ""}) {
        const NodeMsgResponse reply = node.receiveMsg(NodeMessage(name, boost::any(true)));
        EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
        EXPECT_EQ(reply.getMsg(), std::string("ElementID(Mix:x): unknown message type '") + name + "'");
        EXPECT_FALSE(reply.isDataChanged());
    }
}

TEST(NodeImgProcKadic, SetDirtyAndReparentReachEveryPort) {
    MixNode node(2, 2);
    MixNode other(0, 0);
    // Starts both out ports clean, so that a dirty mark found later can only come from the calls
    // that follow.
    for (int i = 0; i < 2; ++i)
        node.getOutPortAt(i)->setDirty(false);
    node.setDirty();
    node.reparentPorts(&other);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(node.getOutPortAt(i)->isDirty());
        EXPECT_EQ(node.getOutPortAt(i)->getOwner(), &other);
        EXPECT_EQ(node.getInPortAt(i)->getOwner(), &other);
    }
}

TEST(NodeImgProcDyadic, TwoInputsOneOutput) {
    nodetest::CaptureOutput& log = nodetest::capture();
    OverlayNode node;
    // Compares addresses, so lookup must return the very port the accessor gives and not an equal
    // one.
    EXPECT_EQ(node.getInPort("in0"), &node.inPort0());
    EXPECT_EQ(node.getInPort("in1"), &node.inPort1());
    EXPECT_EQ(node.getOutPort("out"), &node.outPort());
    EXPECT_EQ(thrownText([&] { node.getInPort("in"); }), "In port with ID 'in' not found");
    EXPECT_EQ(thrownText([&] { node.getOutPort("out0"); }),
              "Out port with ID 'out0' not found in node ElementID(Overlay:o)");
    EXPECT_TRUE(log.has(" ERR: ", "Out port with ID 'out0' not found in node ElementID(Overlay:o)"));

    const PortDependencyList deps = node.getPortDependencies();
    ASSERT_EQ(deps.size(), 2u);
    // Each input has an entry of its own, in port order, and both lead to the one output.
    EXPECT_EQ(deps[0].first, node.inPort0().getId());
    EXPECT_EQ(deps[1].first, node.inPort1().getId());
    EXPECT_EQ(deps[0].second, node.outPort().getId());
    EXPECT_EQ(deps[1].second, node.outPort().getId());

    EXPECT_EQ(node.receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgUnknown);

    OverlayNode other;
    node.outPort().setDirty(false);
    node.setDirty();
    EXPECT_TRUE(node.outPort().isDirty());
    node.reparentPorts(&other);
    EXPECT_EQ(node.inPort0().getOwner(), &other);
    EXPECT_EQ(node.inPort1().getOwner(), &other);
    EXPECT_EQ(node.outPort().getOwner(), &other);
}

} // namespace
