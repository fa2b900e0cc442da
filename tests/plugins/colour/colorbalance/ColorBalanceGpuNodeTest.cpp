/*
 * Checks the GPU colour balance node, first through its messages alone, then by rendering. The
 * message test needs no GL context to be required, while the rendering test does. There, one GPU
 * and one CPU node receive the same gains and offset, process the same six pixels, and their
 * results are compared. Both nodes live through the whole loop, so every round sends all four
 * settings again.
 */
#include <gtest/gtest.h>

#include "plugins/colour/colorbalance/ColorBalanceCpuNode.h"
#include "plugins/colour/colorbalance/ColorBalanceGpuNode.h"
#include "plugins/colour/colorbalance/ColourNodeRun.h"

namespace {

TEST(ColorBalanceGpuNode, ModelMessagesThenTheBase) {
    GlContextSource source;
    ColorBalanceGpuNode node(ElementIdHashedString("ColorBalance", "g"), &source);
    // Cleared first, so the dirty flag checked below can only come from the blue gain message.
    node.outPort().setDirty(false);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setColorBalanceBlue", boost::any(1.5))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_EQ(node.getBlueGain(), 1.5);
    // The any holds an int, and a gain is accepted only as a double, so 1 is refused where 1.0
    // would be taken.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setColorBalanceRed", boost::any(1))).getResult(), Node::MsgInvalidData);
    // The GPU node has no threads.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setNumCpuThreads", boost::any(4))).getResult(), Node::MsgUnknown);
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_TRUE(node.isDisabled());
}

// The texture store rounds the float result to the nearest step where the CPU adds 0.5 and
// truncates in double: the two agree within one sample step. Alpha is written as 1.
TEST(ColorBalanceGpuNode, AgreesWithTheCpuWithinOneAndWritesAlphaOne) {
    COLOURTEST_REQUIRE_GL();
    // Five of the six alpha samples differ from 65535, so alpha passed through unchanged would be
    // noticed below.
    const colourtest::Pixels pixels = colourtest::makePixels({{300, 50, 100, 7},
                                                              {0, 65535, 32768, 65535},
                                                              {1000, 3000, 2000, 0},
                                                              {65535, 65535, 65535, 12},
                                                              {100, 101, 99, 5},
                                                              {12345, 54321, 33333, 1}});
    colourtest::TextureSource source(colourtest::gpuSource());
    ColorBalanceGpuNode gpu(ElementIdHashedString("ColorBalance", "g"), colourtest::gpuSource());
    ColorBalanceCpuNode cpu(ElementIdHashedString("ColorBalance", "c"), colourtest::engineAlignment(),
                            colourtest::heap());
    struct Setting {
        double red, green, blue;
        int offset;
    };
    // With unit gains the node must still render, because renderOnGpu expects a new texture. With
    // gain 2 and offset 100, red 300 becomes (300 - 100) * 2 + 100 = 500.
    for (const Setting& s : {Setting{1.0, 1.0, 1.0, 0}, Setting{2.0, 0.5, 1.25, 100}, Setting{0.3, 4.0, 1.7, 256}}) {
        SCOPED_TRACE(s.red);
        std::vector<uint16_t> rendered;
        EXPECT_LE(colourtest::gpuCpuDifference(gpu, cpu, source, pixels,
                                               {NodeMessage("setColorBalanceRed", boost::any(s.red)),
                                                NodeMessage("setColorBalanceGreen", boost::any(s.green)),
                                                NodeMessage("setColorBalanceBlue", boost::any(s.blue)),
                                                NodeMessage("setImageDataOffsetValue", boost::any(s.offset))},
                                               3, &rendered),
                  1);
        // Samples are interleaved four to a pixel, so the alpha of column 2 is at index 11.
        for (int x = 0; x < pixels.width; ++x)
            EXPECT_EQ(rendered.at(static_cast<size_t>(x * 4 + 3)), 65535) << x;
    }
}

} // namespace
