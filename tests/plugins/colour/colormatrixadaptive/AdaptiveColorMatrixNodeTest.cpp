/*
 * Checks the matrix nodes that blend by saturation: near-grey pixels take the colour matrix,
 * strongly coloured ones keep their own samples, and two thresholds mark the range between. One
 * type takes its thresholds straight from messages, the GainOffs type derives them from gain and
 * offs. The CPU samples are compared with literals and then serve as the reference for the GPU
 * nodes, which get the same message list before processing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/colormatrix/ColorMatrixKernel.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixCpuNode.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixGpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

TEST(AdaptiveColorMatrixNodeBase, MessagesAndDefaults) {
    AdaptiveColorMatrixCpuNode node(ElementIdHashedString("ColorMatrixAdaptive", "a"), colourtest::engineAlignment(),
                                    colourtest::heap());
    EXPECT_EQ(node.getSaturationLowThreshold(), 0.5);
    EXPECT_EQ(node.getSaturationHighThreshold(), 0.75);
    EXPECT_EQ(node.getNegativeValueGain(), 1.0);
    EXPECT_EQ(node.getThreadSettings().getModelName(), "default");
    // The last field tells whether the data counts as changed: sending 0.25 a second time is
    // handled but changes nothing. The value's type matters as well as its size, so the int 1 is
    // refused for a gain that holds the double 1.0.
    const std::vector<colourtest::MessageCase> cases = {
        {"setSaturationLowThreshold", boost::any(0.25), Node::MsgHandled, true},
        {"setSaturationLowThreshold", boost::any(0.25), Node::MsgHandled, false},
        {"setSaturationHighThreshold", boost::any(0.5), Node::MsgHandled, true},
        {"setNegativeValueGain", boost::any(1), Node::MsgInvalidData, false},
        {"set11", boost::any(2.0), Node::MsgHandled, true},
        {"setImageDataOffsetValue", boost::any(16), Node::MsgHandled, true},
        {"setThreadingGroupId", boost::any(std::string("colour")), Node::MsgHandled, true},
        {"setGain", boost::any(1.0), Node::MsgUnknown, false},
    };
    colourtest::expectReplies(node, cases);
    EXPECT_EQ(node.getSaturationLowThreshold(), 0.25);
    EXPECT_EQ(node.getSaturationHighThreshold(), 0.5);
    EXPECT_EQ(node.coefficient(1, 1), 2.0);
    EXPECT_EQ(node.getImageDataOffset(), 16);
}

TEST(AdaptiveColorMatrixGainOffsNodeBase, ThresholdsFollowGainAndOffs) {
    AdaptiveColorMatrixGainOffsCpuNode node(ElementIdHashedString("ColorMatrixAdaptiveGainOffs", "o"),
                                            colourtest::engineAlignment(), colourtest::heap());
    // These literals are 512 and 512 + 4095 = 4607, each times 1.526624237246948e-5 / 2, the form
    // the checks below spell out for offs 1024.
    EXPECT_DOUBLE_EQ(node.getLowThreshold(), 0.0039081580473521865);
    EXPECT_DOUBLE_EQ(node.getHighThreshold(), 0.035165789304983444);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setOffs", boost::any(1024.0))).isDataChanged());
    EXPECT_DOUBLE_EQ(node.getLowThreshold(), 1024 * 1.526624237246948e-5 / 2);
    node.receiveMsg(NodeMessage("setGain", boost::any(0.0)));
    // A gain of 0 puts the low threshold at exactly 1.0 while the high one still follows offs,
    // 5119 * 1.526624237246948e-5 / 2 or about 0.039. Low then lies above high, and process()
    // further down runs in that state.
    EXPECT_EQ(node.getLowThreshold(), 1.0);
    EXPECT_DOUBLE_EQ(node.getHighThreshold(), (1024 + 4095) * 1.526624237246948e-5 / 2);
    // No thread messages on this type: they reach the base, which does not know them.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setNumCpuThreads", boost::any(2))).getResult(), Node::MsgUnknown);
    // The message stores any int, here 2; the refusal comes later as the exception from process().
    // A double is turned away at once and leaves the stored number alone.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setAlgorithm", boost::any(2))).getResult(), Node::MsgHandled);
    EXPECT_EQ(node.getAlgorithm(), 2);
    EXPECT_EQ(node.receiveMsg(NodeMessage("setAlgorithm", boost::any(1.0))).getResult(), Node::MsgInvalidData);

    const Orvik::img<unsigned short> image = colourtest::makeImage(1, 1, {{1}, {2}, {3}});
    colourtest::ImageSource source(image);
    node.inPort().connect(&source.out());
    EXPECT_EQ(colourtest::thrownText([&] { node.process(nullptr, nullptr); }),
              "Processing failed in node ElementID(ColorMatrixAdaptiveGainOffs:o)\n  - invalid algorithm 2");
    node.receiveMsg(NodeMessage("setAlgorithm", boost::any(0)));
    node.receiveMsg(NodeMessage("set00", boost::any(2.0)));
    node.process(nullptr, nullptr);
    EXPECT_EQ(planeSamples(node.outPort().getImage(), 0), (std::vector<uint16_t>{2}));
}

// The thresholds stay at 0.5 and 0.75. By the scale in ColorMatrixSimdTest, (65535, 0, 0) has the
// saturation 2 * 65535^2 * 1.1641887462193043e-10 = 1, so it passes unchanged. The greys have 0,
// so the 0.5 diagonal turns 4000 into 2000 and 1000 into 500.
TEST(AdaptiveColorMatrixCpuNode, SaturatedColoursPassGreysGetTheMatrix) {
    colourtest::CaptureOutput& log = colourtest::capture();
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        AdaptiveColorMatrixCpuNode node(ElementIdHashedString("ColorMatrixAdaptive", "a"),
                                        colourtest::engineAlignment(), colourtest::heap());
        node.receiveMsg(NodeMessage("set00", boost::any(0.5)));
        node.receiveMsg(NodeMessage("set11", boost::any(0.5)));
        node.receiveMsg(NodeMessage("set22", boost::any(0.5)));
        node.receiveMsg(NodeMessage("setNumCpuThreads", boost::any(2)));
        const Orvik::img<unsigned short> image =
            colourtest::makeImage(3, 1, {{65535, 4000, 1000}, {0, 4000, 1000}, {0, 4000, 1000}, {5, 6, 7}});
        colourtest::ImageSource source(image);
        node.inPort().connect(&source.out());
        node.inPort().setCopyMark(copyMark);
        node.process(nullptr, nullptr);
        const Orvik::img<unsigned short>& out = node.outPort().getImage();
        EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{65535, 2000, 500}));
        EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{0, 2000, 500}));
        EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{5, 6, 7}));
    }
    EXPECT_TRUE(log.has(" DBG: ", "AdaptiveColorMatrixCpuNode processing 4x3x1"));
    EXPECT_TRUE(log.has(" DBG: ", "Processing copyOnWrite"));
}

// CPU (double) and GPU (float, the driver's rounding) within one code value, for both types: the
// GPU node against the CPU node of its type with the same messages.
const std::vector<std::vector<uint16_t>> kPixels = {
    {1000, 1000, 1000},  {65535, 0, 0},    {30000, 20000, 20000}, {8000, 9000, 7000},
    {20000, 2000, 500},  {500, 700, 900},  {40000, 41000, 39000}, {12000, 4000, 4000},
    {300, 300, 2300},    {0, 0, 0},        {60000, 50000, 40000}, {6000, 5000, 6500}};

std::vector<NodeMessage> matrixMessages() {
    // Each group of three sums to 1 (1.3 - 0.2 - 0.1), and the order must match kSetCoefficient
    // index by index. With the offset 256 below, the samples of 0 in kPixels lie under the offset,
    // so negative differences are compared too.
    const double m[9] = {1.3, -0.2, -0.1, -0.1, 1.2, -0.1, -0.05, -0.15, 1.2};
    std::vector<NodeMessage> list;
    for (int i = 0; i < 9; ++i)
        list.emplace_back(ColorMatrixMessages::kSetCoefficient[i], boost::any(m[i]));
    list.emplace_back("setImageDataOffsetValue", boost::any(256));
    return list;
}

TEST(AdaptiveColorMatrixGpuNode, AgreesWithTheCpuAndLogsItsSource) {
    COLOURTEST_REQUIRE_GL();
    colourtest::CaptureOutput& log = colourtest::capture();
    std::vector<NodeMessage> messages = matrixMessages();
    // These thresholds put pixels of kPixels in all three ranges: (8000, 9000, 7000) at about
    // 0.0007 gets the matrix, (30000, 20000, 20000) at about 0.023 is blended, (65535, 0, 0) at 1
    // keeps its colour. The defaults would leave none in the blended range.
    messages.emplace_back("setSaturationLowThreshold", boost::any(0.002));
    messages.emplace_back("setSaturationHighThreshold", boost::any(0.1));
    colourtest::TextureSource source(colourtest::gpuSource());
    AdaptiveColorMatrixGpuNode gpu(ElementIdHashedString("ColorMatrixAdaptive", "g"), colourtest::gpuSource());
    AdaptiveColorMatrixCpuNode cpu(ElementIdHashedString("ColorMatrixAdaptive", "c"), colourtest::engineAlignment(),
                                   colourtest::heap());
    testing::internal::CaptureStdout();
    const int worst = colourtest::gpuCpuDifference(gpu, cpu, source, colourtest::makePixels(kPixels), messages, 3);
    // Standard output carries log lines at most (each begins with its time stamp), not the source.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_LE(worst, 1);
    EXPECT_EQ(printed.find("\n=== SHADER ===\n"), std::string::npos);
    EXPECT_EQ(printed.find("\nuniform sampler2DRect"), std::string::npos);
    // The two searches above need a newline before the text and would miss a source printed at the
    // very start; rfind with position 0 looks at that one place.
    EXPECT_EQ(printed.rfind("uniform", 0), std::string::npos);
    EXPECT_TRUE(log.has(" DBG: ", "=== SHADER ==="));
    // GLSL mix() returns its first argument at weight 0 and its second at 1, so alpha is the share
    // of the pixel's own colour, as in the CPU rows.
    EXPECT_TRUE(log.has(" DBG: ", "vec3 mixed = mix(vColor, vOrig, alpha(saturation(vOrig)));"));
    EXPECT_TRUE(log.has(" DBG: ", "ColorMatrixGpuNode processing 1x12"));
}

TEST(AdaptiveColorMatrixGainOffsGpuNode, AgreesWithTheFloatingPointCpuAlgorithm) {
    COLOURTEST_REQUIRE_GL();
    std::vector<NodeMessage> messages = matrixMessages();
    messages.emplace_back("setGain", boost::any(0.25));
    messages.emplace_back("setAlgorithm", boost::any(1));
    colourtest::TextureSource source(colourtest::gpuSource());
    AdaptiveColorMatrixGainOffsGpuNode gpu(ElementIdHashedString("ColorMatrixAdaptiveGainOffs", "g"),
                                           colourtest::gpuSource());
    AdaptiveColorMatrixGainOffsCpuNode cpu(ElementIdHashedString("ColorMatrixAdaptiveGainOffs", "c"),
                                           colourtest::engineAlignment(), colourtest::heap());
    EXPECT_LE(colourtest::gpuCpuDifference(gpu, cpu, source, colourtest::makePixels(kPixels), messages, 3), 1);
}

} // namespace
