/*
 * Tests the CPU node around the highlight desaturation kernel: which messages it takes, how it
 * treats planes beyond the three colours, and how it reports a frame it cannot process. Messages
 * go to the threshold model first and then to the node's base, which answers for the rest.
 * Thresholds are accepted one at a time and their order is checked only when a frame is processed.
 */
#include <gtest/gtest.h>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationCpuNode.h"

namespace {

using colourtest::makeImage;
using colourtest::planeSamples;

// The caller owns the returned node; the tests put it straight into a unique_ptr.
HighlightDesaturationCpuNode* makeNode() {
    return new HighlightDesaturationCpuNode(ElementIdHashedString("HighlightDesaturation", "h"),
                                            colourtest::engineAlignment(), colourtest::heap());
}

TEST(HighlightDesaturationCpuNode, ModelMessagesThenTheBase) {
    std::unique_ptr<HighlightDesaturationCpuNode> node(makeNode());
    node->outPort().setDirty(false);
    EXPECT_TRUE(node->receiveMsg(NodeMessage("setLowThreshold", boost::any(0.1))).isDataChanged());
    EXPECT_TRUE(node->outPort().isDirty());
    EXPECT_EQ(node->receiveMsg(NodeMessage("setLowThreshold", boost::any(1))).getResult(), Node::MsgInvalidData);
    const NodeMsgResponse reply = node->receiveMsg(NodeMessage("setGain", boost::any(1.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    // The text comes from the fallback after the model, which leaves its own reply empty for names
    // it does not know.
    EXPECT_EQ(reply.getMsg(), "ElementID(HighlightDesaturation:h): unknown message type 'setGain'");
    EXPECT_EQ(node->receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node->isDisabled());
}

TEST(HighlightDesaturationCpuNode, DesaturatesColourPlanesCarriesTheRest) {
    colourtest::CaptureOutput& log = colourtest::capture();
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        std::unique_ptr<HighlightDesaturationCpuNode> node(makeNode());
        // The first pixel has Y = 0.299 * 60000 + 0.587 * 60000 + 0.114 * 30000 = 56580, or 0.8633
        // of 65536. That lies 0.1334 of the way from 0.85 to 0.95, so 60000 moves to 59544 and
        // 30000 to 33546. The second, at 0.333, is in the kept band.
        const colourtest::CpuFrame run = colourtest::runCpuFrame(
            *node, makeImage(1, 2, {{60000, 30000}, {60000, 20000}, {30000, 10000}, {1, 2}}), copyMark);
        // This text stands for a frame that finished without an exception.
        ASSERT_EQ(run.error, "<nothing thrown>");
        const Orvik::img<unsigned short>& out = run.output;
        ASSERT_EQ(out.numPlanes(), 4);
        EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{59544, 30000}));
        EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{59544, 20000}));
        EXPECT_EQ(planeSamples(out, 2), (std::vector<uint16_t>{33546, 10000}));
        EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{1, 2}));
    }
    EXPECT_TRUE(log.has(" DBG: ", "HighlightDesaturationCpuNode processing 4x1x2, w=(0.299000,0.587000,0.114000) "
                                  "dark,low,mid,high=(0.000000,0.050000,0.850000,0.950000)"));
}

TEST(HighlightDesaturationCpuNode, TooFewPlanesAndUnorderedThresholdsFail) {
    std::unique_ptr<HighlightDesaturationCpuNode> node(makeNode());
    EXPECT_EQ(
        colourtest::runCpuFrame(*node, makeImage(1, 1, {{1}, {2}}), true).error,
        "Processing failed in node ElementID(HighlightDesaturation:h)\n  - number of colors to small (2), must be 3 "
        "at least");
    node->receiveMsg(NodeMessage("setMidThreshold", boost::any(0.9)));
    // Mid 0.9 alone is still below the default high of 0.95; this message is what breaks the
    // order.
    node->receiveMsg(NodeMessage("setHighThreshold", boost::any(0.85)));
    EXPECT_EQ(colourtest::runCpuFrame(*node, makeImage(1, 1, {{1}, {2}, {3}}), true).error,
              "Processing failed in node ElementID(HighlightDesaturation:h)\n  - thresholds (0.000000, "
              "0.050000,0.900000,0.850000) are not monotone");
}

} // namespace
