/*
 * Tests the CPU monochrome node: its weight and normalisation messages, the grey it writes, and
 * the frames it refuses. The colour planes are all replaced by one weighted sum, while planes
 * after the third are carried over. What is allowed depends on the plane count: one passes
 * through, two fail, and from three on the weights apply. The weights are checked when a frame is
 * processed, not when they are set.
 */
#include <gtest/gtest.h>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/monochrome/MonochromeCpuNode.h"

namespace {

using colourtest::makeImage;
using colourtest::planeSamples;

// Hands ownership to the caller, which wraps the node in a unique_ptr.
MonochromeCpuNode* makeNode() {
    return new MonochromeCpuNode(ElementIdHashedString("Monochrome", "m"), colourtest::engineAlignment(),
                                 colourtest::heap());
}

TEST(MonochromeCpuNode, MessagesAndDisableReachesTheBase) {
    colourtest::CaptureOutput& log = colourtest::capture();
    std::unique_ptr<MonochromeCpuNode> node(makeNode());
    node->outPort().setDirty(false);
    EXPECT_TRUE(node->receiveMsg(NodeMessage("setMonochromeWeightGreen", boost::any(0.5))).isDataChanged());
    EXPECT_TRUE(node->outPort().isDirty());
    EXPECT_TRUE(log.has(" DBG: ", "MonochromeCpuNode set new green weight 0.500000"));
    EXPECT_FALSE(node->receiveMsg(NodeMessage("setMonochromeWeightGreen", boost::any(0.5))).isDataChanged());
    // Reporting a change here also shows that normalisation is on by default.
    EXPECT_TRUE(node->receiveMsg(NodeMessage("setNormalizeCoeffSum", boost::any(false))).isDataChanged());
    EXPECT_FALSE(node->getParameters().getNormalize());
    // An int is not taken as a bool: the message is refused and normalisation stays off.
    const NodeMsgResponse reply = node->receiveMsg(NodeMessage("setNormalizeCoeffSum", boost::any(1)));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    // Only the start of the text is compared, up to the opening bracket.
    EXPECT_EQ(reply.getMsg().rfind("ElementID(Monochrome:m): invalid data type int in message "
                                   "'setNormalizeCoeffSum' (",
                                   0),
              0u)
        << reply.getMsg();
    EXPECT_FALSE(node->getParameters().getNormalize());
    EXPECT_EQ(node->receiveMsg(NodeMessage("setMonochromeWeightRed", boost::any(1))).getResult(),
              Node::MsgInvalidData);
    // The refused int 1 leaves the default red weight in place.
    EXPECT_EQ(node->getParameters().getRedWeight(), 0.2126);
    EXPECT_EQ(node->receiveMsg(NodeMessage("setNumCpuThreads", boost::any(2))).getResult(), Node::MsgUnknown);
    EXPECT_EQ(node->receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node->isDisabled());
}

TEST(MonochromeCpuNode, GreyColourPlanesCarriedExtraPlane) {
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        std::unique_ptr<MonochromeCpuNode> node(makeNode());
        // The first pixel gives 212.6 + 1430.4 + 216.6 = 1859.6, rounded to 1860. The second has
        // no red, so it is (0.7152 + 0.0722) * 65535 = 51602.3, stored as 51602.
        const colourtest::CpuFrame run = colourtest::runCpuFrame(
            *node, makeImage(1, 2, {{1000, 0}, {2000, 65535}, {3000, 65535}, {4, 5}}), copyMark);
        ASSERT_EQ(run.error, "<nothing thrown>");
        const Orvik::img<unsigned short>& out = run.output;
        ASSERT_EQ(out.numPlanes(), 4);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(planeSamples(out, p), (std::vector<uint16_t>{1860, 51602})) << p;
        EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{4, 5}));
    }
}

TEST(MonochromeCpuNode, PlaneCountsAndAZeroWeightSum) {
    std::unique_ptr<MonochromeCpuNode> node(makeNode());
    // A single plane is already grey and comes out unchanged, with no weight applied.
    const colourtest::CpuFrame run = colourtest::runCpuFrame(*node, makeImage(1, 2, {{7, 8}}), true);
    ASSERT_EQ(run.error, "<nothing thrown>");
    const Orvik::img<unsigned short>& one = run.output;
    EXPECT_EQ(planeSamples(one, 0), (std::vector<uint16_t>{7, 8}));
    EXPECT_EQ(colourtest::runCpuFrame(*node, makeImage(1, 2, {{7, 8}, {9, 10}}), true).error,
              "Processing failed in node ElementID(Monochrome:m)\n  - can't make a 2 channel image monochrome");
    // The weights must be doubles, so even 0.0 is written out. 1 - 1 + 0 is zero, and with
    // normalisation still on, the frame has to fail instead of dividing by it.
    node->receiveMsg(NodeMessage("setMonochromeWeightRed", boost::any(1.0)));
    node->receiveMsg(NodeMessage("setMonochromeWeightGreen", boost::any(-1.0)));
    node->receiveMsg(NodeMessage("setMonochromeWeightBlue", boost::any(0.0)));
    EXPECT_EQ(
        colourtest::runCpuFrame(*node, makeImage(1, 1, {{1}, {2}, {3}}), true).error,
        "Processing failed in node ElementID(Monochrome:m)\n  - monochrome weights (1.000000, -1.000000, 0.000000) "
        "sum to zero and cannot be normalized");
}

} // namespace
