/*
 * Tests the GPU highlight desaturation node, first its messages, then its pixels, then its failure
 * on unordered thresholds. The expected pixels come from the CPU kernel, called with adjusted
 * thresholds, because the shader normalises luma differently. Only the rendering tests ask for a
 * GL context.
 */
#include <gtest/gtest.h>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationGpuNode.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationKernel.h"

namespace {

TEST(HighlightDesaturationGpuNode, ModelMessagesThenTheBase) {
    GlContextSource source;
    HighlightDesaturationGpuNode node(ElementIdHashedString("HighlightDesaturation", "g"), &source);
    node.outPort().setDirty(false);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setHighThreshold", boost::any(0.9))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_EQ(node.getHighThreshold(), 0.9);
    // A string is refused even when its text is a number.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setDarkThreshold", boost::any(std::string("0")))).getResult(),
              Node::MsgInvalidData);
    EXPECT_EQ(node.receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
}

// The shader measures luma on full scale 65535 where the CPU divides by 65536: in the ramps the
// GPU's factor is the CPU's for thresholds scaled by 65535 / 65536, a difference of up to about ten
// sample steps near the top of the range. With that scale the two agree within one step (float
// mixing, rounding texture store); outside the ramps the scale does not matter.
TEST(HighlightDesaturationGpuNode, AgreesWithTheCpuOnItsLumaScaleWithinOne) {
    COLOURTEST_REQUIRE_GL();
    // The colours cover each part of the curve: black, the lower ramp (2000, 1000, 500), the kept
    // band (30000, 20000, 10000), the upper ramp (60000, 60000, 30000) and full grey (65535,
    // 65535, 40000). The fourth sample is 5 throughout.
    const colourtest::Pixels pixels = colourtest::makePixels({{60000, 60000, 30000, 5},
                                                              {0, 0, 0, 5},
                                                              {30000, 20000, 10000, 5},
                                                              {65535, 65535, 40000, 5},
                                                              {2000, 1000, 500, 5},
                                                              {62000, 58000, 50000, 5},
                                                              {65535, 0, 65535, 5}});
    colourtest::TextureSource source(colourtest::gpuSource());
    HighlightDesaturationGpuNode gpu(ElementIdHashedString("HighlightDesaturation", "g"), colourtest::gpuSource());
    const std::vector<uint16_t> rendered = colourtest::renderOnGpu(gpu, source, pixels);
    // Alpha is written as full scale, not copied from the input's 5, which is why only the three
    // colour samples can be compared with the kernel's output.
    EXPECT_EQ(rendered.at(3), 65535);

    const double k = 65535.0 / 65536.0;
    // Y / 65536 against t * k gives the same ramp position as Y / 65535 against t, since k cancels
    // out. The weights need no scaling. For mid, 0.85 * k is about 0.849987.
    const colour::DesaturationSettings gpuScale = {0.0, 0.05 * k, 0.85 * k, 0.95 * k, 0.299, 0.587, 0.114};
    const Orvik::img<unsigned short> in = colourtest::makeImage(1, pixels.width, pixels.byPlane);
    Orvik::img<unsigned short> expected = colourtest::makeImage(1, pixels.width, pixels.byPlane);
    colour::applyHighlightDesaturation(in, expected, gpuScale);
    // The rendered pixels have four samples, of which the first three are compared.
    EXPECT_LE(colourtest::worstDifference(rendered, expected, 4, 3), 1);
}

TEST(HighlightDesaturationGpuNode, UnorderedThresholdsFailTheFrame) {
    COLOURTEST_REQUIRE_GL();
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(1, 1, 3, {1, 2, 3});
    HighlightDesaturationGpuNode node(ElementIdHashedString("HighlightDesaturation", "g"), colourtest::gpuSource());
    node.inPort().connect(&source.out());
    node.receiveMsg(NodeMessage("setMidThreshold", boost::any(0.9)));
    node.receiveMsg(NodeMessage("setHighThreshold", boost::any(0.85)));
    // The exception leaves process itself. Its first line ends in a full stop after the element
    // ID, which the CPU node's text does not have, so the two cannot share one expected string.
    EXPECT_EQ(colourtest::thrownText([&] { node.process(nullptr, nullptr); }),
              "Processing failed in node ElementID(HighlightDesaturation:g).\n  - thresholds (0.000000, "
              "0.050000,0.900000,0.850000) are not monotone");
}

} // namespace
