/*
 * Checks how a quantization node takes its lists of points and levels as messages and when it
 * builds a table from them. A text equal to the stored one changes nothing, and a level of 0 is
 * refused when the message arrives. A levels text that does not parse is accepted at first;
 * generateLut then throws, and the node stays dirty until a good list has been sent and built.
 */
#include "plugins/curves/nodes/QLutNodeBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/curves/nodes/NodeBaseTestSupport.h"
#include "plugins/curves/support/CurveTestSupport.h"

using nodetest::send;

namespace {

struct Probe : QLutNodeBase {
    explicit Probe(bool compress = true) : QLutNodeBase(ElementIdHashedString("graph", "qlut"), compress) {}
    void clearFlag() { dirty = false; }
};

TEST(QLutNodeBase, StartsWithTheDefaultListsAndItsDirection) {
    // The direction is only passed through: both values must start with the same lists and a dirty
    // node.
    for (bool compress : {true, false}) {
        Probe node(compress);
        EXPECT_EQ(node.getPoints(), "1023,2047,4095,8191,16383,32767,65535");
        EXPECT_EQ(node.getLevels(), "");
        EXPECT_TRUE(node.isDirty());
        EXPECT_EQ(node.isCompress(), compress);
    }
}

TEST(QLutNodeBase, ListMessagesMarkTheTableOnlyWhenTheTextChanges) {
    // The two rows marked false send back the default text, the long points list and the empty
    // levels list. Such a message is still handled but reports no change.
    struct Case {
        const char* name;
        const char* text;
        bool changes;
    } cases[] = {
        {"setQuantizationPoints", "4095,65535", true},
        {"setQuantizationPoints", "1023,2047,4095,8191,16383,32767,65535", false},
        {"setQuantizationLevels", "1,16", true},
        {"setQuantizationLevels", "", false},
    };
    for (const Case& c : cases) {
        Probe node;
        node.clearFlag();
        const NodeMsgResponse reply = send(node, c.name, std::string(c.text));
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << c.name;
        EXPECT_EQ(reply.isDataChanged(), c.changes) << c.name << " " << c.text;
        EXPECT_EQ(node.isDirty(), c.changes) << c.name << " " << c.text;
        // The name is a char pointer, so it is wrapped in a std::string; comparing it directly
        // would compare addresses.
        const std::string stored = std::string(c.name) == "setQuantizationPoints" ? node.getPoints() : node.getLevels();
        EXPECT_EQ(stored, c.text);
    }

    Probe node;
    node.clearFlag();
    const NodeMsgResponse reply = send(node, "setQuantizationPoints", "4095");  // a char pointer, not a text
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(),
              nodetest::invalidTypeText(ElementIdHashedString("graph", "qlut"), "char const*", "setQuantizationPoints"));
    EXPECT_FALSE(node.isDirty());
    EXPECT_EQ(node.getPoints(), "1023,2047,4095,8191,16383,32767,65535");
    EXPECT_EQ(send(node, "preset", std::string("Elvon")).getResult(), Node::MsgUnknown);
}

TEST(QLutNodeBase, ALevelOfZeroIsRefusedAndTheTableStays) {
    Probe node;
    // The node has to be clean before the refusals, or the isDirty and generateLut checks below
    // could not show that a refused list marks nothing.
    ASSERT_TRUE(node.generateLut());
    const std::vector<unsigned short> built = curvetest::entries(*node.getGenerator().getLut());
    EXPECT_FALSE(node.generateLut());
    // The zero must be found alone, between other levels and in front of the word dump.
    for (const char* levels : {"0", "1,0,4", "0,dump"}) {
        const NodeMsgResponse reply = send(node, "setQuantizationLevels", std::string(levels));
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData) << levels;
        EXPECT_NE(reply.getMsg().find("invalid quantization level 0"), std::string::npos) << reply.getMsg();
        EXPECT_FALSE(node.isDirty());
        EXPECT_EQ(node.getLevels(), "");
    }
    EXPECT_FALSE(node.generateLut());
    EXPECT_EQ(curvetest::entries(*node.getGenerator().getLut()), built);

    // A text that does not parse is reported when the table is built, and the node stays dirty.
    EXPECT_EQ(send(node, "setQuantizationLevels", std::string("1,x")).getResult(), Node::MsgHandled);
    // The dirty flag may be cleared only after a build succeeds. Cleared earlier, the next
    // generateLut would return false and the table would no longer match the stored list.
    EXPECT_THROW(node.generateLut(), ErrorValue);
    EXPECT_TRUE(node.isDirty());
    // "1,2" differs from the stored "1,x", so it replaces the bad text and the next build works
    // without a new node.
    EXPECT_EQ(send(node, "setQuantizationLevels", std::string("1,2")).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.generateLut());
    EXPECT_FALSE(node.isDirty());
}

}  // namespace
