/*
 * Checks the offset node that runs on the GPU, first its message handling without drawing
 * anything, then its samples against those of the CPU node for the same messages, with no
 * difference allowed.
 */
#include <gtest/gtest.h>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/coloroffset/ColorOffsetCpuNode.h"
#include "plugins/colour/coloroffset/ColorOffsetGpuNode.h"

namespace {

TEST(ColorOffsetGpuNode, ModelMessagesThenTheBase) {
    GlContextSource source;
    ColorOffsetGpuNode node(ElementIdHashedString("ColorOffset", "g"), &source);
    node.outPort().setDirty(false);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setRedColorOffset", boost::any(-3))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_EQ(node.getRedOffset(), -3);
    EXPECT_EQ(node.receiveMsg(NodeMessage("setColorOffset", boost::any(1.5))).getResult(), Node::MsgInvalidData);
    EXPECT_EQ(node.receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
}

// Offsets are whole sample steps, so the GPU gives the CPU's samples exactly and keeps the alpha.
TEST(ColorOffsetGpuNode, AgreesWithTheCpuExactlyAndKeepsAlpha) {
    COLOURTEST_REQUIRE_GL();
    colourtest::CaptureOutput& log = colourtest::capture();
    const colourtest::Pixels pixels = colourtest::makePixels(
        {{50, 1000, 65500, 7}, {0, 65535, 32768, 60000}, {100, 100, 100, 0}, {65535, 1, 2, 65535}});
    colourtest::TextureSource source(colourtest::gpuSource());
    ColorOffsetGpuNode gpu(ElementIdHashedString("ColorOffset", "g"), colourtest::gpuSource());
    ColorOffsetCpuNode cpu(ElementIdHashedString("ColorOffset", "c"), colourtest::engineAlignment(),
                           colourtest::heap());
    // Both nodes are kept across the rounds, so each round must set all three offsets again. The
    // blue message comes second because setColorOffset would overwrite it: for 40000, red and
    // green move up by 40000 and blue down by 20000, which clamps at both ends.
    for (const int offset : {0, -100, 100, 40000}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(colourtest::gpuCpuDifference(gpu, cpu, source, pixels,
                                               {NodeMessage("setColorOffset", boost::any(offset)),
                                                NodeMessage("setBlueColorOffset", boost::any(-offset / 2))},
                                               4),
                  0);
    }
    // Unlike the CPU node, this one logs its processing for zero offsets too; the line comes from
    // the first round, one row of four pixels.
    EXPECT_TRUE(log.has(" DBG: ", "ColorOffsetGpuNode processing 1x4, offsets: r 0, g 0, b 0"));
}

} // namespace
