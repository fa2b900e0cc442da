/*
 * Tests the GPU debayer node in two groups. Messages and the generated shader text are checked
 * without a GL context, while the rendering tests start with a macro that requires one. Rendered
 * pixels are read back and compared with expectedAt, which works out the same neighbour averages
 * on the CPU. The last test covers methods refused at process time and the disabled node.
 */
#include "plugins/bayer/debayer/DeBayeringGpuNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugins/bayer/debayer/DebayerNodeSupport.h"
#include "plugins/bayer/support/BayerGpuSupport.h"

namespace {

using bayertest::TextureSource;
using debayertest::thrownText;

const ElementIdHashedString kId("debayering", "g");

TEST(DeBayeringGpuNode, MessagesWithoutAContext) {
    GlContextSource source;
    // This test does not ask for GL, so building the node and handling its messages must work
    // without a context.
    DeBayeringGpuNode node(kId, &source);
    EXPECT_EQ("GRBG", node.getPattern());
    EXPECT_EQ(128, node.getThreshold());
    node.outPort().setDirty(false);
    // The text is trimmed and put into upper case before it is stored and compared, so the plain
    // RGGB sent afterwards counts as no change.
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("pattern", std::string(" rggb ")));
    EXPECT_EQ(Node::MsgHandled, reply.getResult());
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_EQ("RGGB", node.getPattern());
    EXPECT_FALSE(node.receiveMsg(NodeMessage("pattern", std::string("RGGB"))).isDataChanged());

    const struct {
        const char* text;
        const char* reason;
    } bad[] = {{"RGBG", "green pixels are not diagonal"}, {"RGB", "has 3 components"},
               {"RGGX", "has invalid color X"},           {"RRGB", "has incorrect color counts"}};
    // RGBG has its greens at places 1 and 3, one above the other in the right column; RRGB has two
    // reds and a single green. Each refusal must keep the RGGB set before.
    for (const auto& c : bad) {
        reply = node.receiveMsg(NodeMessage("pattern", std::string(c.text)));
        EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
        EXPECT_EQ(0u, reply.getMsg().find("ElementID(debayering:g): cannot process message: Invalid pattern"));
        EXPECT_NE(std::string::npos, reply.getMsg().find(c.reason)) << reply.getMsg();
        EXPECT_EQ('.', reply.getMsg().back());
    }
    EXPECT_EQ("RGGB", node.getPattern());

    EXPECT_TRUE(node.receiveMsg(NodeMessage("threshold", 5)).isDataChanged());
    EXPECT_TRUE(node.isShaderDirty());
    // A double is not converted, although 5.0 has the same value as the int accepted above.
    EXPECT_EQ(Node::MsgInvalidData, node.receiveMsg(NodeMessage("threshold", 5.0)).getResult());
    reply = node.receiveMsg(NodeMessage("DebayerMethod", std::string("VerySimple")));
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_EQ(14, node.getMethod());
    // The CPU debayer node takes this message, but this node does not know it.
    EXPECT_EQ(Node::MsgUnknown, node.receiveMsg(NodeMessage("ImageBitDepth", 12)).getResult());
}

TEST(DeBayeringGpuNode, GeneratedProgramFollowsThePattern) {
    // The shader reads a 3 x 3 block: pixel[4] is the site itself, 3 and 5 its neighbours in the
    // row, 1 and 7 those in the column, and 0, 2, 6 and 8 the diagonal ones.
    const std::string source = DeBayeringGpuNode::fragmentSource("RGGB");
    EXPECT_EQ(0u, source.find("uniform sampler2DRect u_sImage;\nvoid main() {\nvec3 vColor = vec3(0.0);\nfloat "
                              "pixel[9];pixel[0] = texture2DRect(u_sImage, gl_TexCoord[0].st + vec2(-1, -1)).r;\n"));
    // Site (0, 0) is red; site (1, 0) green with red in its row and blue in its column.
    EXPECT_NE(std::string::npos,
              source.find("{\nvColor.r = pixel[4];\nvColor.g = (pixel[3] + pixel[5] + pixel[1] + pixel[7]) / 4.0;\n"
                          "vColor.b = (pixel[0] + pixel[2] + pixel[6] + pixel[8]) / 4.0;\n}else\n{\n"
                          "vColor.r = (pixel[3] + pixel[5]) / 2.0;\nvColor.g = pixel[4];\n"
                          "vColor.b = (pixel[1] + pixel[7]) / 2.0;\n}}"));
    EXPECT_NE(std::string::npos, source.find("gl_FragColor = vec4(vColor, 1.0);\n}"));
}

// A CPU form of the shader's rule, for interior pixels.
double expectedAt(const std::vector<uint16_t>& m, int W, int y, int x, int channel, const std::string& pattern) {
    const char want = "RGB"[channel];
    auto at = [&](int yy, int xx) { return static_cast<double>(m[static_cast<size_t>(yy * W + xx)]); };
    // Pattern letters run row by row through the 2 x 2 cell: with GRBG, row 1 and column 0 give
    // index 2, which is B.
    auto col = [&](int yy, int xx) { return pattern[static_cast<size_t>((xx & 1) + 2 * (yy & 1))]; };
    if (col(y, x) == want)
        return at(y, x);
    // Holds for green at a red or blue site. It has to come before the row test below, which would
    // also match and average two samples instead of four.
    if (col(y, x - 1) == want && col(y - 1, x) == want)
        return (at(y, x - 1) + at(y, x + 1) + at(y - 1, x) + at(y + 1, x)) / 4.0;
    // Red at a blue site, or blue at a red one: the wanted colour lies on the four diagonals.
    if (col(y - 1, x - 1) == want)
        return (at(y - 1, x - 1) + at(y - 1, x + 1) + at(y + 1, x - 1) + at(y + 1, x + 1)) / 4.0;
    // What is left is a green site. At (2, 2) with GRBG the red neighbours are in the row and take
    // this branch, while blue falls through to the column.
    if (col(y, x - 1) == want)
        return (at(y, x - 1) + at(y, x + 1)) / 2.0;
    return (at(y - 1, x) + at(y + 1, x)) / 2.0;
}

TEST(DeBayeringGpuNode, RendersMethodZeroAtAnOddSizeLikeTheCpuRule) {
    KORVANETEST_REQUIRE_GL();
    // With odd sizes the last row and column hold half a pattern cell.
    const int W = 9, H = 7;
    // Neighbouring samples differ widely, starting 0, 42947, 25894, so reading a wrong neighbour
    // would exceed the tolerance below.
    std::vector<uint16_t> mosaic(static_cast<size_t>(W * H));
    for (size_t i = 0; i < mosaic.size(); ++i)
        mosaic[i] = static_cast<uint16_t>((i * 7919u * 13u) % 60000u);
    TextureSource source(korvanetest::gpuSource());
    ASSERT_TRUE(source.upload(W, H, 1, mosaic));
    DeBayeringGpuNode node(kId, korvanetest::gpuSource());
    node.inPort().connect(&source.out());
    // One node renders both patterns, so the second pass also shows that a new pattern reaches a
    // node that has already rendered.
    for (const char* pattern : {"GRBG", "BGGR"}) {
        SCOPED_TRACE(pattern);
        node.receiveMsg(NodeMessage("pattern", std::string(pattern)));
        node.process(nullptr, nullptr);
        kelmo::Texture& out = node.outPort().getTexture();
        ASSERT_EQ(W, out.getWidth());
        ASSERT_EQ(H, out.getHeight());
        ASSERT_EQ(4, out.getPlanes());
        const std::vector<uint16_t> rgba = bayertest::readBack(out);
        double worst = 0.0;
        // The outermost pixels are left out because expectedAt reads one sample beyond its site on
        // each side.
        for (int y = 1; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::fabs(expectedAt(mosaic, W, y, x, c, pattern) -
                                                      rgba[static_cast<size_t>((y * W + x) * 4 + c)]));
        // An average can end in .25, .5 or .75, and storing it in 16 bits rounds it, so one step
        // of difference is allowed.
        EXPECT_LE(worst, 1.0);
        // Alpha is every fourth value, and the shader's 1.0 reads back as 65535.
        for (size_t i = 3; i < rgba.size(); i += 4)
            ASSERT_EQ(65535, rgba[i]);
        EXPECT_NE(nullptr, node.outPort().getMetaData().getMetaDatum("frame"));
    }
}

TEST(DeBayeringGpuNode, RefusedMethodsAndDisabledPassThrough) {
    KORVANETEST_REQUIRE_GL();
    TextureSource source(korvanetest::gpuSource());
    ASSERT_TRUE(source.upload(8, 6, 1, std::vector<uint16_t>(48, 1000)));
    DeBayeringGpuNode node(kId, korvanetest::gpuSource());
    node.inPort().connect(&source.out());
    const std::string prefix = "Processing failed in node ElementID(debayering:g).\n  - ";
    node.receiveMsg(NodeMessage("DebayerMethod", std::string("VerySimple")));
    // The message was accepted; the refusal comes only when process runs.
    EXPECT_EQ(prefix + "selected debayer method is implemented for CPU only", thrownText([&] { node.process(nullptr, nullptr); }));
    node.receiveMsg(NodeMessage("DebayerMethod", std::string("Bilinear")));
    EXPECT_EQ(prefix + "Compiled without CUDA", thrownText([&] { node.process(nullptr, nullptr); }));
    node.receiveMsg(NodeMessage("DebayerMethod", std::string("NearestRel")));
    EXPECT_EQ(prefix + "DebayerNearestRelCuda not yet implemented", thrownText([&] { node.process(nullptr, nullptr); }));

    // The refused NearestRel is still selected, so a disabled node must pass its input on before
    // it looks at the method. Equal texture ids show that nothing was rendered.
    node.receiveMsg(NodeMessage("disable", true));
    node.process(nullptr, nullptr);
    EXPECT_EQ(source.out().getTexture().getId(), node.outPort().getTexture().getId());
}

} // namespace
