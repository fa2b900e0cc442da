/*
 * Tests the nodes that turn a three-plane colour image into a single plane, where each pixel keeps
 * the sample of the colour its filter pattern names. A pattern is a 2 by 2 tile read row by row
 * and repeated over the image. The tests connect a source to the node's in port, send messages,
 * call process and compare the out port with values computed from the pattern. The CPU tests work
 * on images; the GPU test goes through textures and also covers gain and offset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/bayer/bayering/BayeringCpuNode.h"
#include "plugins/bayer/bayering/BayeringGpuNode.h"
#include "plugins/bayer/debayer/DebayerNodeSupport.h"
#include "plugins/bayer/support/BayerGpuSupport.h"

namespace {

using namespace debayertest;

const ElementIdHashedString kId("Bayering", "b");

// Plane p holds 100 p + 10 y + x.
Image16 rgb(int rows, int cols) {
    // Up to 10 rows and columns the digits name the origin of a sample: 211 is plane 2, row 1,
    // column 1.
    Image16 image(3, rows, cols, alignment(), *heap());
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                image[p](y, x) = static_cast<unsigned short>(100 * p + 10 * y + x);
    return image;
}

Image16 bayerOf(const Image16& input, const std::string& pattern) {
    ImageSource source(input);
    BayeringCpuNode node(kId, alignment(), heap());
    // An empty pattern sends no message, which leaves the node at its own default.
    if (!pattern.empty())
        send(node, "Pattern", pattern);
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    // Source and node are destroyed on return, so the result is copied out of the port first.
    return copyOf(node.outPort().getImage());
}

TEST(BayeringCpuNode, TakesThePlaneOfEachFilterColourAtEverySize) {
    // The tile R G / G B takes plane 0 at the top left (0), plane 1 at the next two (101 and 110)
    // and plane 2 at the bottom right (211).
    EXPECT_EQ((std::vector<uint16_t>{0, 101, 110, 211}), samples(bayerOf(rgb(2, 2), "")));  // "rggb" at start
    // The CPU node treats capital and small letters alike; the GPU node tested below does not.
    EXPECT_EQ(samples(bayerOf(rgb(2, 2), "GRBG")), samples(bayerOf(rgb(2, 2), "grbg")));
    // Odd sizes: every row and column is written.
    const Image16 odd = bayerOf(rgb(3, 5), "grbg");
    // The size is asserted first because the loops index the result directly.
    ASSERT_EQ(3, odd.height());
    ASSERT_EQ(5, odd.width());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // The low bits of x and y select the place in the tile. At x = 4, y = 1 the index is 0
            // + 2, which is 'B', so plane 2 is expected with the value 214.
            const char c = "GRBG"[(x & 1) + 2 * (y & 1)];
            const int p = c == 'R' ? 0 : c == 'G' ? 1 : 2;
            EXPECT_EQ(100 * p + 10 * y + x, odd[0](y, x)) << y << "," << x;
        }
}

TEST(BayeringCpuNode, RefusesFewPlanesAndInvalidPatternsOnEveryFrame) {
    EXPECT_EQ("Processing failed in node ElementID(Bayering:b)\n  - input image needs at least 3 color channels , "
              "not only 2",
              thrownText([] {
                  Image16 two(2, 2, 2, alignment(), *heap());
                  bayerOf(two, "");
              }));
    ImageSource source(rgb(2, 2));
    BayeringCpuNode node(kId, alignment(), heap());
    node.inPort().connect(&source.out());
    // Accepted as a message, refused by the frames, also the next ones.
    EXPECT_EQ(Node::MsgHandled, node.receiveMsg(NodeMessage("Pattern", std::string("RGBX"))).getResult());
    // Two frames show that the refusal is repeated and not reported just once.
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_NE(std::string::npos, thrownText([&] { node.process(nullptr, nullptr); }).find("has invalid color X"));
    send(node, "Pattern", std::string("bggr"));
    node.process(nullptr, nullptr);
    // The same node works again once it has a valid pattern. With B G / G R the corners swap: 200
    // from plane 2 at the top left, 11 from plane 0 at the bottom right.
    EXPECT_EQ((std::vector<uint16_t>{200, 101, 110, 11}), samples(node.outPort().getImage()));
}

TEST(BayeringCpuNode, Messages) {
    BayeringCpuNode node(kId, alignment(), heap());
    EXPECT_EQ("rggb", node.getRawPattern());
    // Data counts as changed only when the value differs from the one held, so sending 2.0 again
    // reports no change.
    EXPECT_TRUE(node.receiveMsg(NodeMessage("R-G Gain", 2.0)).isDataChanged());
    EXPECT_FALSE(node.receiveMsg(NodeMessage("R-G Gain", 2.0)).isDataChanged());
    // The offset refuses a floating-point value; the GPU test below sends it as an integer.
    const NodeMsgResponse reply = node.receiveMsg(NodeMessage("R-G Offset", 2.0));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_NE(std::string::npos, reply.getMsg().find("invalid data type"));
    // Message names are case-sensitive, so "pattern" is unknown although "Pattern" is handled.
    EXPECT_EQ(Node::MsgUnknown, node.receiveMsg(NodeMessage("pattern", std::string("rggb"))).getResult());
}

TEST(BayeringGpuNode, AppliesTheGreenGainsOfTheFirstRow) {
    KORVANETEST_REQUIRE_GL();
    const int W = 4, H = 4;
    std::vector<uint16_t> input(static_cast<size_t>(W * H * 3));
    // Texels are interleaved: channel c of pixel i sits at i * 3 + c. The largest value is 3000 +
    // 600 = 3600, so doubling stays far below 65535.
    for (int i = 0; i < W * H; ++i)
        for (int c = 0; c < 3; ++c)
            input[static_cast<size_t>(i * 3 + c)] = static_cast<uint16_t>(1000 * (c + 1) + 40 * i);
    bayertest::TextureSource source(korvanetest::gpuSource());
    ASSERT_TRUE(source.upload(W, H, 3, input));
    BayeringGpuNode node(kId, korvanetest::gpuSource());
    node.inPort().connect(&source.out());
    node.receiveMsg(NodeMessage("Pattern", std::string("grbg")));
    node.receiveMsg(NodeMessage("R-G Gain", 2.0));
    node.process(nullptr, nullptr);
    const std::vector<uint16_t> out = bayertest::readBack(node.outPort().getTexture());
    ASSERT_EQ(static_cast<size_t>(W * H), out.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const char c = "GRBG"[(x & 1) + 2 * (y & 1)];
            const int ch = c == 'R' ? 0 : c == 'G' ? 1 : 2;
            const int i = y * W + x;
            // The "R-G Gain" reaches green pixels in even rows only. Pixel (2,0) goes from 2080 to
            // 4160, while the green at (1,1) keeps its 2200.
            const double gain = (c == 'G' && y % 2 == 0) ? 2.0 : 1.0;
            // One step of tolerance leaves room for rounding on the GPU.
            EXPECT_NEAR(input[static_cast<size_t>(i * 3 + ch)] * gain, out[static_cast<size_t>(i)], 1.0) << y << "," << x;
        }
    // Upper-case letters match nothing: the output is the offset alone.
    node.receiveMsg(NodeMessage("Pattern", std::string("GRBG")));
    // With the offset at 0, a pixel that matches no colour must read back as exactly 0, even
    // though the gain of 2.0 is still set.
    node.receiveMsg(NodeMessage("R-G Offset", 0));
    node.process(nullptr, nullptr);
    for (const uint16_t v : bayertest::readBack(node.outPort().getTexture()))
        EXPECT_EQ(0, v);
}

} // namespace
