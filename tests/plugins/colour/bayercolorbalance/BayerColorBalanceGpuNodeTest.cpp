/*
 * Checks the GPU Bayer balance node: its message handling, its samples against the CPU kernel, and
 * its failure on a bad pattern. The message test needs no GL and processes no frame; the other two
 * upload a mosaic to a texture, connect it to the node's input port and call process. The CPU
 * kernel serves as the reference and gets the same pattern, gains and offset as the node, so a
 * setting changed on one side must be changed on the other.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugins/colour/bayercolorbalance/BayerColorBalanceGpuNode.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(BayerColorBalanceGpuNode, MessagesWithoutBitDepthOrThreads) {
    GlContextSource source;
    BayerColorBalanceGpuNode node(ElementIdHashedString("BayerColorBalance", "g"), &source);
    EXPECT_EQ(node.getPattern(), "RGGB");
    // Cleared first, so that a dirty port afterwards can only come from the pattern message.
    node.outPort().setDirty(false);
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("bayerPattern", boost::any(std::string("grbg"))));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_EQ(node.getPattern(), "GRBG");
    // The incoming text is compared in upper case, so this equals the stored "grbg" and reports no
    // change.
    EXPECT_FALSE(node.receiveMsg(NodeMessage("bayerPattern", boost::any(std::string("GRBG")))).isDataChanged());
    EXPECT_EQ(node.receiveMsg(NodeMessage("bayerPattern", boost::any(1.0))).getResult(), Node::MsgInvalidData);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setColorBalanceRed", boost::any(2.0))).isDataChanged());
    // The CPU node handles both names; here they fall through to the unknown-message reply, even
    // with an int payload that the CPU node would accept.
    for (const char* name : {"bitDepth", "setNumCpuThreads"}) {
        reply = node.receiveMsg(NodeMessage(name, boost::any(12)));
        EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
        EXPECT_EQ(reply.getMsg(), std::string("ElementID(BayerColorBalance:g): unknown message type '") + name + "'");
    }
}

TEST(BayerColorBalanceGpuNode, AgreesWithTheCpuUpToTheFixedPointLoss) {
    COLOURTEST_REQUIRE_GL();
    // The GPU multiplies by the gain itself and rounds to the nearest 16-bit value; the CPU's factor
    // is the gain truncated to 13 fractional bits (up to 1/8192 less) and its product is truncated
    // too (below 1), the GPU rounds (up to 0.5 more): at most 2 + |v - offset| / 8192 code values apart.
    const int w = 7, h = 4;
    std::vector<uint16_t> mosaic;
    // The product steps by 38297 and wraps at 65536, which scatters the samples over the 16-bit
    // range: 100, 38397, 11158 and so on.
    for (int i = 0; i < w * h; ++i)
        mosaic.push_back(static_cast<uint16_t>((i * 5471u * 7u + 100u) % 65536u));
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(w, h, 1, mosaic);
    BayerColorBalanceGpuNode node(ElementIdHashedString("BayerColorBalance", "g"), colourtest::gpuSource());
    node.inPort().connect(&source.out());
    // Green and blue are set once and stay in the node; they must match the 0.9 and 1.3 given to
    // the CPU factors below.
    node.receiveMsg(NodeMessage("setColorBalanceGreen", boost::any(0.9)));
    node.receiveMsg(NodeMessage("setColorBalanceBlue", boost::any(1.3)));
    struct Setting {
        const char* pattern;
        int offset;
        double red;
    };
    // The last frame changes the red gain alone: the factor table must follow it.
    for (const Setting& s : {Setting{"RGGB", 0, 1.8}, Setting{"gbrg", 256, 1.8}, Setting{"BGGR", 4096, 1.8},
                             Setting{"BGGR", 4096, 0.6}}) {
        SCOPED_TRACE(s.pattern);
        node.receiveMsg(NodeMessage("setColorBalanceRed", boost::any(s.red)));
        node.receiveMsg(NodeMessage("bayerPattern", boost::any(std::string(s.pattern))));
        node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(s.offset)));
        node.process(nullptr, nullptr);
        const std::vector<uint16_t> gpu = colourtest::readBack(node.outPort().getTexture());
        ASSERT_EQ(gpu.size(), mosaic.size());
        const Orvik::img<unsigned short> in = colourtest::makeImage(h, w, {mosaic});
        Orvik::img<unsigned short> cpu = colourtest::makeImage(h, w, {mosaic});
        colour::BayerFactors f;
        // The factor builder refuses lower-case letters, so "gbrg" has to be converted here, as
        // the node does for itself on receiving the message.
        colour::buildBayerFactors(colour::upperCasePattern(s.pattern), s.red, 0.9, 1.3, f);
        // One call over rows 0 to h, with 16 bits so that the CPU clamps at the same 65535 as the
        // 16-bit texture.
        colour::applyBayerBalance(in, cpu, 0, h, f, s.offset, 16);
        for (int i = 0; i < w * h; ++i) {
            // The tolerance grows with the distance from the offset: sample 38397 at offset 0 may
            // differ by 2 + 4.69, so by 6 whole code values.
            const double allowed = 2.0 + std::abs(mosaic[static_cast<size_t>(i)] - s.offset) / 8192.0;
            EXPECT_LE(std::abs(cpu[0](i / w, i % w) - gpu[static_cast<size_t>(i)]), allowed) << i;
        }
    }
}

// The bad letter is refused when the frame is processed, and the exception names the node. Its
// text has a full stop after the element id, which the CPU node's text lacks.
TEST(BayerColorBalanceGpuNode, PatternErrorFailsTheFrame) {
    COLOURTEST_REQUIRE_GL();
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(2, 2, 1, {1, 2, 3, 4});
    BayerColorBalanceGpuNode node(ElementIdHashedString("BayerColorBalance", "g"), colourtest::gpuSource());
    node.inPort().connect(&source.out());
    node.receiveMsg(NodeMessage("bayerPattern", boost::any(std::string("RGXB"))));
    EXPECT_EQ(colourtest::thrownText([&] { node.process(nullptr, nullptr); }),
              "Processing failed in node ElementID(BayerColorBalance:g).\n  - invalid bayer pattern 'RGXB' (color "
              "specifier 'X' is not allowed, must bei R,G or B");
}

} // namespace
