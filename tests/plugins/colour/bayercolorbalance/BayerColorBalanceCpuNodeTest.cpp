/*
 * Drives the CPU Bayer balance node from outside: control messages set gains, offset, pattern, bit
 * depth and threading, then a frame is run and its samples are compared with values worked out in
 * the test. A message is answered with a result code, a changed flag and a text, while a failing
 * frame shows up as the error text of the run. Settings stay in the node from message to frame and
 * from one frame to the next, so the order of messages within a test matters. Each test builds its
 * own node and shares none of that state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "plugins/colour/bayercolorbalance/BayerColorBalanceCpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

// The caller owns the returned node; the tests put it into a unique_ptr at once. The element id
// built here is what the expected texts show as "ElementID(BayerColorBalance:b)".
BayerColorBalanceCpuNode* makeNode() {
    return new BayerColorBalanceCpuNode(ElementIdHashedString("BayerColorBalance", "b"), colourtest::engineAlignment(),
                                        colourtest::heap());
}

TEST(BayerColorBalanceCpuNode, StartsWithRggbSixteenBitsAndTheDefaultThreadingModel) {
    std::unique_ptr<BayerColorBalanceCpuNode> node(makeNode());
    EXPECT_EQ(node->getPattern(), "RGGB");
    EXPECT_EQ(node->getBitDepth(), 16);
    EXPECT_EQ(node->getThreadSettings().getModelName(), "default");
    EXPECT_EQ(node->getRedGain(), 1.0);
    EXPECT_EQ(node->getImageDataOffset(), 0);
}

// The table is run against one node from top to bottom, so a row depends on those above it: the
// second "setColorBalanceRed" with 2.0 is handled but reports no change because the first one
// already stored that value. Reordering rows changes the expected flags.
TEST(BayerColorBalanceCpuNode, Messages) {
    colourtest::CaptureOutput& log = colourtest::capture();
    std::unique_ptr<BayerColorBalanceCpuNode> node(makeNode());
    // Each row holds the message name, its payload, the result code, the expected changed flag and
    // a reply text. Several texts stop in mid-sentence, as the rest of the reply is not pinned
    // down. Payload types are exact: an int for a gain or a double for the bit depth is refused
    // rather than converted.
    const std::vector<colourtest::MessageCase> cases = {
        {"setColorBalanceRed", boost::any(2.0), Node::MsgHandled, true, ""},
        {"setColorBalanceRed", boost::any(2.0), Node::MsgHandled, false, ""},
        {"setColorBalanceBlue", boost::any(std::nan("")), Node::MsgInvalidData, false,
         "ElementID(BayerColorBalance:b): cannot process message: gain nan in message 'setColorBalanceBlue' is not"},
        {"setColorBalanceGreen", boost::any(2), Node::MsgInvalidData, false,
         "ElementID(BayerColorBalance:b): invalid data type int in message 'setColorBalanceGreen' ("},
        {"setImageDataOffsetValue", boost::any(16), Node::MsgHandled, true, ""},
        {"bayerPattern", boost::any(std::string("gbrg")), Node::MsgHandled, true, ""},
        {"bayerPattern", boost::any(std::string("GBRG")), Node::MsgHandled, false, ""},
        {"bayerPattern", boost::any(4), Node::MsgInvalidData, false,
         "ElementID(BayerColorBalance:b): invalid data type int in message 'bayerPattern' ("},
        {"bitDepth", boost::any(12), Node::MsgHandled, true, ""},
        {"bitDepth", boost::any(12), Node::MsgHandled, false, ""},
        {"bitDepth", boost::any(0), Node::MsgInvalidData, false,
         "ElementID(BayerColorBalance:b): cannot process message: bit depth 0 is outside 1 ... 16"},
        {"bitDepth", boost::any(17), Node::MsgInvalidData, false, "ElementID(BayerColorBalance:b): cannot process"},
        {"bitDepth", boost::any(12.0), Node::MsgInvalidData, false,
         "ElementID(BayerColorBalance:b): invalid data type double in message 'bitDepth' ("},
        {"setNumCpuThreads", boost::any(3), Node::MsgHandled, true, ""},
        {"setNumCpuThreads", boost::any(std::string("3")), Node::MsgInvalidData, false,
         "ElementID(BayerColorBalance:b): invalid data type std::"},
        {"setThreadingModel", boost::any(std::string("None")), Node::MsgHandled, true, ""},
        {"setThreadingModel", boost::any(std::string("nope")), Node::MsgInvalidData, false,
         "ElementID(BayerColorBalance:b): cannot process message: invalid threading model 'nope'"},
        {"setThreadingGroupId", boost::any(std::string("g")), Node::MsgHandled, true, ""},
        {"setSaturation", boost::any(1.0), Node::MsgUnknown, false,
         "ElementID(BayerColorBalance:b): unknown message type 'setSaturation'"},
    };
    colourtest::expectReplies(*node, cases);
    // "gbrg" was stored in upper case, which is why the later "GBRG" counted as unchanged.
    EXPECT_EQ(node->getPattern(), "GBRG");
    // The refused bit depths 0, 17 and 12.0 came after the accepted 12 and must not have replaced
    // it.
    EXPECT_EQ(node->getBitDepth(), 12);
    EXPECT_EQ(node->getRedGain(), 2.0);
    // Green and blue were sent nothing but refused payloads (an int and a NaN), so both still hold
    // the starting gain.
    EXPECT_EQ(node->getGreenGain(), 1.0);
    EXPECT_EQ(node->getBlueGain(), 1.0);
    EXPECT_EQ(node->getThreadSettings().getThreadCount(), 3);
    EXPECT_EQ(node->getThreadSettings().getModelName(), "None");
    EXPECT_TRUE(log.has(" DBG: ", "BayerColorBalanceCpuNode::receiveMsg Bayerpattern: GBRG"));
    EXPECT_TRUE(log.has(" DBG: ", "BayerColorBalanceCpuNode::receiveMsg Bitdepth: 12"));
    EXPECT_TRUE(log.has(" DBG: ", "BayerColorBalanceCpuNode::receiveMsg numCpuThreads: 3"));
    EXPECT_TRUE(log.has(" DBG: ", "BayerColorBalanceCpuNode::receiveMsg threadModel: None"));
    EXPECT_EQ(node->receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node->isDisabled());
}


// Runs the same settings once into a new image and once in place, and recomputes each sample with
// the fixed-point formula, so a stripe that started on an odd row would show up as swapped gains.
TEST(BayerColorBalanceCpuNode, BalancesPlaneZeroOnStripesOfEvenRows) {
    // 7 rows on 3 threads: every stripe starts on an even row, so each row keeps its parity.
    const int rows = 7, cols = 5;
    std::vector<uint16_t> mosaic;
    // The samples run from 300 to 300 + 34 * 37 = 1558. They lie above the offset 256, and even
    // doubled about it the largest gives 2860, so neither limit of the 12-bit range hides a wrong
    // gain.
    for (int i = 0; i < rows * cols; ++i)
        mosaic.push_back(static_cast<uint16_t>(300 + i * 37));
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        std::unique_ptr<BayerColorBalanceCpuNode> node(makeNode());
        for (const NodeMessage& m :
             {NodeMessage("setColorBalanceRed", boost::any(2.0)), NodeMessage("setColorBalanceBlue", boost::any(1.5)),
              NodeMessage("setColorBalanceGreen", boost::any(0.5)), NodeMessage("setImageDataOffsetValue", boost::any(256)),
              NodeMessage("bayerPattern", boost::any(std::string("bggr"))), NodeMessage("bitDepth", boost::any(12)),
              NodeMessage("setNumCpuThreads", boost::any(3))})
            node->receiveMsg(m);
        // The second plane is filled with 9 to show what happens to planes that the node does not
        // balance.
        const colourtest::CpuFrame run = colourtest::runCpuFrame(*node, colourtest::makeImage(rows, cols, {mosaic, std::vector<uint16_t>(rows * cols, 9)}),
                                copyMark);
        ASSERT_EQ(run.error, "<nothing thrown>");
        // A new image holds just the balanced mosaic plane; in place the input's second plane is
        // still there.
        ASSERT_EQ(run.output.numPlanes(), copyMark ? 1 : 2);
        // Equal data pointers mean that the node wrote into the input's own buffer, which may
        // happen only without the copy mark.
        EXPECT_EQ(run.output[0].data() == run.input[0].data(), !copyMark);
        const std::vector<uint16_t> out = planeSamples(run.output, 0);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                // BGGR: blue at (even, even), red at (odd, odd), green elsewhere.
                const double gain = (r % 2 == 0 && c % 2 == 0) ? 1.5 : (r % 2 == 1 && c % 2 == 1) ? 2.0 : 0.5;
                const int v = mosaic[static_cast<size_t>(r * cols + c)];
                // The gain as a factor with 13 fractional bits: 1.5 becomes 12288, 2.0 becomes
                // 16384 and 0.5 becomes 4096, all exact.
                const int k = static_cast<int>(gain * 8192.0);
                // The offset is taken off before scaling and put back afterwards. The shift drops
                // the fraction: sample 337 at (0, 1) with gain 0.5 gives (81 * 4096) >> 13 = 40,
                // then 296, where rounding would give 297.
                const int expected = std::min(std::max((((v - 256) * k) >> 13) + 256, 0), 4095);
                EXPECT_EQ(out[static_cast<size_t>(r * cols + c)], expected) << r << "," << c;
            }
        }
        if (!copyMark) {
            EXPECT_EQ(planeSamples(run.output, 1), std::vector<uint16_t>(rows * cols, 9));
        }
    }
}

// A pattern made of permitted letters in wrong numbers comes to light when a frame is processed.
// The failure must not stick: after a valid pattern arrives, the same node processes the next
// frame.
TEST(BayerColorBalanceCpuNode, PatternErrorsFailTheFrameAndTheNextFrameTriesAgain) {
    colourtest::CaptureOutput& log = colourtest::capture();
    std::unique_ptr<BayerColorBalanceCpuNode> node(makeNode());
    // Two R, two G and no B: each letter is permitted, but the counts are wrong.
    node->receiveMsg(NodeMessage("bayerPattern", boost::any(std::string("RGGR"))));
    const Orvik::img<unsigned short> image = colourtest::makeImage(2, 2, {{100, 100, 100, 100}});
    colourtest::CpuFrame run = colourtest::runCpuFrame(*node, image, true);
    EXPECT_EQ(run.error,
              "Processing failed in node ElementID(BayerColorBalance:b)\n  - invalid bayer pattern 'RGGR' (incorrect "
              "color counts)");
    EXPECT_TRUE(log.has(" ERR: ", "process failed: invalid bayer pattern 'RGGR' (incorrect color counts)"));
    node->receiveMsg(NodeMessage("bayerPattern", boost::any(std::string("RGGB"))));
    node->receiveMsg(NodeMessage("setColorBalanceRed", boost::any(3.0)));
    run = colourtest::runCpuFrame(*node, image, true);
    ASSERT_EQ(run.error, "<nothing thrown>");
    // With RGGB just the top left photosite is red, so 100 * 3 = 300 there and the other three
    // keep their value at gain 1.
    EXPECT_EQ(planeSamples(run.output, 0), (std::vector<uint16_t>{300, 100, 100, 100}));
}

// A disabled node passes the input buffer itself on, even though a new image is asked for and a
// red gain of 3 is set.
TEST(BayerColorBalanceCpuNode, DisabledHandsTheInputOn) {
    std::unique_ptr<BayerColorBalanceCpuNode> node(makeNode());
    node->receiveMsg(NodeMessage("setColorBalanceRed", boost::any(3.0)));
    node->receiveMsg(NodeMessage("disable", boost::any(true)));
    const colourtest::CpuFrame run = colourtest::runCpuFrame(*node, colourtest::makeImage(1, 2, {{100, 100}}), true);
    ASSERT_EQ(run.error, "<nothing thrown>");
    EXPECT_EQ(run.output[0].data(), run.input[0].data());
    EXPECT_EQ(planeSamples(run.output, 0), (std::vector<uint16_t>{100, 100}));
}

} // namespace
