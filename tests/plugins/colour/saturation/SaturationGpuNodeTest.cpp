/*
 * Checks the saturation node from two sides: its message handling, and its rendered pixels against
 * the CPU kernel. The second test uploads eight pixels as a texture, sends a factor, calls process
 * and reads the out port's texture back. The same samples, held as planes, go through
 * colour::applySaturation to give the values to compare with.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugins/colour/saturation/SaturationGpuNode.h"
#include "plugins/colour/saturation/SaturationKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(SaturationGpuNode, MessagesAndDisable) {
    GlContextSource source;
    SaturationGpuNode node(ElementIdHashedString("Saturation", "g"), &source);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setSaturation", boost::any(1.5))).isDataChanged());
    EXPECT_EQ(node.getSaturation(), 1.5);
    // The int 1 is refused where the double 1.5 was taken: the value's type must match, with no
    // numeric conversion.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setSaturation", boost::any(1))).getResult(), Node::MsgInvalidData);
    EXPECT_EQ(node.receiveMsg(NodeMessage("setSaturationAsPercent", boost::any(50.0))).getResult(), Node::MsgUnknown);
    EXPECT_EQ(node.receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
}

TEST(SaturationGpuNode, AgreesWithTheCpuAndGivesGreyAtOrBelowZero) {
    COLOURTEST_REQUIRE_GL();
    const std::vector<std::vector<uint16_t>> pixels = {
        {1000, 3000, 2000}, {40000, 10000, 20000}, {5, 60000, 700}, {0, 65535, 0},
        {500, 500, 500},    {65535, 0, 32768},     {12345, 54321, 33333}, {60000, 61000, 59000}};
    const int w = static_cast<int>(pixels.size());
    std::vector<uint16_t> interleaved;
    std::vector<std::vector<uint16_t>> planes(3);
    for (const auto& p : pixels)
        for (int c = 0; c < 3; ++c) {
            // Both layouts hold the same samples: interleaved for the texture, one vector per
            // channel for the CPU image.
            interleaved.push_back(p[static_cast<size_t>(c)]);
            planes[static_cast<size_t>(c)].push_back(p[static_cast<size_t>(c)]);
        }
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(w, 1, 3, interleaved);
    SaturationGpuNode node(ElementIdHashedString("Saturation", "g"), colourtest::gpuSource());
    node.inPort().connect(&source.out());

    // Within 1, since the CPU truncates and the texture store rounds. At or below 0 the GPU
    // limits the saturation to 0, which is the grey the CPU gives for 0.
    for (const double factor : {1.0, 0.5, 1.8, 0.0, -1.0}) {
        SCOPED_TRACE(factor);
        node.receiveMsg(NodeMessage("setSaturation", boost::any(factor)));
        node.process(nullptr, nullptr);
        // A new texture id shows that the node rendered, even at factor 1.0, instead of handing on
        // its input.
        ASSERT_NE(node.outPort().getTexture().getId(), source.out().getTexture().getId());
        const std::vector<uint16_t> gpu = colourtest::readBack(node.outPort().getTexture());
        const Orvik::img<unsigned short> in = colourtest::makeImage(1, w, planes);
        Orvik::img<unsigned short> cpu = colourtest::makeImage(1, w, planes);
        // The kernel mirrors samples about the lightness for negative factors, so -1.0 is raised
        // to 0.0 here to match the GPU's limit.
        colour::applySaturation(in, cpu, factor < 0.0 ? 0.0 : factor);
        int worst = 0;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(cpu[c](0, x) - gpu[static_cast<size_t>(x * 3 + c)]));
        EXPECT_LE(worst, 1);
    }
}

} // namespace
