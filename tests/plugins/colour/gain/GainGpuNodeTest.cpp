/*
 * Checks the GPU gain node at two levels: how messages change its state, and what it renders. The
 * first test sends messages and never processes a frame. The second feeds the same samples to the
 * node as a texture and to the CPU kernel as planes, then compares them sample by sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "plugins/colour/gain/GainGpuNode.h"
#include "plugins/colour/gain/GainKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(GainGpuNode, ModelMessagesFirstThenTheBase) {
    GlContextSource source;
    GainGpuNode node(ElementIdHashedString("Gain", "t"), &source);
    EXPECT_EQ(node.getGain(), 1.0);
    node.outPort().setDirty(false);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setGain", boost::any(2.0))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    // The offset is held as an int and boost::any matches exact types, so the double 1.0 is
    // refused, not converted.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(1.0))).getResult(),
              Node::MsgInvalidData);
    EXPECT_EQ(node.receiveMsg(NodeMessage("setGamma", boost::any(1.0))).getResult(), Node::MsgUnknown);
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_TRUE(node.isDisabled());
}

TEST(GainGpuNode, AlwaysRendersAndAgreesWithTheCpuWithinOne) {
    COLOURTEST_REQUIRE_GL();
    colourtest::CaptureOutput& log = colourtest::capture();
    const int w = 6, h = 2;
    std::vector<uint16_t> interleaved;
    std::vector<std::vector<uint16_t>> planes(3);
    for (int i = 0; i < w * h * 3; ++i) {
        const uint16_t v = static_cast<uint16_t>((i * 5471u * 7u) % 65536u);
        interleaved.push_back(v);
        planes[static_cast<size_t>(i % 3)].push_back(v);
    }
    // 12 pixels of 3 samples are kept twice, interleaved for the texture and split by plane for
    // the kernel; both must stay in step.
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(w, h, 3, interleaved);
    GainGpuNode node(ElementIdHashedString("Gain", "t"), colourtest::gpuSource());
    node.inPort().connect(&source.out());
    node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(256)));
    for (const double gain : {0.0, -1.0, 0.5, 1.0}) {
        SCOPED_TRACE(gain);
        node.receiveMsg(NodeMessage("setGain", boost::any(gain)));
        node.process(nullptr, nullptr);
        // Gain 0.0 is a factor of 1, yet the node must still render into a texture of its own
        // rather than pass the input on.
        ASSERT_NE(node.outPort().getTexture().getId(), source.out().getTexture().getId());
        const std::vector<uint16_t> gpu = colourtest::readBack(node.outPort().getTexture());
        const Orvik::img<unsigned short> in = colourtest::makeImage(h, w, planes);
        Orvik::img<unsigned short> cpu = colourtest::makeImage(h, w, planes);
        // The node takes the gain as an exponent of two while the kernel takes the factor: gain
        // -1.0 becomes 0.5.
        colour::applyGain(in, cpu, 3, std::pow(2.0, gain), 256);
        int worst = 0;
        for (size_t i = 0; i < interleaved.size(); ++i) {
            // Sample i maps to plane i % 3 and pixel i / 3. For i = 20 that is plane 2, pixel 6,
            // so row 1, column 0.
            const int expected = cpu[static_cast<int>(i % 3)](static_cast<int>(i / 3 / w), static_cast<int>(i / 3 % w));
            worst = std::max(worst, std::abs(expected - gpu[i]));
        }
        EXPECT_LE(worst, 1);
    }
    // The size is logged as rows by columns, and gain 1.0 is the last one in the loop.
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Gain:t)::GainGpuNode processing 2x6, gain 1.000000"));
}

} // namespace
