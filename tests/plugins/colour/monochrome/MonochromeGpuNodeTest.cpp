/*
 * Tests the GPU monochrome node, from its messages to its agreement with the CPU node and its
 * refusal of weights that sum to zero. For the comparison both nodes get the same messages and
 * pixels, and their colour samples may differ by one step. Alpha is outside that comparison and
 * has its own check.
 */
#include <gtest/gtest.h>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/monochrome/MonochromeCpuNode.h"
#include "plugins/colour/monochrome/MonochromeGpuNode.h"

namespace {

TEST(MonochromeGpuNode, MessagesAndDisable) {
    colourtest::CaptureOutput& log = colourtest::capture();
    GlContextSource source;
    MonochromeGpuNode node(ElementIdHashedString("Monochrome", "g"), &source);
    node.outPort().setDirty(false);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setMonochromeWeightBlue", boost::any(0.25))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_TRUE(log.has(" DBG: ", "MonochromeGpuNode set new blue weight 0.250000"));
    // The blue weight is a double, so the int 1 is refused.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setMonochromeWeightBlue", boost::any(1))).getResult(),
              Node::MsgInvalidData);
    EXPECT_EQ(node.receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
}

// Within one sample step: the texture store rounds the float sum, the CPU truncates v + 0.5.
TEST(MonochromeGpuNode, AgreesWithTheCpuWithinOneAndWritesAlphaOne) {
    COLOURTEST_REQUIRE_GL();
    // The samples reach both ends of the range, and the fourth one is 9 so that a copied alpha
    // would be noticed.
    const colourtest::Pixels pixels = colourtest::makePixels(
        {{1000, 2000, 3000, 9}, {0, 65535, 65535, 9}, {65535, 65535, 65535, 9}, {40000, 123, 7777, 9}, {1, 2, 3, 9}});
    colourtest::TextureSource source(colourtest::gpuSource());
    MonochromeGpuNode gpu(ElementIdHashedString("Monochrome", "g"), colourtest::gpuSource());
    MonochromeCpuNode cpu(ElementIdHashedString("Monochrome", "c"), colourtest::engineAlignment(), colourtest::heap());
    struct Setting {
        double red, green, blue;
        bool normalize;
    };
    // The second setting adds the samples up, so two or three full-scale samples go beyond the
    // range and must be limited. The third sums to 2 and is normalised to 1, -0.25, 0.25, which
    // turns (1000, 2000, 3000) into 1250.
    for (const Setting& s : {Setting{0.2126, 0.7152, 0.0722, true}, Setting{1.0, 1.0, 1.0, false},
                             Setting{2.0, -0.5, 0.5, true}}) {
        SCOPED_TRACE(s.red);
        std::vector<uint16_t> rendered;
        // All four messages go out for each setting because the nodes keep their state: the third
        // setting must turn normalisation back on after the second switched it off.
        EXPECT_LE(colourtest::gpuCpuDifference(gpu, cpu, source, pixels,
                                               {NodeMessage("setMonochromeWeightRed", boost::any(s.red)),
                                                NodeMessage("setMonochromeWeightGreen", boost::any(s.green)),
                                                NodeMessage("setMonochromeWeightBlue", boost::any(s.blue)),
                                                NodeMessage("setNormalizeCoeffSum", boost::any(s.normalize))},
                                               3, &rendered),
                  1);
        // Alpha is full scale whatever the input held.
        EXPECT_EQ(rendered.at(3), 65535);
    }
}

// The GPU refuses a zero weight sum as the CPU does, instead of rendering NaN.
TEST(MonochromeGpuNode, ZeroWeightSumFailsTheFrame) {
    COLOURTEST_REQUIRE_GL();
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(1, 1, 3, {1, 2, 3});
    MonochromeGpuNode node(ElementIdHashedString("Monochrome", "g"), colourtest::gpuSource());
    node.inPort().connect(&source.out());
    // Normalisation is on unless a message turns it off, so three zero weights are enough to fail
    // the frame.
    node.receiveMsg(NodeMessage("setMonochromeWeightRed", boost::any(0.0)));
    node.receiveMsg(NodeMessage("setMonochromeWeightGreen", boost::any(0.0)));
    node.receiveMsg(NodeMessage("setMonochromeWeightBlue", boost::any(0.0)));
    // Here too the GPU node puts a full stop after the element ID, unlike the CPU node.
    EXPECT_EQ(colourtest::thrownText([&] { node.process(nullptr, nullptr); }),
              "Processing failed in node ElementID(Monochrome:g).\n  - monochrome weights (0.000000, 0.000000, 0.000000) "
              "sum to zero and cannot be normalized");
}

} // namespace
