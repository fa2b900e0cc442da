/*
 * Tests what Node itself provides: equality by id hash, the state after construction, and
 * initialisation on first use. process() and executeAction() both initialise a node that is not
 * yet initialised, so whichever comes first runs init() and later calls skip it. A minimal
 * subclass stubs the remaining virtuals and counts the runs.
 */
#include <gtest/gtest.h>

#include "nodegraph/Node.h"
#include "nodegraph/NodePort.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

// The least a concrete node on Node itself must have; counts its init runs.
class BareNode : public Node {
public:
    explicit BareNode(ElementIdHashedString id) : Node(id) {}
    PortDependencyList getPortDependencies() override { return {}; }
    void init() override {
        // The base runs first, so a run counts only if the base initialisation returns without
        // throwing.
        Node::init();
        ++inits;
    }
    NodePortOut* getOutPort(const std::string&) override { return nullptr; }
    NodePortIn* getInPort(const std::string&) override { return nullptr; }
    void setDirty() override {}
    NodeMsgResponse receiveMsg(const NodeMessage&) override { return NodeMsgResponse(); }
    void reparentPorts(Node*) override {}

    int inits = 0;
};

TEST(Node, EqualWhenTheIdHashesAgree) {
    // h * 33 + c: raising the next-to-last byte by one and lowering the last by 33 keeps the hash.
    const ElementIdHashedString a("Gamma", "aB");
    // In numbers, "aB" ends in 97 * 33 + 66 = 3267 and "b!" in 98 * 33 + 33 = 3267, so the same
    // prefix leads to the same hash.
    const ElementIdHashedString b("Gamma", "b!");
    ASSERT_EQ(a.getHash(), b.getHash());
    // The third name, "aC", ends in 97 * 33 + 67 = 3268 and so has another hash. Equality looks at
    // the hash alone, which makes the first two nodes equal although their names differ.
    BareNode first(a), second(b), third(ElementIdHashedString("Gamma", "aC"));
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == third);
}

TEST(Node, ConstructionLeavesPointersNullAndNodeUninitialised) {
    BareNode node(nodetest::nodeId("Gain", "g1"));
    EXPECT_FALSE(node.isInitialized());
    EXPECT_EQ(node.getPerformanceMonitor(), nullptr);
    EXPECT_EQ(node.getFileOutputManager(), nullptr);
    EXPECT_EQ(node.getComHubLink(), nullptr);
    EXPECT_EQ(node.getErrorObjectName(), "ElementID(Gain:g1)");
    EXPECT_EQ(node.getId().getPrefix(), "Gain");
    EXPECT_EQ(node.getId().getName(), "g1");

    // The addresses serve only as distinct pointer values that the node stores and returns;
    // nothing here may dereference them. Three different elements reveal a setter that writes to
    // the wrong field.
    int marker[3];
    node.setPerformanceMonitor(reinterpret_cast<PerformanceMonitor*>(&marker[0]));
    node.setFileOutputManager(reinterpret_cast<FileOutputManager*>(&marker[1]));
    node.setComHubLink(reinterpret_cast<NodeComHub*>(&marker[2]));
    EXPECT_EQ(static_cast<void*>(node.getPerformanceMonitor()), &marker[0]);
    EXPECT_EQ(static_cast<void*>(node.getFileOutputManager()), &marker[1]);
    EXPECT_EQ(static_cast<void*>(node.getComHubLink()), &marker[2]);
}

TEST(Node, InitRunsOnceFromWhicheverOfProcessAndExecuteActionComesFirst) {
    // Fetched before any node runs, so that the line logged during initialisation can be found
    // later.
    nodetest::CaptureOutput& log = nodetest::capture();
    BareNode byAction(nodetest::nodeId("Gain", "a"));
    // BareNode does not override executeAction(), so this is the base answer: any text is accepted
    // without an error, and the call still initialises the node.
    const ErrorValue result = byAction.executeAction("anything at all");
    EXPECT_FALSE(result.isError());
    EXPECT_EQ(byAction.inits, 1);
    EXPECT_TRUE(byAction.isInitialized());
    byAction.executeAction("again");
    // Initialisation is shared between the two entry points, so process() after an action must not
    // run it again.
    byAction.process(nullptr, nullptr);
    EXPECT_EQ(byAction.inits, 1);
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Gain:a)::Initializing"));

    // A fresh node is needed for the opposite order, because the first one is already initialised.
    BareNode byProcess(nodetest::nodeId("Gain", "p"));
    FrameInfo frame(7, 0);
    byProcess.process(nullptr, &frame);
    byProcess.executeAction("");
    byProcess.process(nullptr, &frame);
    EXPECT_EQ(byProcess.inits, 1);
}

} // namespace
