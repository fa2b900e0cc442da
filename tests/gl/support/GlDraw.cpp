/*
 * Supplies the shaders, textures and sample data that the GL tests share. Data goes from a source
 * texture through drawThrough into the destination's own frame buffer, and readBack then copies it
 * to memory. The textures have 16-bit samples, which readBack relies on.
 */
#include "gl/support/GlDraw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gl/FrameBuffer.h"
#include "gl/PixelTransfer.h"
#include "gl/support/GlTestContext.h"

namespace kelmotest {

const char* const kPassVertexShader =
    "#version 120\n"
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";

// A rectangle sampler takes coordinates in pixels, not from 0 to 1.
const char* const kCopyFragmentShader =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect u_sImage;\n"
    "void main() { gl_FragColor = texture2DRect(u_sImage, gl_TexCoord[0].st); }\n";

const char* const kInvertFragmentShader =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect u_sImage;\n"
    "void main() { gl_FragColor = vec4(1.0) - texture2DRect(u_sImage, gl_TexCoord[0].st); }\n";

// The first check may return, as nothing is bound yet. Later ones only record a failure, so both
// unbinds still run. The uniform is set while the shader is bound, and its 0 matches the unit
// given to render.
void drawThrough(kelmo::Shader& shader, kelmo::Texture& src, kelmo::Texture& dst, int flipMode) {
    kelmo::FrameBuffer& fb = dst.getFrameBuffer();
    ErrorValue err = fb.bind(0);
    ASSERT_FALSE(err.isError()) << err.getMsg();
    err = shader.bind(0);
    EXPECT_FALSE(err.isError()) << err.getMsg();
    shader.setUniform("u_sImage", 0);
    err = src.render(0, flipMode);
    EXPECT_FALSE(err.isError()) << err.getMsg();
    EXPECT_FALSE(shader.unbind().isError());
    err = fb.unbind();
    EXPECT_FALSE(err.isError()) << err.getMsg();
}

std::vector<std::uint16_t> readBack(kelmo::Texture& texture) {
    // Two bytes a sample: a 3 x 2 texture of one plane has 12 bytes and gives 6 values.
    std::vector<std::uint16_t> out(static_cast<std::size_t>(texture.getDataSize() / 2));
    void* mapped = nullptr;
    ErrorValue err = kelmoPixelTransfer::map(texture, &mapped, kelmoPixelTransfer::READ);
    if (err.isError()) {
        // ASSERT macros need a void function, so the failure is recorded and zeros are returned.
        ADD_FAILURE() << err.getMsg();
        return out;
    }
    std::memcpy(out.data(), mapped, static_cast<std::size_t>(texture.getDataSize()));
    err = kelmoPixelTransfer::unmap(texture, kelmoPixelTransfer::READ);
    EXPECT_FALSE(err.isError()) << err.getMsg();
    return out;
}

std::vector<std::uint16_t> samples(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint16_t> v(count);
    // Repeatable for a given seed. The added 1 makes seed 0 start from 1, as xorshift never leaves
    // 0.
    std::uint32_t x = seed * 2654435761u + 1u;
    for (std::size_t i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = static_cast<std::uint16_t>(x >> 7);
    }
    // The extremes are always there.
    if (count >= 2) {
        v[0] = 0;
        v[count - 1] = 65535;
    }
    return v;
}

kelmo::Texture makeTexture(int width, int height, int planes) {
    kelmo::Texture t(source());
    const ErrorValue err =
        t.create(width, height, planes, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                 GL_CLAMP_TO_EDGE);
    // A failure is only recorded, so the caller may receive an invalid texture.
    EXPECT_FALSE(err.isError()) << err.getMsg();
    return t;
}

} // namespace kelmotest
