/*
 * Sends messages to a gamma curve node and compares the table it builds with one made directly by
 * a GammaCurveV3Generator. A message that changes a stored value marks the node dirty, and
 * generateLut returns true when it builds and false when nothing is pending. While a colour space
 * is named, the table follows that name and maxValue; with "free" it follows power, offset and
 * maxValue. An unknown colour space is refused and leaves the stored name and the built table as
 * they were.
 */
#include "plugins/curves/nodes/GammaCurveV3NodeBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "plugins/curves/support/CurveTestSupport.h"

using curvetest::entries;
using curvetest::logCapture;

namespace {

struct Probe : GammaCurveV3NodeBase {
    Probe() : GammaCurveV3NodeBase(ElementIdHashedString("graph", "gamma")) {}
    // A new node is already dirty, so the flag must be cleared before a test can tell whether a
    // message set it.
    void clearFlag() { dirty = false; }
    // The any keeps the exact type it is given, and that type decides whether the node accepts the
    // value. Pass std::string("P3") rather than a bare literal, and 2.4 rather than 2 for a
    // double.
    NodeMsgResponse send(const std::string& name, const boost::any& value) {
        NodeMsgResponse reply;
        return processMsg(reply, NodeMessage(name, value));
    }
};

// Builds the expected table with a generator of its own. The entries are copied out because the
// generator ends with this function.
std::vector<unsigned short> colorSpaceTable(const std::string& name, unsigned scale) {
    GammaCurveV3Generator g;
    g.setColorSpace(name, scale);
    g.generate();
    return entries(*g.getLut());
}

std::vector<unsigned short> freeTable(double power, double offset, unsigned scale) {
    GammaCurveV3Generator g;
    g.setParameters(power, offset, scale);
    g.generate();
    return entries(*g.getLut());
}

TEST(GammaCurveV3NodeBase, MessagesStoreChangedValuesAndMarkTheTable) {
    // The values have to differ from the node's defaults, such as "ITU709", 65535 and a power of
    // 1.0. Sending a default would count as no change and fail the first round of checks.
    struct Case {
        const char* name;
        boost::any value;
        std::function<bool(const Probe&)> stored;
    } cases[] = {
        {"colorSpace", std::string("P3"), [](const Probe& n) { return n.getColorSpace() == "P3"; }},
        {"maxValue", 1023, [](const Probe& n) { return n.getMaxValue() == 1023; }},
        {"power", 2.4, [](const Probe& n) { return n.getPower() == 2.4; }},
        {"offset", 0.1, [](const Probe& n) { return n.getOffset() == 0.1; }},
    };
    for (const Case& c : cases) {
        Probe node;
        node.clearFlag();
        NodeMsgResponse reply = node.send(c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << c.name;
        EXPECT_TRUE(reply.isDataChanged() && node.isDirty()) << c.name;
        EXPECT_TRUE(c.stored(node)) << c.name;
        // Cleared again so that a dirty flag after the second send could only come from that send.
        node.clearFlag();
        reply = node.send(c.name, c.value);
        EXPECT_FALSE(reply.isDataChanged() || node.isDirty()) << c.name;
    }

    Probe node;
    const std::string id = ElementIdHashedString("graph", "gamma").toString();
    // The literal 2 is held as an int while power is taken only as a double. Nothing is converted:
    // the message is refused and power stays 1.0.
    const NodeMsgResponse reply = node.send("power", 2);
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(), id + ": invalid data type int in message 'power' (" + boost::bad_any_cast().what() + ").");
    EXPECT_EQ(node.getPower(), 1.0);
    EXPECT_EQ(node.send("preset", std::string("Elvon")).getResult(), Node::MsgUnknown);
}

TEST(GammaCurveV3NodeBase, BuildsTheNamedOrTheFreeCurve) {
    Probe node;
    EXPECT_EQ(node.getColorSpace(), "ITU709");
    EXPECT_EQ(node.getMaxValue(), 65535);
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("GammaCurveV3NodeBase::generateLut: Using custom parameters"));
    EXPECT_EQ(entries(*node.getGenerator().getLut()), colorSpaceTable("ITU709", 65535));
    EXPECT_FALSE(node.generateLut());

    node.send("colorSpace", std::string("P3"));
    ASSERT_TRUE(node.generateLut());
    EXPECT_EQ(entries(*node.getGenerator().getLut()), colorSpaceTable("P3", 65535));

    node.send("power", 2.4);  // ignored while a colour space is named, but marks the table
    ASSERT_TRUE(node.generateLut());
    EXPECT_EQ(entries(*node.getGenerator().getLut()), colorSpaceTable("P3", 65535));

    node.send("colorSpace", std::string("free"));
    node.send("offset", 0.1);
    node.send("maxValue", 4095);
    ASSERT_TRUE(node.generateLut());
    // Power 2.4 was sent while "P3" was named. It was stored although it had no effect then, so it
    // counts now without being sent again.
    EXPECT_EQ(entries(*node.getGenerator().getLut()), freeTable(2.4, 0.1, 4095));
    // If both ways gave the same entries, the check above could not tell which one the node used.
    EXPECT_NE(freeTable(2.4, 0.1, 4095), colorSpaceTable("P3", 4095));
}

TEST(GammaCurveV3NodeBase, UnknownColourSpaceIsRefusedAndTheTableStays) {
    Probe node;
    // Building first leaves the node clean, so the false from generateLut below shows that the
    // refused message marked nothing. Names are matched with their case: "itu709" is not "ITU709".
    ASSERT_TRUE(node.generateLut());
    const NodeMsgResponse reply = node.send("colorSpace", std::string("itu709"));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(), ElementIdHashedString("graph", "gamma").toString() +
                                  ": cannot process message: unknown preset 'itu709'");
    EXPECT_EQ(node.getColorSpace(), "ITU709");
    EXPECT_FALSE(node.generateLut());
    EXPECT_EQ(entries(*node.getGenerator().getLut()), colorSpaceTable("ITU709", 65535));
}

}  // namespace
