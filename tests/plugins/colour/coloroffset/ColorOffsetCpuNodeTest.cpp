/*
 * Checks the CPU node that adds one whole-number offset to each colour plane and clamps the sum to
 * 0..65535. Frames run both into a new image and in place, chosen by the copy mark, and planes
 * past the third must keep their samples. With offsets of zero the node skips the arithmetic and
 * at most copies.
 */
#include <gtest/gtest.h>

#include <climits>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/coloroffset/ColorOffsetCpuNode.h"

namespace {

using colourtest::makeImage;
using colourtest::planeSamples;

// The caller owns the returned node; the tests hold it in a unique_ptr.
ColorOffsetCpuNode* makeNode() {
    return new ColorOffsetCpuNode(ElementIdHashedString("ColorOffsetRGB", "o"), colourtest::engineAlignment(),
                                  colourtest::heap());
}

TEST(ColorOffsetCpuNode, ModelMessagesThenTheBase) {
    std::unique_ptr<ColorOffsetCpuNode> node(makeNode());
    // Cleared first, so that the dirty flag checked below can come only from the offset message.
    node->outPort().setDirty(false);
    EXPECT_TRUE(node->receiveMsg(NodeMessage("setColorOffset", boost::any(5))).isDataChanged());
    EXPECT_TRUE(node->outPort().isDirty());
    EXPECT_EQ(node->receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(5))).getResult(), Node::MsgUnknown);
    EXPECT_EQ(node->receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node->isDisabled());
}

TEST(ColorOffsetCpuNode, ShiftsAndClampsColourPlanes) {
    colourtest::CaptureOutput& log = colourtest::capture();
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        std::unique_ptr<ColorOffsetCpuNode> node(makeNode());
        node->receiveMsg(NodeMessage("setRedColorOffset", boost::any(-100)));
        node->receiveMsg(NodeMessage("setGreenColorOffset", boost::any(100)));
        // Far outside the sample range: the sum must still be defined.
        node->receiveMsg(NodeMessage("setBlueColorOffset", boost::any(INT_MAX)));
        const colourtest::CpuFrame run =
            colourtest::runCpuFrame(*node, makeImage(1, 2, {{50, 1000}, {65500, 0}, {0, 65535}, {3, 4}}), copyMark);
        ASSERT_EQ(run.error, "<nothing thrown>");
        const Orvik::img<unsigned short>& out = run.output;
        ASSERT_EQ(out.numPlanes(), 4);
        // Red: 50 - 100 is below 0 and gives 0, 1000 - 100 gives 900. Green: 65500 + 100 = 65600
        // is limited to 65535. Blue: 65535 + INT_MAX does not fit in 32 bits, yet must still end
        // at 65535.
        EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{0, 900}));
        EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{65535, 100}));
        EXPECT_EQ(planeSamples(out, 2), (std::vector<uint16_t>{65535, 65535}));
        EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{3, 4}));
    }
    EXPECT_TRUE(log.has(" DBG: ", "ColorOffsetCpuNode processing 4x1x2, offsets: r -100, g 100, b 2147483647"));

    std::unique_ptr<ColorOffsetCpuNode> node(makeNode());
    // The opposite extreme, on an image with a single plane: even 65535 plus INT_MIN stays far
    // below 0, so both samples become 0.
    node->receiveMsg(NodeMessage("setColorOffset", boost::any(INT_MIN)));
    EXPECT_EQ(planeSamples(colourtest::runCpuFrame(*node, makeImage(1, 2, {{65535, 1}}), true).output, 0),
              (std::vector<uint16_t>{0, 0}));
}

TEST(ColorOffsetCpuNode, ZeroOffsetsCopyOrTouchNothing) {
    // The last check of this test needs a capture without the lines of the test before, which does
    // log its processing.
    colourtest::CaptureOutput& log = colourtest::capture();
    std::unique_ptr<ColorOffsetCpuNode> node(makeNode());
    const colourtest::CpuFrame run =
        colourtest::runCpuFrame(*node, makeImage(1, 2, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}), true);
    ASSERT_EQ(run.error, "<nothing thrown>");
    const Orvik::img<unsigned short>& copied = run.output;
    EXPECT_NE(copied[0].data(), run.input[0].data());
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(planeSamples(copied, p), planeSamples(run.input, p));
    const colourtest::CpuFrame inPlace = colourtest::runCpuFrame(*node, makeImage(1, 2, {{1, 2}}), false);
    const Orvik::img<unsigned short>& same = inPlace.output;
    // Equal data pointers show that the input's own buffer was passed on, where the copy mark
    // above forced a separate one.
    EXPECT_EQ(same[0].data(), inPlace.input[0].data());
    EXPECT_EQ(planeSamples(same, 0), (std::vector<uint16_t>{1, 2}));
    EXPECT_FALSE(log.has(" DBG: ", "ColorOffsetCpuNode processing"));
}

} // namespace
