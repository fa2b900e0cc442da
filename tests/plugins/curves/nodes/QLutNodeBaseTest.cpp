#include "plugins/curves/nodes/QLutNodeBase.h"

#include <gtest/gtest.h>

#include <string>

#include "plugins/curves/nodes/NodeBaseTestSupport.h"

using nodetest::send;

namespace {

struct Probe : QLutNodeBase {
    explicit Probe(bool compress = true) : QLutNodeBase(ElementIdHashedString("graph", "qlut"), compress) {}
    void clearFlag() { dirty = false; }
};

TEST(QLutNodeBase, StartsWithTheDefaultListsAndItsDirection) {
    for (bool compress : {true, false}) {
        Probe node(compress);
        EXPECT_EQ(node.getPoints(), "1023,2047,4095,8191,16383,32767,65535");
        EXPECT_EQ(node.getLevels(), "");
        EXPECT_TRUE(node.isDirty());
        EXPECT_EQ(node.isCompress(), compress);
    }
}

TEST(QLutNodeBase, ListMessagesMarkTheTableOnlyWhenTheTextChanges) {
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

}  // namespace
