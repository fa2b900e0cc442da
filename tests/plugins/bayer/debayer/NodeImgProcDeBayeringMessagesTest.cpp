/*
 * Sends messages to a fresh debayering node and checks what comes back and what stays behind,
 * without processing a frame. A message pairs a name with a boost::any value; its reply carries a
 * result code, an error text and whether data changed, and the getters, the out port's dirty flag
 * and the captured debug log confirm the effect. The table-driven tests run their cases one after
 * another on the same node, so a case counts as a change only if its value differs from what the
 * node holds at that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugins/bayer/debayer/DebayerNodeSupport.h"
#include "support/CaptureOutput.h"

namespace {

using namespace debayertest;

class DebayerMessages : public ::testing::Test {
protected:
    // Returns the node's reply, and inside the tests hides the free send(node, ...) helper. The
    // type held by boost::any matters, so texts are wrapped in std::string: a bare literal would
    // not arrive as one.
    NodeMsgResponse send(const std::string& name, const boost::any& value) {
        return node.receiveMsg(NodeMessage(name, value));
    }
    NodeImgProcDeBayering node{ElementIdHashedString("debayering", "db"), alignment(), heap()};
};

TEST_F(DebayerMessages, DefaultsOfAFreshNode) {
    EXPECT_EQ(128, node.getThreshold());
    EXPECT_EQ(12, node.getImageBitDepth());
    EXPECT_EQ(8, node.getHighSpeedTabs());
    EXPECT_EQ(4, node.getStripeOverlap());
    EXPECT_EQ(1, node.getNumCpuThreads());
    EXPECT_EQ("default", node.getThreadingModel());
    EXPECT_EQ("default", node.getThreadingGroupId());
    EXPECT_EQ(0, node.getAmcInputDomain());
    EXPECT_EQ(1, node.getAmcInternalDomain());
    EXPECT_EQ(0, node.getAmcOutputDomain());
    // The record's default text is "true", and it reads as true.
    EXPECT_TRUE(node.getSaturationCorrection());
    EXPECT_EQ("GRBG", node.getPattern());
    EXPECT_EQ(0, node.getMethod());
    EXPECT_TRUE(node.isThreadingChanged());
    EXPECT_EQ(DataAccessReadOnly, node.getDataAccessPolicy());
}

TEST_F(DebayerMessages, ChangedValuesAreDirtyRepeatedOnesAreNot) {
    korvanetest::CaptureOutput& log = korvanetest::capture();
    const struct {
        const char* name;
        boost::any value;
    } cases[] = {
        {"threshold", 50},
        {"ImageBitDepth", 14},
        {"SaturationCorrection", false},
        {"borderhandling", true},
        {"setColorBalanceRed", 1.5},
        {"setWeightRedGreen", 0.25},
        {"setAlternatingWeightRedGreen", true},
        {"setDebayerHighSpeedTabs", 4},
        {"setImageDataOffsetValue", 256},
        {"setNumCpuThreads", 3},
        {"setThreadingGroupId", std::string("g")},
        {"setAmcInternalDomain", std::string("lin16")},
        {"DebayerMethod", std::string("Bilinear")},
        {"pattern", std::string(" grbg ")}, // the current pattern, normalised
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case; otherwise the flag left by the previous message would hide one
        // that fails to set it.
        node.outPort().setDirty(false);
        NodeMsgResponse reply = send(c.name, c.value);
        EXPECT_EQ(Node::MsgHandled, reply.getResult()) << reply.getMsg();
        // The pattern text is trimmed and put in upper case before it is compared, so " grbg "
        // equals the stored GRBG: handled, but neither changed nor dirty.
        const bool expectChange = std::string(c.name) != "pattern";
        EXPECT_EQ(expectChange, reply.isDataChanged());
        EXPECT_EQ(expectChange, node.outPort().isDirty());
        reply = send(c.name, c.value);
        EXPECT_EQ(Node::MsgHandled, reply.getResult());
        EXPECT_FALSE(reply.isDataChanged());
    }
    EXPECT_EQ(50, node.getThreshold());
    EXPECT_EQ(0, node.getAmcInternalDomain());
    EXPECT_EQ(4, node.getMethod());
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(debayering:db)::*** Directional Reconstruction Threshold 50"));
}

// The messages that only store their value: each is taken with its value type, and the first seven
// write their debug line with the stored value also when the value did not change.
TEST_F(DebayerMessages, PlainParametersAndTheirDebugLines) {
    korvanetest::CaptureOutput& log = korvanetest::capture();
    const struct {
        const char* name;
        boost::any value;
        const char* line; // null: none
    } cases[] = {
        {"threshold", 77, "*** Directional Reconstruction Threshold 77"},
        {"ImageBitDepth", 16, "*** Image Bit Depth 16"},
        {"SaturationCorrection", false, "*** SaturationCorrection 0"},
        {"DeSaturationGain", 70, "*** DeSaturationGain 70"},
        {"DeSaturationOffset", -3, "*** DeSaturationOffset -3"},
        {"borderhandling", true, "*** BorderHandling 1"},
        {"XTalkCorrect", std::string("true"), "*** XTalkCorrect 1"},
        {"setColorBalanceRed", 1.25, nullptr},
        {"setColorBalanceGreen", 0.5, nullptr},
        {"setColorBalanceBlue", 2.0, nullptr},
        {"setWeightRedGreen", 0.75, nullptr},
        {"setAlternatingWeightRedGreen", true, nullptr},
        {"setDebayerHighSpeedTabs", 12, nullptr},
        {"setDebayerHighSpeedSharpnessG", 0.5, nullptr},
        {"setDebayerHighSpeedSharpnessRB", 1.5, nullptr},
        {"setDebayerHighSpeedIgnoreDeadPix", true, nullptr},
        {"setImageDataOffsetValue", 64, nullptr},
        {"setNumCpuThreads", 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass sends a new value, the second the same one again; the node must report a
        // change only for the first.
        for (const bool changed : {true, false}) {
            log.clear();
            const NodeMsgResponse reply = send(c.name, c.value);
            EXPECT_EQ(Node::MsgHandled, reply.getResult()) << reply.getMsg();
            EXPECT_EQ(changed, reply.isDataChanged());
            if (c.line != nullptr)
                EXPECT_TRUE(log.has(" DBG: ", std::string("ElementID(debayering:db)::") + c.line));
        }
        // A value of another type is refused.
        EXPECT_EQ(Node::MsgInvalidData, send(c.name, std::string("x") + c.name).getResult());
    }
    EXPECT_EQ(77, node.getThreshold());
    EXPECT_EQ(16, node.getImageBitDepth());
    EXPECT_FALSE(node.getSaturationCorrection());
    EXPECT_EQ(12, node.getHighSpeedTabs());
    EXPECT_EQ(5, node.getNumCpuThreads());
}

TEST_F(DebayerMessages, ErrorsAnswerCodeTwoAndKeepTheValue) {
    NodeMsgResponse reply = send("setAmcInternalDomain", std::string("log16"));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_EQ("ElementID(debayering:db): cannot process message: invalid AMC internal domain log16 , must be lin16 "
              "or log12",
              reply.getMsg());
    EXPECT_EQ(1, node.getAmcInternalDomain());

    node.receiveMsg(NodeMessage("setThreadingModel", std::string("default")));
    // Read back rather than assumed, so the check below holds for either state: what counts is
    // that a refused model leaves the flag as it was.
    const bool changed = node.isThreadingChanged();
    reply = send("setThreadingModel", std::string("fibres"));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_NE(std::string::npos, reply.getMsg().find("invalid threading model 'fibres'"));
    EXPECT_EQ("default", node.getThreadingModel());
    EXPECT_EQ(changed, node.isThreadingChanged());

    // 2.5 is held as a double and threshold takes an int; the value is refused, not rounded to 2
    // or 3.
    reply = send("threshold", 2.5);
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_NE(std::string::npos, reply.getMsg().find("invalid data type"));
    EXPECT_EQ(128, node.getThreshold());

    // RGBG fills the 2x2 quad with rows RG and BG, which puts both greens in the second column;
    // GRBG gives GR and BG with the greens on a diagonal.
    reply = send("pattern", std::string("RGBG"));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_NE(std::string::npos, reply.getMsg().find("green pixels are not diagonal"));
    EXPECT_EQ("GRBG", node.getPattern());

    reply = send("noSuchMessage", 1);
    EXPECT_EQ(Node::MsgUnknown, reply.getResult());
    EXPECT_EQ("ElementID(debayering:db): unknown message type 'noSuchMessage'", reply.getMsg());

    EXPECT_EQ(Node::MsgHandled, send("disable", true).getResult());
    EXPECT_TRUE(node.isDisabled());
}

TEST_F(DebayerMessages, BooleanTextsAndStripeOverlapClamping) {
    EXPECT_EQ(Node::MsgHandled, send("borderhandling", std::string("true")).getResult());
    // Text and bool end in the same stored value, so true after "true" is a repeat and no change.
    NodeMsgResponse reply = send("borderhandling", true);
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_EQ(Node::MsgInvalidData, send("borderhandling", std::string("maybe")).getResult());

    // Negative overlaps become 0 and odd ones go up to the next even number, 5 to 6 and 1 to 2, so
    // the context comes in whole pairs of mosaic rows.
    const int cases[][2] = {{5, 6}, {-3, 0}, {0, 0}, {8, 8}, {1, 2}};
    for (const auto& c : cases) {
        send("setStripeOverlap", c[0]);
        EXPECT_EQ(c[1], node.getStripeOverlap()) << c[0];
    }
}

TEST_F(DebayerMessages, LutFileAndMatrices) {
    korvanetest::CaptureOutput& log = korvanetest::capture();
    NodeMsgResponse reply = send("LUTFile", std::string("/nonexistent/dir/none.lut"));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_NE(std::string::npos, reply.getMsg().find("LoadLUT failed.\n  - Error loading '"));
    // The path is remembered although loading failed, so sending it again counts as a repeat and
    // is answered as handled, without the error.
    reply = send("LUTFile", std::string("/nonexistent/dir/none.lut"));
    EXPECT_EQ(Node::MsgHandled, reply.getResult());
    EXPECT_FALSE(reply.isDataChanged());

    // Five numbers are no matrix: refused, and the matrix stays the identity.
    reply = send("PreLUTMatrix", std::string("1 2 3 4 5"));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_NE(std::string::npos,
              reply.getMsg().find("SetMatrix failed.\n  - Invalid Matrix definition '1 2 3 4 5'."));
    EXPECT_TRUE(node.getPreLutMatrix().isIdentity());

    reply = send("PostLUTMatrix", std::string("2 0 0 0 2 0 0 0 2"));
    EXPECT_EQ(Node::MsgHandled, reply.getResult());
    EXPECT_TRUE(reply.isDataChanged());
    // The matrix is held in fixed point with 4096 for 1.0, so the first coefficient 2 becomes 2 *
    // 4096 = 8192.
    EXPECT_EQ(8192, node.getPostLutMatrix().fixed(0));
    // The debug line holds the text as sent, then the parsed coefficients with six decimals.
    EXPECT_TRUE(log.has(" DBG: ", "*** PostLUTMatrix \n[2 0 0 0 2 0 0 0 2] \n2.000000\t0.000000"));
}

} // namespace
