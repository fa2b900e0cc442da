/*
 * Checks a table of 65536 16-bit entries kept in a 256 x 256 rectangle texture, together with the
 * GLSL line that looks up one entry. The last test sends every index through the GPU: it fills the
 * table, builds a shader around the lookup line, draws into an output of the same size and
 * compares the pixels with the table.
 */
#include "gl/Lut1D.h"

#include <gtest/gtest.h>

#include <vector>

#include "gl/FrameBuffer.h"
#include "gl/Shader.h"
#include "gl/support/GlDraw.h"
#include "gl/support/GlTestContext.h"

namespace {

using kelmotest::source;

class KelmoLut1D : public kelmotest::GlTest {};

TEST_F(KelmoLut1D, IsA256By256SixteenBitRectangle) {
    kelmo1DLUT lut(source());
    const ErrorValue err = lut.create();
    ASSERT_FALSE(err.isError()) << err.getMsg();
    EXPECT_EQ(lut.getWidth(), 256);
    EXPECT_EQ(lut.getHeight(), 256);
    EXPECT_EQ(lut.getTarget(), static_cast<GLenum>(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(lut.getInternalFormat().getFormat(), static_cast<GLenum>(GL_R16));
    // 65536 entries of 2 bytes make 131072 bytes.
    EXPECT_EQ(lut.getDataSize(), 65536 * 2);
    EXPECT_EQ(lut.create().getMsg(),
              "Error creating 1d lut.\n  - Error creating texture.\n  - Texture has already been created.");
}

TEST_F(KelmoLut1D, CodeReadsTheEntryOfTheIndexOver256) {
    kelmo1DLUT lut(source());
    ASSERT_FALSE(lut.create().isError());
    // The input is the index over 256: its whole part picks the row and its fraction the column.
    // Entry 515 gives 2.01171875, so row 2 and column 0.01171875 * 256 = 3, and 2 * 256 + 3 is 515
    // again.
    EXPECT_EQ(lut.code("x", "y"),
              "y = texture2DRect(uTex" + std::to_string(lut.getId()) + ", vec2(fract(x) * 256.0, x)).r;");
}

TEST_F(KelmoLut1D, MapsAll65536InputsAsItsTableSays) {
    kelmo1DLUT lut(source());
    ASSERT_FALSE(lut.create().isError());
    // A table that is no simple function of its index.
    std::vector<std::uint16_t> table = kelmotest::samples(65536, 99);
    ASSERT_FALSE(lut.setData(table.data()).isError());

    // Every output pixel (column c, row r) looks up entry r * 256 + c; its index over 256 is
    // r + c / 256, exact in single precision.
    const std::string fragment = "#version 120\n"
                                 "#extension GL_ARB_texture_rectangle : enable\n"
                                 "uniform sampler2DRect " +
                                 lut.getSamplerName() +
                                 ";\n"
                                 "void main() {\n"
                                 "  vec2 texel = floor(gl_FragCoord.xy);\n"
                                 "  float index = texel.y + texel.x / 256.0;\n"
                                 "  float value;\n"
                                 "  " +
                                 lut.code("index", "value") +
                                 "\n"
                                 "  gl_FragColor = vec4(value, 0.0, 0.0, 1.0);\n"
                                 "}\n";
    kelmo::Shader shader(source());
    const ErrorValue built = shader.build("", kelmotest::kPassVertexShader, fragment);
    ASSERT_FALSE(built.isError()) << built.getMsg();

    // As large as the table, so each pixel stands for exactly one entry.
    kelmo::Texture out = kelmotest::makeTexture(256, 256, 1);
    kelmo::FrameBuffer& fb = out.getFrameBuffer();
    ASSERT_FALSE(fb.bind(0).isError());
    ASSERT_FALSE(shader.bind(0).isError());
    // A uniform goes to the program in use, so the shader is bound first. The value 0 is the
    // texture unit that the sampler reads from.
    shader.setUniform(lut.getSamplerName(), 0);
    ASSERT_FALSE(lut.render(0, 0).isError());
    ASSERT_FALSE(shader.unbind().isError());
    ASSERT_FALSE(fb.unbind().isError());

    const std::vector<std::uint16_t> got = kelmotest::readBack(out);
    // Must hold before the loop, which indexes both vectors by the table's size.
    ASSERT_EQ(got.size(), table.size());
    int wrong = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The counter moves on mismatches only, and on all of them, but just the first five are
        // printed; a broken lookup would otherwise report up to 65536 lines.
        if (got[i] != table[i] && wrong++ < 5) {
            ADD_FAILURE() << "entry " << i << ": " << got[i] << " instead of " << table[i];
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
