/*
 * Tests gamma at three levels: the kernel's arithmetic, the CPU node's messages and plane
 * handling, and the GPU node against the CPU node. The CPU node is run both with a new output
 * image and in place, because its neutral setting takes a shortcut in both modes. The GPU
 * comparison allows one code value, since the two sides round differently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/gamma/GammaCpuNode.h"
#include "plugins/colour/gamma/GammaGpuNode.h"
#include "plugins/colour/gamma/GammaKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

TEST(GammaKernel, PowerInNormalisedUnitsTruncated) {
    // Samples are divided by 65535, so full scale is exactly 1 and survives a finite power. With
    // gamma 2, 1000 gives 1000 * 1000 / 65535 = 15.26, which is cut to 15.
    const Orvik::img<unsigned short> in = colourtest::makeImage(1, 4, {{32768, 0, 65535, 1000}});
    Orvik::img<unsigned short> out = colourtest::makeImage(1, 4, {{9, 9, 9, 9}});
    colour::applyGamma(in, out, 1, 2.0);
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{16384, 0, 65535, 15}));
    colour::applyGamma(in, out, 1, -1.0);
    // 0^-1 is infinite: limited to full scale.
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{65535, 65535, 65535, 65535}));
    // A NaN power is stored as 0 (1^NaN is 1).
    colour::applyGamma(in, out, 1, std::nan(""));
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{0, 0, 65535, 0}));
}

TEST(GammaCpuNode, MessagesAndPlanes) {
    colourtest::CaptureOutput& log = colourtest::capture();
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        // Without clearing, the processing line logged in the first pass would make the check for
        // its absence fail in the second.
        log.clear();
        GammaCpuNode node(ElementIdHashedString("Gamma", "c"), colourtest::engineAlignment(), colourtest::heap());
        EXPECT_EQ(node.getGamma(), 1.0);
        // 1.0 is already the default, so setting it is handled but reports no change.
        EXPECT_FALSE(node.receiveMsg(NodeMessage("setGamma", boost::any(1.0))).isDataChanged());
        EXPECT_EQ(node.receiveMsg(NodeMessage("setGamma", boost::any(2))).getResult(), Node::MsgInvalidData);
        EXPECT_EQ(node.receiveMsg(NodeMessage("setGain", boost::any(2.0))).getResult(), Node::MsgUnknown);
        const Orvik::img<unsigned short> image =
            colourtest::makeImage(1, 1, {{32768}, {32768}, {32768}, {32768}});
        colourtest::ImageSource source(image);
        node.inPort().connect(&source.out());
        node.inPort().setCopyMark(copyMark);
        // Gamma 1: an exact copy or the untouched input.
        node.process(nullptr, nullptr);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(planeSamples(node.outPort().getImage(), p), (std::vector<uint16_t>{32768}));
        // At gamma 1 the kernel is not run, so its log line must be missing. The samples therefore
        // still hold 32768 when the second frame is processed, even in place.
        EXPECT_FALSE(log.has(" DBG: ", "GammaCpuNode processing"));
        EXPECT_TRUE(node.receiveMsg(NodeMessage("setGamma", boost::any(2.0))).isDataChanged());
        node.process(nullptr, nullptr);
        const Orvik::img<unsigned short>& out = node.outPort().getImage();
        EXPECT_EQ(planeSamples(out, 2), (std::vector<uint16_t>{16384}));
        // Only the first three planes get the gamma; the fourth is carried over with its 32768
        // unchanged.
        EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{32768}));
        // The size reads planes x rows x columns.
        EXPECT_TRUE(log.has(" DBG: ", "GammaCpuNode processing 4x1x1, gamma 2.000000"));
    }
}

// The CPU truncates, the GPU's float result is rounded by the driver: one code value apart at most.
TEST(GammaGpuNode, AgreesWithTheCpuWithinOne) {
    COLOURTEST_REQUIRE_GL();
    const colourtest::Pixels pixels = colourtest::makePixels(
        {{17, 9990, 19963}, {29936, 39909, 49882}, {59855, 4292, 65535}, {0, 32768, 1000}, {100, 200, 300}});
    colourtest::TextureSource source(colourtest::gpuSource());
    GammaGpuNode gpu(ElementIdHashedString("Gamma", "g"), colourtest::gpuSource());
    GammaCpuNode cpu(ElementIdHashedString("Gamma", "c"), colourtest::engineAlignment(), colourtest::heap());
    // Both nodes live through the whole loop, so each gamma replaces the one before. 1.0 comes
    // first and covers the CPU node's shortcut, then one power below and one above 1.
    for (const double gamma : {1.0, 0.45, 2.2}) {
        SCOPED_TRACE(gamma);
        EXPECT_LE(colourtest::gpuCpuDifference(gpu, cpu, source, pixels, {NodeMessage("setGamma", boost::any(gamma))}, 3),
                  1);
    }
}

} // namespace
