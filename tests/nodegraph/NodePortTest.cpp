/*
 * Covers ports as links between nodes: identity, access policy, connecting by data type, and
 * reading. Data is read from the linked out port, whereas metadata takes a detour: the in port
 * asks the owner of the linked port for a port by name and accepts only one that fits its type.
 * Tests that read metadata therefore use ports their nodes can look up, while the others may use
 * loose ports built on a node. Refusals arrive as ErrorValue and are compared by text.
 */
#include <gtest/gtest.h>

#include <memory>

#include "nodegraph/NodePortImg.h"
#include "nodegraph/NodePortTexture.h"
#include "nodegraph/NodePortValue.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

using nodetest::InvertCpuNode;

// Returns the text of the ErrorValue thrown by f, or a marker that equals none of the expected
// texts if nothing is thrown. Exceptions of other types are not caught here and fail the calling
// test.
std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

TEST(NodePort, IdIsOwnerIdThenPortName) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortInImg port(&node, "in");
    // The owner's prefix and name are joined by a colon to form the port's prefix, so Invert and N
    // become Invert:N and the port's own name stays separate.
    EXPECT_EQ(port.getId().getPrefix(), "Invert:N");
    EXPECT_EQ(port.getId().getName(), "in");
    EXPECT_EQ(port.getId().toString(), "ElementID(Invert:N:in)");
    EXPECT_EQ(port.getOwner(), &node);
    EXPECT_TRUE(port.isDirty());
}

TEST(NodePortIn, FreshPortIsUnconnectedWithUnsetPolicy) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortInImg port(&node, "extra");
    EXPECT_EQ(port.getConnectedPort(), nullptr);
    EXPECT_FALSE(port.hasNewData());
    EXPECT_FALSE(port.getCopyMark());
    // There is no default policy: asking before one has been set throws, and the text gives the
    // full port id.
    EXPECT_EQ(thrownText([&] { port.getDataAccessPolicy(); }),
              "Dear hacker, please specify a DataAccessPolicy for your node ElementID(Invert:N:extra)");
    port.setDataAccessPolicy(DataAccessCopyOnWrite);
    EXPECT_EQ(port.getDataAccessPolicy(), DataAccessCopyOnWrite);
}

TEST(NodePortIn, ConnectRefusesAnotherDataTypeAndKeepsTheOldLink) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortOutImg image(&node, "o1");
    // A null context source will do, since only the data type of the port matters here.
    NodePortOutTexture texture(&node, "o2", nullptr);
    NodePortOutValue<double> number(&node, "o3");
    NodePortOutValue<VariantValueTableData> table(&node, "o4");

    NodePortInImg imageIn(&node, "i1");
    NodePortInValue<double> numberIn(&node, "i2");
    // Valid links are made first, so that each refused connect below has an old link it could
    // lose.
    imageIn.connect(&image);
    numberIn.connect(&number);

    struct Case {
        NodePortIn* in;
        NodePortOut* out;
        NodePortOut* keptLink;
        const char* text;
    };
    // In the second case both sides come from the value port templates, yet double and data table
    // are different data types, so the link is refused just like one between an image and a
    // number.
    const Case cases[] = {
        {&imageIn, &texture, &image, "Image input port cannot be connected with Texture output port"},
        {&numberIn, &table, &number, "double input port cannot be connected with data table output port"},
        {&numberIn, &image, &number, "double input port cannot be connected with Image output port"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrownText([&] { c.in->connect(c.out); }), c.text);
        EXPECT_EQ(c.in->getConnectedPort(), c.keptLink);
    }
}

TEST(NodePortIn, ConnectNullDisconnects) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortOutImg out(&node, "o");
    NodePortInImg in(&node, "i");
    // Null is also accepted by a port that has no link yet.
    in.connect(nullptr);
    EXPECT_EQ(in.getConnectedPort(), nullptr);
    in.connect(&out);
    EXPECT_EQ(in.getConnectedPort(), &out);
    in.connect(nullptr);
    EXPECT_EQ(in.getConnectedPort(), nullptr);
}

TEST(NodePortIn, UnconnectedReadsThrow) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortInImg in(&node, "i");
    // The two reads word the failure differently: getData() gives the bare port name,
    // getMetaData() the full id.
    EXPECT_EQ(thrownText([&] { in.getData(); }), "Node port i is not connected");
    EXPECT_EQ(thrownText([&] { in.getMetaData(); }), "Port 'ElementID(Invert:N:i)' is not connected to an out port.");
}

TEST(NodePortIn, ReadsTheConnectedDataAndTheOwnersMetadata) {
    InvertCpuNode producer("P", false, DataAccessReadOnly);
    InvertCpuNode consumer("C", false, DataAccessReadOnly);
    NodePortOut* out = producer.getOutPort("out");
    NodePortIn* in = consumer.getInPort("in");
    in->connect(out);
    // The flag is raised by hand so that its being false after getData() shows that reading the
    // data consumes it.
    in->setNewData(true);
    EXPECT_EQ(in->getData(), out->getData());
    EXPECT_FALSE(in->hasNewData());
    out->getMetaData().setMetaDatum(new MetaDatum("key", 42));
    // Equal addresses mean that the in port hands out the producer's own map, not a copy of it.
    EXPECT_EQ(&in->getMetaData(), &out->getMetaData());
}

// A node whose owner lookup answers a port other than the one linked: the in port must not read it
// as data of its own type.
class LyingNode : public InvertCpuNode {
public:
    LyingNode() : InvertCpuNode("L", false, DataAccessReadOnly), mTexture(this, "out", nullptr) {}
    NodePortOut* getOutPort(const std::string& name) override {
        if (answerNull)
            return nullptr;
        // InvertCpuNode has an out port of this name as well, but the override answers with the
        // texture port instead.
        return name == "out" ? &mTexture : InvertCpuNode::getOutPort(name);
    }
    bool answerNull = false;

private:
    NodePortOutTexture mTexture;
};

TEST(NodePortIn, MetadataOfAnOwnerWithoutAFittingPortIsRefused) {
    LyingNode producer;
    InvertCpuNode consumer("C", false, DataAccessReadOnly);
    NodePortIn* in = consumer.getInPort("in");
    // outPort() gives the image port without going through the overridden lookup, so the
    // connection itself is accepted. Only the later metadata read meets the texture port.
    in->connect(&producer.outPort());
    const std::string text = "Port 'ElementID(Invert:C:in)' is not connected to an out port.";
    EXPECT_EQ(thrownText([&] { in->getMetaData(); }), text);
    // The owner is asked again on each metadata read, so the changed answer takes effect on the
    // existing link. Null and a port of the wrong type lead to the same refusal.
    producer.answerNull = true;
    EXPECT_EQ(thrownText([&] { in->getMetaData(); }), text);
}

TEST(NodePortOut, SetMetaDataCopiesTheMap) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortOutImg out(&node, "o");
    MetaDataMap map;
    map.setMetaDatum(new MetaDatum("a", 1));
    out.setMetaData(map);
    ASSERT_NE(out.getMetaData().getMetaDatum("a"), nullptr);
    // The cast needs the exact type, and the literal 1 was stored as an int.
    EXPECT_EQ(boost::any_cast<int>(out.getMetaData().getMetaDatum("a")->getValue()), 1);
    EXPECT_EQ(out.getDataType(), DataType(DataType::Image));
}

} // namespace
