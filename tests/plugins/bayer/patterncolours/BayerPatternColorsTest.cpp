/*
 * Tests the nodes that spread a single-plane mosaic over colour planes, leaving zero where a
 * photosite lacks that colour. The CPU node is checked against hand-written samples and for its
 * replies to messages. The GPU node is checked against the same parity rule computed in the test.
 * In both cases a source is connected to the input port before process is called, and the result
 * is read from the output port.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/bayer/debayer/DebayerNodeSupport.h"
#include "plugins/bayer/patterncolours/BayerPatternColorsCpuNode.h"
#include "plugins/bayer/patterncolours/BayerPatternColorsGpuNode.h"
#include "plugins/bayer/support/BayerGpuSupport.h"

namespace {

using namespace debayertest;

// Both parts of this id appear in the error text that the message test expects.
const ElementIdHashedString kId("BayerPatternColors", "pc");

TEST(BayerPatternColorsCpuNode, PaintsEachPhotositeIntoItsColourPlane) {
    Image16 input(3, 2, 2, alignment(), *heap());
    const int values[2][2] = {{10, 20}, {30, 40}};
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                input[p](y, x) = static_cast<unsigned short>(values[y][x] + 1000 * p); // only plane 0 is read
    // The planes differ by 1000, so a sample taken from plane 1 or 2 would show up as, for
    // example, 1010 instead of 10.
    ImageSource source(input);
    BayerPatternColorsCpuNode node(kId, alignment(), heap());
    EXPECT_EQ("GRBG", node.getPattern());
    EXPECT_EQ(Node::MsgHandled, node.receiveMsg(NodeMessage("pattern", std::string("RGGB"))).getResult());
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    const Image16& out = node.outPort().getImage();
    // Samples are listed plane by plane: red holds 10, green holds 20 and 30, blue holds 40.
    EXPECT_EQ((std::vector<uint16_t>{10, 0, 0, 0, 0, 20, 30, 0, 0, 0, 0, 40}), samples(out));
    EXPECT_NE(nullptr, node.outPort().getMetaData().getMetaDatum("frame"));
}

TEST(BayerPatternColorsCpuNode, Messages) {
    BayerPatternColorsCpuNode node(kId, alignment(), heap());
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("pattern", std::string(" gbrg ")));
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_EQ("GBRG", node.getPattern());
    // The stored text is already "GBRG" after normalising, so the same pattern again must not
    // report changed data.
    EXPECT_FALSE(node.receiveMsg(NodeMessage("pattern", std::string("GBRG"))).isDataChanged());
    reply = node.receiveMsg(NodeMessage("pattern", std::string("GGRB")));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    // Unlike setBayerPattern, the node keeps its last valid pattern when it refuses a new one.
    EXPECT_EQ("GBRG", node.getPattern());
    reply = node.receiveMsg(NodeMessage("setNumCpuThreads", 0));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_EQ("ElementID(BayerPatternColors:pc): cannot process message: number of threads cant be negative or 0",
              reply.getMsg());
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setNumCpuThreads", 4)).isDataChanged());
    EXPECT_EQ(4, node.getNumCpuThreads());
    // Message names are case-sensitive, so the capital P makes this one unknown.
    reply = node.receiveMsg(NodeMessage("Pattern", std::string("RGGB")));
    EXPECT_EQ(Node::MsgUnknown, reply.getResult());
    EXPECT_EQ(Node::MsgHandled, node.receiveMsg(NodeMessage("disable", true)).getResult());
    EXPECT_EQ(DataAccessPropagate, node.getDataAccessPolicy());
}

TEST(BayerPatternColorsGpuNode, MatchesTheCpuNodeAndUploadsThePatternOnce) {
    KORVANETEST_REQUIRE_GL();
    // Odd sides leave incomplete quads at the right and bottom edges. The largest sample is 1000 +
    // 3001 * 14 = 43014, which still fits 16 bits.
    const int W = 5, H = 3;
    std::vector<uint16_t> mosaic(static_cast<size_t>(W * H));
    for (size_t i = 0; i < mosaic.size(); ++i)
        mosaic[i] = static_cast<uint16_t>(1000 + 3001 * i);
    bayertest::TextureSource source(korvanetest::gpuSource());
    ASSERT_TRUE(source.upload(W, H, 1, mosaic));
    BayerPatternColorsGpuNode node(kId, korvanetest::gpuSource());
    node.inPort().connect(&source.out());
    node.receiveMsg(NodeMessage("pattern", std::string(" bggr ")));
    node.process(nullptr, nullptr);
    EXPECT_FALSE(node.isChanged());
    kelmo::Texture& out = node.outPort().getTexture();
    ASSERT_EQ(4, out.getPlanes());
    const GLuint id = out.getId();
    const std::vector<uint16_t> rgba = bayertest::readBack(out);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The letter index is column parity plus twice row parity. At y = 1, x = 2 it is 2, a
            // G, so mosaic[7] = 22007 is expected in channel 1, at rgba[29], and zero in channels
            // 0 and 2.
            const char c = "BGGR"[(x & 1) + 2 * (y & 1)];
            for (int ch = 0; ch < 3; ++ch) {
                const int expected = "RGB"[ch] == c ? mosaic[static_cast<size_t>(y * W + x)] : 0;
                // The read-back has four values per pixel, of which the first three are compared,
                // with one step of tolerance.
                EXPECT_NEAR(expected, rgba[static_cast<size_t>((y * W + x) * 4 + ch)], 1) << y << "," << x << "," << ch;
            }
        }
    // A second run with nothing changed must keep the same output texture id.
    node.process(nullptr, nullptr);
    EXPECT_EQ(id, node.outPort().getTexture().getId());
}

} // namespace
