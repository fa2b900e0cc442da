/*
 * Checks the settings model of the dead pixel node, which holds a mode number and a pattern,
 * without processing an image. Model.send wraps a name and a value into a message, passes it to
 * processMsg and returns the reply. The tests then compare the result code, the changed flag and
 * the text with the state left in the model. The name parser is also called directly.
 */
#include "plugins/bayer/deadpixel/BayerDeadPixelNodeBase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Model : public BayerDeadPixelNodeBase {
public:
    Model() : BayerDeadPixelNodeBase(ElementIdHashedString("BayerDeadPixel", "dp")) {}
    NodeMsgResponse send(const std::string& name, const boost::any& value) {
        // A new reply per call, so no result or changed flag of an earlier message can reach the
        // next check.
        NodeMsgResponse reply;
        processMsg(reply, NodeMessage(name, value));
        return reply;
    }
};

const std::string kId = "ElementID(BayerDeadPixel:dp)";

TEST(BayerDeadPixelNodeBase, StartsFromElvonStaticAndGrbg) {
    const Model m;
    EXPECT_EQ(1, m.getMode());
    EXPECT_EQ("GRBG", m.getPattern());
    EXPECT_EQ("pattern", BayerDeadPixelMessages::kPatternParameter.name);
    EXPECT_EQ(3, BayerDeadPixelMessages::kPatternParameter.valueType);
    // The advertised default is in lower case, while getPattern gives the same pattern in upper
    // case.
    EXPECT_EQ("grbg", BayerDeadPixelMessages::kPatternParameter.defaultValue);
    EXPECT_EQ("method", BayerDeadPixelMessages::kMethodParameter.name);
    EXPECT_EQ(3, BayerDeadPixelMessages::kMethodParameter.valueType);
    // This agrees with the starting mode, as ElvonStatic is number 1 in the table of the next
    // test.
    EXPECT_EQ("ElvonStatic", BayerDeadPixelMessages::kMethodParameter.defaultValue);
}

TEST(BayerDeadPixelNodeBase, ModeNamesAreExactAndCaseSensitive) {
    const struct {
        const char* name;
        int mode;
    } cases[] = {{"MarkDeadPixel", 0},       {"ElvonStatic", 1},    {"ElvonDynamic", 2}, {"ElvonStaticGradient", 3},
                 {"ElvonStaticMeanGrad", 4}, {"ElvonStaticExp", 5}, {"K31Static", 6}};
    for (const auto& c : cases) {
        // No name maps to -1, so a parse that forgot to write its result would be noticed.
        int mode = -1;
        EXPECT_FALSE(parseDeadPixelMode(mode, c.name).isError()) << c.name;
        EXPECT_EQ(c.mode, mode) << c.name;
    }
    // Wrong case, a trailing blank, empty text and a mere beginning of K31Static: the parser
    // neither trims nor completes names.
    for (const char* bad : {"elvonstatic", "ElvonStatic ", "", "K31"}) {
        // On an error the argument keeps its old value, here 42, so a caller's current mode
        // survives a bad name.
        int mode = 42;
        const ErrorValue err = parseDeadPixelMode(mode, bad);
        ASSERT_TRUE(err.isError()) << bad;
        EXPECT_EQ(std::string("invalid method '") + bad + "'", err.getMsg());
        EXPECT_EQ(42, mode);
    }
}

TEST(BayerDeadPixelNodeBase, MethodMessage) {
    Model m;
    NodeMsgResponse r = m.send("method", std::string("K31Static"));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_TRUE(r.isDataChanged());
    EXPECT_EQ(6, m.getMode());

    // A repeat is handled without reporting a change, so the result code alone does not tell
    // whether anything needs computing again.
    r = m.send("method", std::string("K31Static"));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_FALSE(r.isDataChanged());

    r = m.send("method", std::string("elvonstatic"));
    EXPECT_EQ(Node::MsgInvalidData, r.getResult());
    EXPECT_EQ(kId + ": cannot process message: invalid method 'elvonstatic'", r.getMsg());
    EXPECT_FALSE(r.isDataChanged());
    EXPECT_EQ(6, m.getMode());
}

TEST(BayerDeadPixelNodeBase, PatternMessage) {
    Model m;
    NodeMsgResponse r = m.send("pattern", std::string("RGGB"));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_TRUE(r.isDataChanged());
    EXPECT_EQ("RGGB", m.getPattern());

    r = m.send("pattern", std::string("RGGB"));
    EXPECT_FALSE(r.isDataChanged());

    // The received text is compared as it came, so the lower-case form is stored again.
    r = m.send("pattern", std::string("rggb"));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_TRUE(r.isDataChanged());
    // The change reported above is one of spelling only; the pattern read back is the same.
    EXPECT_EQ("RGGB", m.getPattern());

    // Read row by row, GGRB puts both greens side by side in the top row. A valid pattern has them
    // on a diagonal, as at places 1 and 2 of RGGB, counted from 0.
    r = m.send("pattern", std::string("GGRB"));
    EXPECT_EQ(Node::MsgInvalidData, r.getResult());
    EXPECT_EQ(kId + ": cannot process message: Invalid pattern 'GGRB'. Pattern must have four components of type R, "
                    "G and B (but green pixels are not diagonal)",
              r.getMsg());
    EXPECT_EQ("RGGB", m.getPattern());
}

TEST(BayerDeadPixelNodeBase, WrongValueTypesAndUnknownNames) {
    Model m;
    for (const char* name : {"pattern", "method"}) {
        // An int where text is expected is refused before it can touch mode or pattern.
        const NodeMsgResponse r = m.send(name, 3);
        EXPECT_EQ(Node::MsgInvalidData, r.getResult());
        EXPECT_EQ(0u, r.getMsg().find(kId + ": invalid data type ")) << r.getMsg();
        EXPECT_NE(std::string::npos, r.getMsg().find(std::string(" in message '") + name + "' (")) << r.getMsg();
    }
    EXPECT_EQ(1, m.getMode());
    EXPECT_EQ("GRBG", m.getPattern());

    // Message names are case sensitive too. At this level an unknown name gives an empty text; the
    // CPU node's reply to an unknown name does have one.
    const NodeMsgResponse r = m.send("Pattern", std::string("RGGB"));
    EXPECT_EQ(Node::MsgUnknown, r.getResult());
    EXPECT_EQ("", r.getMsg());
}

} // namespace
