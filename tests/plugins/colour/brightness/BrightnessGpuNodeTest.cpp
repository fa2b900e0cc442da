/*
 * Checks the GPU brightness node: message handling without GL, then frames compared with the CPU
 * kernel. The frame test uploads three interleaved channels, runs the node on the texture and
 * reads the result back, while the same samples, split into planes, go through the CPU kernel. The
 * two results may differ by at most one code value. A neutral factor is a case of its own, in
 * which the input texture is handed on.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugins/colour/brightness/BrightnessCpuNode.h"
#include "plugins/colour/brightness/BrightnessGpuNode.h"
#include "plugins/colour/brightness/BrightnessKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(BrightnessGpuNode, MessagesAsOnTheCpu) {
    colourtest::CaptureOutput& log = colourtest::capture();
    GlContextSource source;
    BrightnessGpuNode node(ElementIdHashedString("Brightness", "g"), &source);
    EXPECT_EQ(node.getBrightness(), 1.0);
    node.outPort().setDirty(false);
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("setBrightness", boost::any(0.5)));
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Brightness:g)::BrightnessGpuNode set new brightness 0.500000"));
    // The value is already stored, so the message is handled without reporting a change.
    EXPECT_FALSE(node.receiveMsg(NodeMessage("setBrightness", boost::any(0.5))).isDataChanged());
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(64))).isDataChanged());
    EXPECT_EQ(node.getImageDataOffset(), 64);
    // The offset must be an int; the double 64.0 is refused although its value equals the stored
    // one.
    reply = node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(64.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(node.getImageDataOffset(), 64);
    EXPECT_EQ(node.receiveMsg(NodeMessage("setGain", boost::any(1.0))).getResult(), Node::MsgUnknown);
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_TRUE(node.isDisabled());
}

// Samples spread over the range, in three interleaved channels.
std::vector<uint16_t> spread(int pixels) {
    std::vector<uint16_t> v(static_cast<size_t>(pixels * 3));
    // The step is odd modulo 65536, so values do not repeat over a run of this length, apart from
    // the three set by hand below.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<uint16_t>((i * 7919u * 13u) % 65536u);
    // The first pixel is fixed to the cases that matter: the two ends of the range and 256, the
    // offset used later, which no factor may move.
    v[0] = 0;
    v[1] = 65535;
    v[2] = 256;
    return v;
}

TEST(BrightnessGpuNode, AgreesWithTheCpuWithinOneAndSkipsTheNeutralFactor) {
    COLOURTEST_REQUIRE_GL();
    const int w = 16, h = 4;
    const std::vector<uint16_t> input = spread(w * h);
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(w, h, 3, input);

    BrightnessGpuNode node(ElementIdHashedString("Brightness", "g"), colourtest::gpuSource());
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    // At the starting brightness 1.0 there is nothing to compute, so the output is the input
    // texture itself, recognised by its id.
    EXPECT_EQ(node.outPort().getTexture().getId(), source.out().getTexture().getId());

    for (const double brightness : {2.0, 0.75}) {
        SCOPED_TRACE(brightness);
        node.receiveMsg(NodeMessage("setBrightness", boost::any(brightness)));
        node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(256)));
        node.process(nullptr, nullptr);
        // With any other factor the node must write to a texture of its own; otherwise the second
        // pass would read samples that were already scaled.
        ASSERT_NE(node.outPort().getTexture().getId(), source.out().getTexture().getId());
        const std::vector<uint16_t> gpu = colourtest::readBack(node.outPort().getTexture());

        // The texture data is interleaved and the CPU image is planar: sample i belongs to channel
        // i % 3.
        std::vector<std::vector<uint16_t>> planes(3);
        for (size_t i = 0; i < input.size(); ++i)
            planes[i % 3].push_back(input[i]);
        const Orvik::img<unsigned short> in = colourtest::makeImage(h, w, planes);
        Orvik::img<unsigned short> cpu = colourtest::makeImage(h, w, planes);
        colour::applyBrightness(in, cpu, 3, brightness, 256);
        int worst = 0;
        for (size_t i = 0; i < input.size(); ++i) {
            // i / 3 is the pixel, which the width splits into row and column: i = 50 is channel 2
            // of pixel 16, so row 1, column 0 at width 16.
            const int expected = cpu[static_cast<int>(i % 3)](static_cast<int>(i / 3 / w), static_cast<int>(i / 3 % w));
            worst = std::max(worst, std::abs(expected - gpu[i]));
        }
        EXPECT_LE(worst, 1);
        // No message here sets "frame", so the value has to arrive with the source's texture and
        // be passed on by the node.
        EXPECT_EQ(boost::any_cast<int>(node.outPort().getMetaData().getMetaDatum("frame")->getValue()), 7);
    }
}

} // namespace
