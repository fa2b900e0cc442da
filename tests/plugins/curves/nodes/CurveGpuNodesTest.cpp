/*
 * Runs the curve nodes on a GL context and compares what they render with tables built on the CPU
 * by the matching generators. The exhaustive checks share one helper, which uploads an image of
 * all 16-bit values, connects it to a node, processes it and reads the texture back. The remaining
 * tests cover when a node uploads its table again, how messages change or reject parameters, how
 * float input is limited, and what the shader text contains. In each rendering test the input is
 * connected before process() is called, and results are read from the output port afterwards.
 */
#include "plugins/curves/nodes/CurveGpuNodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gl/GlHeaders.h"
#include "gl/PixelTransfer.h"
#include "plugins/colour/support/ColourTestSupport.h"
#include "plugins/curves/support/CurveTestSupport.h"

namespace {

// A 256 x 256 RGB texture holding every 16-bit value once in each component, in three orders.
std::vector<uint16_t> everyValue() {
    std::vector<uint16_t> rgb;
    for (uint32_t i = 0; i < 65536; ++i) {
        rgb.push_back(static_cast<uint16_t>(i));
        rgb.push_back(static_cast<uint16_t>(65535 - i));
        rgb.push_back(static_cast<uint16_t>((i * 40503u) & 0xFFFFu));  // odd factor: a permutation
    }
    return rgb;
}

// The table is indexed directly by the sample value, so it needs 65536 entries. One table serves
// all three components. The size check comes first because the loop reads gpu at each sample's
// index.
template <typename NodeT>
void expectEqualsTheCpuTableOnEveryValue(NodeT& node, const std::vector<uint16_t>& table) {
    colourtest::TextureSource source(colourtest::gpuSource());
    const std::vector<uint16_t> samples = everyValue();
    source.upload(256, 256, 3, samples);
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    const std::vector<uint16_t> gpu = colourtest::readBack(node.outPort().getTexture());
    ASSERT_EQ(gpu.size(), samples.size());
    int wrong = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The counter advances only on a mismatch, since && evaluates it last. Five failures are
        // printed in detail, while the total still reaches the final check.
        if (gpu[i] != table[samples[i]] && wrong++ < 5)
            ADD_FAILURE() << "value " << samples[i] << ": gpu " << gpu[i] << ", table " << table[samples[i]];
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CurveGpuNode, EveryValueHitsItsOwnTableEntry) {
    COLOURTEST_REQUIRE_GL();
    GammaCurveV3GpuNode gamma(ElementIdHashedString("GammaCurveV3", "g"), colourtest::gpuSource());
    // The node receives no message here, so its state after construction must already give the
    // ITU709 table.
    GammaCurveV3Generator g;
    g.setColorSpace("ITU709", 65535);
    g.generate();
    expectEqualsTheCpuTableOnEveryValue(gamma, curvetest::entries(*g.getLut()));

    // A table whose neighbouring entries all differ shows any texel picked one off.
    QLutGpuNode expand(ElementIdHashedString("QLut12to16", "q"), colourtest::gpuSource(), false);
    expand.receiveMsg(NodeMessage("setQuantizationPoints", boost::any(std::string("65535"))));
    expand.receiveMsg(NodeMessage("setQuantizationLevels", boost::any(std::string("1"))));
    QLutGenerator q;
    q.setParameters({65535}, {1}, false);
    q.generate();
    const std::vector<uint16_t> identity = curvetest::entries(*q.getLut());
    // Confirms that this table really is the identity at a sample entry; with entry s equal to s,
    // a lookup one texel off gives a result wrong by one.
    ASSERT_EQ(identity[12345], 12345);
    expectEqualsTheCpuTableOnEveryValue(expand, identity);
}

TEST(CurveGpuNode, TheTableIsUploadedOnlyAfterItChanged) {
    COLOURTEST_REQUIRE_GL();
    Cevrav3GpuNode node(ElementIdHashedString("Cevrav3", "c"), colourtest::gpuSource());
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(3, 1, 3, {0, 100, 1000, 10000, 30000, 50000, 60000, 65000, 65535});
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    EXPECT_EQ(node.getUploadCount(), 1);
    const GLuint first = node.outPort().getTexture().getId();
    node.process(nullptr, nullptr);
    EXPECT_EQ(node.getUploadCount(), 1);
    EXPECT_EQ(node.outPort().getTexture().getId(), first);  // same size: the output is reused

    // Clears the flag left by the earlier processing, so that the isDirty() check below can only
    // be satisfied by the messages.
    node.outPort().setDirty(false);
    EXPECT_FALSE(node.receiveMsg(NodeMessage("Asa", boost::any(400.0))).isDataChanged());
    EXPECT_TRUE(node.receiveMsg(NodeMessage("Asa", boost::any(1600.0))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    node.process(nullptr, nullptr);
    EXPECT_EQ(node.getUploadCount(), 2);
    Cevrav3Generator g;
    g.setParameters(cevraV3Preset, 65535, 1600.0f);
    g.generate();
    const std::vector<uint16_t> gpu = colourtest::readBack(node.outPort().getTexture());
    // Index 4 is the green component of the second pixel, uploaded as 30000; it is expected to go
    // through channel 0 of the table.
    EXPECT_EQ(gpu[4], g.getLut()->channel(0)[30000]);

    // 5 x 2 pixels of 3 components make the 30 values. The new size means that the output texture
    // can't keep its former dimensions.
    source.upload(5, 2, 3, std::vector<uint16_t>(30, 7));
    node.process(nullptr, nullptr);
    EXPECT_EQ(node.outPort().getTexture().getWidth(), 5);
    EXPECT_EQ(node.outPort().getTexture().getHeight(), 2);

    EXPECT_EQ(node.receiveMsg(NodeMessage("Asa", boost::any(0.5))).getResult(), Node::MsgInvalidData);
    EXPECT_EQ(node.receiveMsg(NodeMessage("setNumCpuThreads", boost::any(2))).getResult(), Node::MsgUnknown);
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    node.process(nullptr, nullptr);
    // A disabled node hands on its input texture itself, so the ids match rather than just the
    // contents.
    EXPECT_EQ(node.outPort().getTexture().getId(), source.out().getTexture().getId());
}

TEST(CurveGpuNode, TheQuantisationNodeClampsFloatComponentsToTheTable) {
    COLOURTEST_REQUIRE_GL();
    kelmo::Texture input(colourtest::gpuSource());
    ASSERT_FALSE(input
                     .create(2, 1, kelmoTextureInternalFormat(GL_RGB32F_ARB, 3), kelmoTextureExternalFormat(GL_RGB, GL_FLOAT),
                             GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
                     .isError());
    // Covers values above 1, below 0, both limits and a midpoint.
    const float in[6] = {1.5f, 7.0f, -0.25f, 1.0f, 0.0f, 0.5f};
    ASSERT_FALSE(input.setData(in).isError());
    colourtest::TextureSource source(colourtest::gpuSource());
    source.out().setTexture(input);
    QLutGpuNode node(ElementIdHashedString("QLut12to16", "q"), colourtest::gpuSource(), false);
    node.receiveMsg(NodeMessage("setQuantizationPoints", boost::any(std::string("65535"))));
    node.receiveMsg(NodeMessage("setQuantizationLevels", boost::any(std::string("1"))));  // entry s is s
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    std::vector<float> out(6);
    void* mapped = nullptr;
    ASSERT_FALSE(kelmoPixelTransfer::map(node.outPort().getTexture(), &mapped, kelmoPixelTransfer::READ).isError());
    // The copy must be made while the texture is mapped, as the pointer is not to be used after
    // unmap.
    std::memcpy(out.data(), mapped, sizeof(float) * 6);
    ASSERT_FALSE(kelmoPixelTransfer::unmap(node.outPort().getTexture(), kelmoPixelTransfer::READ).isError());
    // 0.5 * 65535 is 32767.5, which is expected to select entry 32768. The result differs from 0.5
    // by about 7.6e-6, so the 1e-6 tolerance tells a lookup from an untouched value.
    const float expected[6] = {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 32768.0f / 65535.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[size_t(i)], expected[i], 1e-6) << i;
}

TEST(CurveGpuNode, ShaderTextNamesTheTableSampler) {
    COLOURTEST_REQUIRE_GL();
    kelmo1DLUT lut(colourtest::gpuSource());
    ASSERT_FALSE(lut.create().isError());
    const std::string s = lut.getSamplerName();
    const std::string plain = CurveGpuNode::fragmentSource(lut, false);
    // rfind with position 0 can match only at the start, so this tests a prefix. The sampler name
    // comes from the table object, so the test doesn't depend on its spelling.
    EXPECT_EQ(plain.rfind("uniform sampler2DRect u_sImage;uniform sampler2DRect " + s + ";void main(){", 0), 0u);
    EXPECT_NE(plain.find("vColor.r = texture2DRect(" + s), std::string::npos);
    EXPECT_EQ(plain.find("clamp(vIndex"), std::string::npos);
    EXPECT_NE(CurveGpuNode::fragmentSource(lut, true).find("clamp(vIndex"), std::string::npos);
}

}  // namespace
