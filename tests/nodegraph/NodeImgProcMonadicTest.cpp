/*
 * Covers the CPU node base with one input and one output, above all its disable switch. A
 * "disable" message moves the in port between the node's own policy and propagate, and the reply's
 * flags and the out port's dirty mark tell what changed. The processing tests run a source node by
 * hand first, connect its out port to the node under test and then compare plane addresses, which
 * tells shared memory from a copy. The last tests look at port ownership and at what the
 * constructor accepts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

using nodetest::InvertCpuNode;

std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

// Wraps a real bool, since the node checks the exact type held by the boost::any.
NodeMessage disable(bool value) { return NodeMessage("disable", boost::any(value)); }

TEST(NodeImgProcMonadic, PortsAndDependency) {
    InvertCpuNode node("m", false, DataAccessCopyOnWrite);
    EXPECT_EQ(node.getInPort("in"), &node.inPort());
    EXPECT_EQ(node.getOutPort("out"), &node.outPort());
    const PortDependencyList deps = node.getPortDependencies();
    ASSERT_EQ(deps.size(), 1u);
    EXPECT_EQ(deps[0].first.toString(), "ElementID(Invert:m:in)");
    EXPECT_EQ(deps[0].second.toString(), "ElementID(Invert:m:out)");
    EXPECT_FALSE(node.isDisabled());
}

TEST(NodeImgProcMonadic, UnknownPortNamesAreLoggedAndThrown) {
    InvertCpuNode node("m", false, DataAccessCopyOnWrite);
    nodetest::CaptureOutput& log = nodetest::capture();
    // "in0" is a name from the bases with several inputs; with a single input only "in" exists.
    // The "Out" below fails because names are case-sensitive.
    EXPECT_EQ(thrownText([&] { node.getInPort("in0"); }), "In port with ID 'in0' not found");
    EXPECT_TRUE(log.has(" ERR: ", "ElementID(Invert:m)::In port with ID 'in0' not found"));
    EXPECT_EQ(thrownText([&] { node.getOutPort("Out"); }),
              "Out port with ID 'Out' not found in node ElementID(Invert:m)");
    EXPECT_TRUE(log.has(" ERR: ", "Out port with ID 'Out' not found in node ElementID(Invert:m)"));
}

TEST(NodeImgProcMonadic, DisableAndEnableMoveThePolicyAndSetTheFlags) {
    nodetest::CaptureOutput& log = nodetest::capture();
    InvertCpuNode node("c", true, DataAccessCopyOnWrite);
    // Cleared before the message, so the dirty mark checked below must come from the switch
    // itself.
    node.outPort().setDirty(false);

    NodeMsgResponse reply = node.receiveMsg(disable(true));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(reply.isDataAccessPolicyChanged());
    EXPECT_FALSE(reply.isPortDependenciesChanged());
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Invert:c)::receiveMsg: Disabling node."));

    // The same state again changes nothing.
    node.outPort().setDirty(false);
    reply = node.receiveMsg(disable(true));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_FALSE(reply.isDataAccessPolicyChanged());
    EXPECT_FALSE(node.outPort().isDirty());

    reply = node.receiveMsg(disable(false));
    EXPECT_FALSE(node.isDisabled());
    // Enabling restores the policy the node was made with, here copy-on-write, and not a fixed
    // default.
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessCopyOnWrite);
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(reply.isDataAccessPolicyChanged());
    EXPECT_TRUE(log.has(" DBG: ", "receiveMsg: Enabling node."));

    reply = node.receiveMsg(disable(false));
    EXPECT_FALSE(reply.isDataChanged());
}

TEST(NodeImgProcMonadic, DisablingAPropagatingNodeSetsNoFlag) {
    // The node's own policy is already propagate, so disabling it leaves the in port as it was.
    // The state does switch, but with no policy change there are no flags and the output stays
    // clean.
    InvertCpuNode node("v", true, DataAccessPropagate);
    node.outPort().setDirty(false);
    const NodeMsgResponse reply = node.receiveMsg(disable(true));
    EXPECT_TRUE(node.isDisabled());
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_FALSE(reply.isDataAccessPolicyChanged());
    EXPECT_FALSE(node.outPort().isDirty());
}

TEST(NodeImgProcMonadic, NodeThatCannotBeDisabledOnlyLogs) {
    nodetest::CaptureOutput& log = nodetest::capture();
    // The value 3 would be invalid data for a node that can be disabled; here it gets MsgHandled
    // just like true.
    InvertCpuNode node("fixed", false, DataAccessReadOnly);
    // Not even the value's type is looked at.
    for (const boost::any& value : {boost::any(true), boost::any(3)}) {
        const NodeMsgResponse reply = node.receiveMsg(NodeMessage("disable", value));
        EXPECT_EQ(reply.getResult(), Node::MsgHandled);
        EXPECT_FALSE(reply.isDataChanged());
    }
    EXPECT_FALSE(node.isDisabled());
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessReadOnly);
    EXPECT_TRUE(log.has(" DBG: ", "receiveMsg: Received message disable but node cannot be disabled."));
}

TEST(NodeImgProcMonadic, WrongValueTypesAndUnknownNamesAreReported) {
    InvertCpuNode node("c", true, DataAccessCopyOnWrite);
    struct Case {
        NodeMessage msg;
        Node::MsgReturnType code;
        std::string textStart;
    };
    // Nothing is converted to bool: the int 1 and the string "true" are both refused, and an empty
    // boost::any reports its type as void. The name is looked at before the value, so "Disable"
    // with a proper bool is still unknown. The std::__cxx11 text is how libstdc++ spells
    // std::string.
    const Case cases[] = {
        {NodeMessage("disable", boost::any(1)), Node::MsgInvalidData,
         "ElementID(Invert:c): invalid data type int in message 'disable' ("},
        {NodeMessage("disable", boost::any()), Node::MsgInvalidData,
         "ElementID(Invert:c): invalid data type void in message 'disable' ("},
        {NodeMessage("disable", boost::any(std::string("true"))), Node::MsgInvalidData,
         "ElementID(Invert:c): invalid data type std::__cxx11::basic_string"},
        {NodeMessage("Disable", boost::any(true)), Node::MsgUnknown,
         "ElementID(Invert:c): unknown message type 'Disable'"},
        {NodeMessage("setGamma", boost::any(2.2)), Node::MsgUnknown,
         "ElementID(Invert:c): unknown message type 'setGamma'"},
    };
    for (const Case& c : cases) {
        const NodeMsgResponse reply = node.receiveMsg(c.msg);
        EXPECT_EQ(reply.getResult(), c.code) << c.msg.first;
        // Compares only the first textStart.size() characters, so each case can leave the
        // bracketed remainder of the message open.
        EXPECT_EQ(reply.getMsg().compare(0, c.textStart.size(), c.textStart), 0) << reply.getMsg();
        EXPECT_FALSE(reply.isDataChanged());
        // One node serves all the cases, so a refused message must leave it enabled for the next
        // one.
        EXPECT_FALSE(node.isDisabled());
    }
    // Checks the other end of the text whose start was matched above: the bracket is closed and a
    // full stop follows.
    const NodeMsgResponse bad = node.receiveMsg(NodeMessage("disable", boost::any(1)));
    EXPECT_EQ(bad.getMsg().substr(bad.getMsg().size() - 2), ").");
}

TEST(NodeImgProcMonadic, DisablingANodeWithoutPolicyIsReportedNotThrown) {
    nodetest::NoPolicyCpuNode node("np");
    // Declared outside because EXPECT_NO_THROW runs its statement in a block of its own, and the
    // reply is still read afterwards.
    NodeMsgResponse reply;
    EXPECT_NO_THROW(reply = node.receiveMsg(disable(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(), "ElementID(NoPolicy:np): unknown data type bool in message 'disable'.");
    // The node is disabled, but its pass-through refuses to run on an unset policy.
    EXPECT_TRUE(node.isDisabled());
    EXPECT_EQ(thrownText([&] { node.processIfDisabled(); }),
              "Dear hacker, please specify a DataAccessPolicy for your node ElementID(NoPolicy:np:in)");
}

TEST(NodeImgProcMonadic, ProcessIfDisabledChecksStateAndPolicy) {
    InvertCpuNode node("c", true, DataAccessCopyOnWrite);
    EXPECT_EQ(thrownText([&] { node.processIfDisabled(); }),
              "NodeImgProcMonadic: internal error: processIfDisabled() called but node is not disabled.");
    node.receiveMsg(disable(true));
    // Undoes the policy change but not the disabled state, so the first check passes and the
    // second one throws. The 1 in the text is the number of DataAccessCopyOnWrite.
    node.inPort().setDataAccessPolicy(DataAccessCopyOnWrite);
    EXPECT_EQ(thrownText([&] { node.processIfDisabled(); }),
              "NodeImgProcMonadic::processIfDisabled() internal error: in port data access policy is 1 != "
              "DataAccessPropagate");
}

TEST(NodeImgProcMonadic, DisabledNodeHandsOnTheSameMemoryAndMetadata) {
    nodetest::SourceCpuNode source("src");
    const Orvik::img<unsigned short> image = nodetest::makeImage(3, 4, 6, 10);
    source.setSourceImage(image);
    // The source has to run before the node does, so that its out port holds the image when the
    // node reads it.
    source.process(nullptr, nullptr);
    source.getOutPort("out")->getMetaData().setMetaDatum(new MetaDatum("frame", 12));

    InvertCpuNode node("c", true, DataAccessCopyOnWrite);
    node.inPort().connect(source.getOutPortAt(0));
    node.receiveMsg(disable(true));
    node.process(nullptr, nullptr);

    const Orvik::img<unsigned short>& out = node.outPort().getImage();
    ASSERT_EQ(out.numPlanes(), 3);
    // Equal plane addresses show that the planes were passed on and not copied.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(nodetest::planeData(out, p), nodetest::planeData(image, p));
    // A sample is base + 1000 * plane + 100 * row + column, so plane 2, row 3, column 5 with base
    // 10 gives 2315. Any mix-up of the indices would give another number.
    EXPECT_EQ(nodetest::sampleAt(out, 2, 3, 5), 10 + 2000 + 300 + 5);
    EXPECT_FALSE(node.outPort().isDirty());
    const MetaDatum* datum = node.outPort().getMetaData().getMetaDatum("frame");
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(boost::any_cast<int>(datum->getValue()), 12);
    // A disabled node never ran its own work, so it never initialised either.
    EXPECT_EQ(node.initCount(), 0);
}

TEST(NodeImgProcMonadic, EnabledNodeWorksInPlaceOnlyWithoutCopyMark) {
    struct Case {
        DataAccessPolicy policy;
        bool copyMark;
        bool inPlace;
    };
    // Copy-on-write may reuse the input's memory unless the port carries the copy mark, which says
    // a copy is needed; read-only must not write there in either case.
    const Case cases[] = {{DataAccessCopyOnWrite, false, true},
                          {DataAccessCopyOnWrite, true, false},
                          {DataAccessReadOnly, false, false}};
    for (const Case& c : cases) {
        nodetest::SourceCpuNode source("src");
        // Made anew for each case, because an in-place run overwrites it.
        const Orvik::img<unsigned short> image = nodetest::makeImage(1, 2, 3);
        source.setSourceImage(image);
        source.process(nullptr, nullptr);
        InvertCpuNode node("c", true, c.policy);
        node.inPort().connect(source.getOutPortAt(0));
        node.inPort().setCopyMark(c.copyMark);
        node.process(nullptr, nullptr);
        const Orvik::img<unsigned short>& out = node.outPort().getImage();
        EXPECT_EQ(nodetest::planeData(out, 0) == nodetest::planeData(image, 0), c.inPlace) << c.policy;
        // Row 1, column 2 starts out as 102 and must end as 65433, whether or not the work was
        // done in place.
        EXPECT_EQ(nodetest::sampleAt(out, 0, 1, 2), 65535 - 102);
        // The other side of working in place: the image shares its memory with the source's port,
        // so it shows 65433 too. In the other two cases it must still hold 102.
        EXPECT_EQ(nodetest::sampleAt(image, 0, 1, 2), c.inPlace ? 65535 - 102 : 102);
    }
}

TEST(NodeImgProcMonadic, ReparentPortsMovesBothPorts) {
    InvertCpuNode node("c", false, DataAccessReadOnly);
    InvertCpuNode other("o", false, DataAccessReadOnly);
    node.reparentPorts(&other);
    EXPECT_EQ(node.inPort().getOwner(), &other);
    EXPECT_EQ(node.outPort().getOwner(), &other);
    // The ids stay those of the node that made them.
    EXPECT_EQ(node.inPort().getId().getPrefix(), "Invert:c");
}

// The least node on the one-input base, to probe the base's constructor.
struct Probe : NodeImgProcMonadic {
    // Takes the allocator first, the other way round from the base class, which expects the
    // alignment before it.
    Probe(const Vexa::Memory::MemAllocator* allocator, const Orvik::ImgAlignment& alignment)
        : NodeImgProcMonadic(ElementIdHashedString("P", "p"), alignment, allocator) {}
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }
};

TEST(NodeImgProc, RefusesMissingAllocatorAndBadAlignment) {
    EXPECT_EQ(thrownText([] { Probe probe(nullptr, nodetest::engineAlignment()); }),
              "ElementID(P:p): no memory allocator given");
    // Only asks that an ErrorValue is thrown, without fixing its text: any message differs from
    // the fallback of thrownText().
    EXPECT_NE(thrownText([] { Probe probe(nodetest::heap(), Orvik::ImgAlignment(0, 16, 0, 8, 1)); }),
              "<nothing thrown>");
    // Five values different from one another, so a swapped pair would show in the printed order.
    Probe probe(nodetest::heap(), Orvik::ImgAlignment(32, 8, 4, 2, 0));
    EXPECT_EQ(probe.getAlignment().toString(), "(32,8,4,2,0)");
    // A clone of its own: the caller's allocator may go away.
    EXPECT_NE(&probe.getAllocator(), nodetest::heap());
    EXPECT_EQ(probe.getAllocator().name(), nodetest::heap()->name());
}

} // namespace
