/*
 * Value ports carry doubles, vectors of pairs or tables. Setting a value stores a copy and clears
 * the dirty flag; what freeing does depends on the type, since a double is kept while vectors and
 * tables are emptied. An in port reads the out port's current value through its link and throws
 * when it has none. One small node owns an out port of each type.
 */
#include <gtest/gtest.h>

#include "nodegraph/NodePortValue.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

using nodetest::InvertCpuNode;

// Value ports on a node of their own: the in port reads through the owner's getOutPort.
class ValueNode : public NodeImgValue {
public:
    // The ports take this as their owner while the node is still being built. The base class with
    // the id is complete by then, because bases are constructed before members.
    ValueNode() : NodeImgValue(ElementIdHashedString("Stats", "s")), number(this, "n"), pairs(this, "p"), table(this, "t") {}
    PortDependencyList getPortDependencies() override { return {}; }
    // The pointers lead to members, so they are valid only as long as the node lives; an unknown
    // name gives null.
    NodePortOut* getOutPort(const std::string& name) override {
        if (name == "n")
            return &number;
        if (name == "p")
            return &pairs;
        if (name == "t")
            return &table;
        return nullptr;
    }
    NodePortIn* getInPort(const std::string&) override { return nullptr; }
    void setDirty() override {}
    NodeMsgResponse receiveMsg(const NodeMessage&) override { return NodeMsgResponse(); }
    void reparentPorts(Node*) override {}

    NodePortOutValue<double> number;
    NodePortOutValue<PairVector> pairs;
    NodePortOutValue<VariantValueTableData> table;
};

TEST(NodePortValue, DataTypesOfTheThreeValuePorts) {
    ValueNode node;
    EXPECT_EQ(node.number.getDataType().toString(), "double");
    EXPECT_EQ(node.pairs.getDataType().toString(), "vector of pair of doubles");
    EXPECT_EQ(node.table.getDataType().toString(), "data table");
    NodePortInValue<double> in(&node, "i");
    EXPECT_EQ(in.getDataType(), node.number.getDataType());
}

TEST(NodePortValue, SetValueCopiesAndClearsDirty) {
    ValueNode node;
    node.number.setValue(2.5);
    PairVector curve{{0.0, 1.0}, {0.5, 0.25}};
    node.pairs.setValue(curve);
    // Clearing the source after setValue() shows that the port has its own copy: its two pairs
    // must still be there.
    curve.clear();
    EXPECT_FALSE(node.number.isDirty());
    EXPECT_FALSE(node.pairs.isDirty());
    EXPECT_EQ(node.number.getValue(), 2.5);
    ASSERT_EQ(node.pairs.getValue().size(), 2u);
    EXPECT_EQ(node.pairs.getValue()[1].second, 0.25);
    EXPECT_EQ(node.number.getData(), &node.number.getValue());
}

TEST(NodePortValue, FreeDataPerValueType) {
    ValueNode node;
    node.number.setValue(4.0);
    // False means that the data is still available, so the 4.0 can be read afterwards.
    EXPECT_FALSE(node.number.freeData());
    EXPECT_EQ(node.number.getValue(), 4.0);

    node.pairs.setValue(PairVector(100, {1.0, 2.0}));
    // Taken before freeData() for the comparison below. The vector loses its 100 pairs but keeps
    // its allocation, so refilling it to that size needs no new memory.
    const size_t capacity = node.pairs.getValue().capacity();
    EXPECT_TRUE(node.pairs.freeData());
    EXPECT_TRUE(node.pairs.getValue().empty());
    EXPECT_EQ(node.pairs.getValue().capacity(), capacity);

    VariantValueTableData table;
    table.setTitle("t");
    // One row name goes with a column of one value, so the row counts agree.
    table.setRowNames({"r"});
    table.addColumn("c", std::vector<int>{1});
    node.table.setValue(table);
    EXPECT_EQ(node.table.getValue().getNumColumns(), 1);
    EXPECT_TRUE(node.table.freeData());  // emptied, so the data is gone and the port must be recomputed
    EXPECT_EQ(node.table.getValue().getNumColumns(), 0);
    EXPECT_EQ(node.table.getValue().getTitle(), "");
}

TEST(NodePortValue, GetValueReadsTheConnectedValue) {
    ValueNode producer;
    InvertCpuNode consumer("c", false, DataAccessReadOnly);
    NodePortInValue<double> number(&consumer, "number");
    NodePortInValue<PairVector> pairs(&consumer, "pairs");
    try {
        number.getValue();
        ADD_FAILURE() << "nothing thrown";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "Node port number is not connected");
    }
    number.connect(&producer.number);
    pairs.connect(&producer.pairs);
    // The values are set after connecting, so the reads below must follow the link when called; a
    // snapshot taken by connect() would miss them.
    producer.number.setValue(0.75);
    producer.pairs.setValue({{3.0, 4.0}});
    number.setNewData(true);
    EXPECT_EQ(number.getValue(), 0.75);
    // Reading the value lowers the flag raised two lines earlier.
    EXPECT_FALSE(number.hasNewData());
    ASSERT_EQ(pairs.getValue().size(), 1u);
    EXPECT_EQ(pairs.getValue()[0].first, 3.0);
}

} // namespace
