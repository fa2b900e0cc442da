/*
 * Creates textures on a real GL context and checks the handle's own data, the exact error texts
 * and the state GL reports. A kelmo::Texture is a handle: it starts out empty, a successful create
 * fills it once, and its copies share one GL texture that goes with the last of them. Later tests
 * bind the texture to a unit, draw it through a shader into another texture, and fetch the frame
 * buffer and pixel buffers it owns. Most expected sizes are written as products, so that width,
 * height and bytes per pixel can be read off.
 */
#include "gl/Texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <functional>

#include "gl/FrameBuffer.h"
#include "gl/PixelBuffer.h"
#include "gl/support/GlDraw.h"
#include "gl/support/GlTestContext.h"

namespace {

using kelmotest::source;

class KelmoTexture : public kelmotest::GlTest {};

// Returns what f prints to stdout. The flush moves text still held by stdio into the capture
// before it is read. gtest allows one stdout capture at a time, so f must not start another.
std::string captured(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST_F(KelmoTexture, CreatesARectangleTextureWithItsFormats) {
    kelmo::Texture t(source());
    EXPECT_FALSE(t.isValid());
    ErrorValue err;
    // Only the create runs inside the capture; its result is kept outside, so the assertions below
    // run with stdout back in place.
    const std::string out = captured([&] {
        err = t.create(7, 5, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    });
    ASSERT_FALSE(err.isError()) << err.getMsg();
    EXPECT_TRUE(t.isValid());
    EXPECT_NE(t.getId(), 0u);
    EXPECT_EQ(t.getWidth(), 7);
    EXPECT_EQ(t.getHeight(), 5);
    EXPECT_EQ(t.getPlanes(), 3);
    EXPECT_EQ(t.getTarget(), static_cast<GLenum>(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(t.getInternalFormat().getFormat(), static_cast<GLenum>(GL_RGB16));
    EXPECT_EQ(t.getExternalFormat().getType(), static_cast<GLenum>(GL_UNSIGNED_SHORT));
    // Given just a plane count, create picks 16-bit samples: 3 planes x 2 bytes are 6 bytes a
    // pixel, 210 bytes in all.
    EXPECT_EQ(t.getDataSize(), 7 * 5 * 6);
    EXPECT_EQ(t.describe(), "7 x 5 Int: RGB 16-Bit int Ext: RGB unsigned short");
    // The sampler name contains the GL id, so it differs between textures that exist at the same
    // time.
    EXPECT_EQ(t.getSamplerName(), "uTex" + std::to_string(t.getId()));
    EXPECT_EQ(out, "Created texture " + std::to_string(t.getId()) +
                       " (width: 7, height: 5, planes: 3) [internal: RGB 16-Bit int, external: RGB unsigned short]\n");
}

TEST_F(KelmoTexture, CreatesLikeAnotherAnd2DAnd3DTextures) {
    kelmo::Texture model = kelmotest::makeTexture(3, 3, 1);
    kelmo::Texture like(source());
    // Formats and target come from the model, the size from the arguments: 9 x 4 pixels of 2 bytes
    // make 72 bytes, whereas the model is 3 x 3.
    ASSERT_FALSE(like.createLike(9, 4, model).isError());
    EXPECT_EQ(like.getInternalFormat().getFormat(), static_cast<GLenum>(GL_R16));
    EXPECT_EQ(like.getTarget(), static_cast<GLenum>(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(like.getDataSize(), 9 * 4 * 2);

    kelmo::Texture flat(source());
    // GL_REPEAT is accepted for a 2-D texture; the same wrapping on a rectangle texture is
    // refused.
    ASSERT_FALSE(flat.create(8, 2, 4, GL_TEXTURE_2D, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT).isError());
    EXPECT_EQ(flat.getDataSize(), 8 * 2 * 8);

    kelmo::Texture cube(source());
    const ErrorValue err =
        cube.create(4, 4, 3, GL_TEXTURE_3D, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    ASSERT_FALSE(err.isError()) << err.getMsg();
    // The depth is taken from the width, so 4 x 4 x 4 pixels of 6 bytes give 384 bytes.
    EXPECT_EQ(cube.getDataSize(), 4 * 4 * 4 * 6) << "a 3-D texture is a cube of its width";
}

// Frames of several thousand pixels a side in float formats pass 2 GiB.
static_assert(std::is_same<decltype(std::declval<const kelmo::Texture&>().getDataSize()), std::int64_t>::value,
              "texture data sizes are 64-bit");

TEST_F(KelmoTexture, ASecondCreateFailsAndLeavesTheTexture) {
    kelmo::Texture t = kelmotest::makeTexture(4, 2, 3);
    const GLuint id = t.getId();
    const ErrorValue err =
        t.create(8, 8, 1, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(err.getMsg(), "Error creating texture.\n  - Texture has already been created.");
    kelmo::Texture other(source());
    // The model was never created, yet the message is about t: the check for an existing texture
    // comes before anything is read from the model.
    EXPECT_EQ(t.createLike(2, 2, other).getMsg(), "Error creating texture.\n  - Texture has already been created.");
    // The refused calls asked for other sizes and plane counts, so any value they had stored would
    // show here.
    EXPECT_EQ(t.getId(), id);
    EXPECT_EQ(t.getWidth(), 4);
    EXPECT_EQ(t.getPlanes(), 3);
    EXPECT_TRUE(t.isValid());
}

TEST_F(KelmoTexture, RejectsBadParametersBeforeMakingAnything) {
    GLint limit = 0;
    // The limit depends on the GPU, so it is queried and the expected text is put together from
    // it.
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &limit);
    const std::string L = std::to_string(limit);
    const std::string W = std::to_string(limit + 1);
    struct Case {
        int width;
        GLenum target;
        GLint minFilter;
        GLint magFilter;
        GLint wrapS;
        std::string reason;
    };
    // Each row has one bad value and is otherwise valid, so the reason can only come from that
    // value. limit + 1 is the smallest width that must be refused.
    const Case cases[] = {
        {limit + 1, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
         L + " is the maximum width or height for a texture this GPU is supporting. Requested " + W + " x 4."},
        {4, GL_TEXTURE_1D, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, "Unknown texture format."},
        {4, GL_TEXTURE_2D, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE, "Unknown filter type."},
        {4, GL_TEXTURE_2D, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_CLAMP_TO_EDGE, "Unknown filter type."},
        {4, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_REPEAT,
         "GL_TEXTURE_RECTANGLE_ARB and repeated wrapping is not supported on most gfx hardware."},
    };
    for (const Case& c : cases) {
        kelmo::Texture t(source());
        const ErrorValue err = t.create(c.width, 4, 3, c.target, c.minFilter, c.magFilter, c.wrapS, GL_CLAMP_TO_EDGE);
        // The description already names the chosen formats but still says 0 x 0: the formats are
        // settled before the checks, while the size is not stored when a check fails.
        EXPECT_EQ(err.getMsg(),
                  "Error creating texture.\n  - Error creating texture (0 x 0 Int: RGB 16-Bit int Ext: RGB unsigned "
                  "short).\n  - " +
                      c.reason);
        EXPECT_FALSE(t.isValid());
        // An id of 0 means that no GL name was kept, so there is nothing to delete.
        EXPECT_EQ(t.getId(), 0u);
    }
    // Two planes fail while the format is being chosen. That comes before the other checks, so the
    // line describing the texture is absent from the message.
    kelmo::Texture two(source());
    EXPECT_EQ(two.create(4, 4, 2, GL_TEXTURE_2D, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE).getMsg(),
              "Error creating texture.\n  - Error choosing internal pixel format.\n  - Unhandled color plane count "
              "(color planes: 2, bytes per color: 2)");
}

TEST_F(KelmoTexture, OnePlaneOf32BitsIsALuminanceFloatTexture) {
    // The overload that takes a plane count picks 16-bit samples, so a float texture needs its two
    // formats chosen first and passed in.
    kelmoTextureInternalFormat in;
    kelmoTextureExternalFormat ex;
    ASSERT_FALSE(in.choose(1, 32).isError());
    ASSERT_FALSE(ex.choose(1, 32).isError());
    kelmo::Texture t(source());
    const ErrorValue err =
        t.create(5, 3, in, ex, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    ASSERT_FALSE(err.isError()) << err.getMsg();
    EXPECT_EQ(t.getInternalFormat().getFormat(), static_cast<GLenum>(GL_LUMINANCE32F_ARB));
    // "Unknown" is only the missing name of the luminance format; the texture is valid and holds 4
    // bytes a pixel, 60 in all.
    EXPECT_EQ(t.describe(), "5 x 3 Int: Unknown Ext: R float");
    EXPECT_EQ(t.getDataSize(), 5 * 3 * 4);
}

TEST_F(KelmoTexture, AFailedCreateDeletesTheNameItMade) {
    // A negative width passes the size check, then the allocation fails inside GL.
    GLuint probe = 0;
    // Makes and frees a name to learn where the driver is handing them out. The name create
    // generates probably falls on it or shortly after, which is why four names are checked below.
    glGenTextures(1, &probe);
    glDeleteTextures(1, &probe);
    kelmo::Texture t(source());
    const ErrorValue err =
        t.create(-3, 4, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    ASSERT_TRUE(err.isError());
    // Only the start of the line is matched, because the reason after it comes from GL.
    EXPECT_NE(err.getMsg().find("Error creating texture ("), std::string::npos) << err.getMsg();
    EXPECT_EQ(t.getId(), 0u);
    for (GLuint name = probe; name < probe + 4; ++name) {
        // glIsTexture is true only for a name that has been bound once, so this finds a texture
        // that was set up but not deleted.
        EXPECT_FALSE(glIsTexture(name)) << "texture " << name << " was left behind";
    }
    // Nothing stays bound or enabled, and the texture can still be made.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
    // A failed create leaves the handle empty, so a second attempt is allowed, unlike after a
    // successful one.
    EXPECT_FALSE(
        t.create(3, 4, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
            .isError());
}

TEST_F(KelmoTexture, CreateFailsWithoutACurrentContext) {
    std::string message;
    // The context belongs to the fixture's thread, so none is current in this one. The expected
    // text includes the formats, which shows that they are chosen before the context is checked.
    std::thread([&] {
        kelmo::Texture t(source());
        message = t.create(0, 0, 3, GL_TEXTURE_2D, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE).getMsg();
    }).join();
    EXPECT_EQ(message, "Error creating texture.\n  - Error creating texture (0 x 0 Int: RGB 16-Bit int Ext: RGB unsigned "
                       "short).\n  - No OpenGL context is current on this thread.");
}

TEST_F(KelmoTexture, SharedHandlesKeepTheTextureUntilTheLastCopyGoes) {
    // Held by pointer so that the test decides when this handle goes. The references then pass on:
    // first, copy and assigned share the texture, then copy and assigned, then assigned alone,
    // then last.
    auto first = std::make_unique<kelmo::Texture>(kelmotest::makeTexture(2, 2, 1));
    const GLuint id = first->getId();
    kelmo::Texture assigned(source());
    {
        kelmo::Texture copy(*first);
        assigned = copy;
        EXPECT_EQ(copy.getId(), id);
        first.reset();
        EXPECT_TRUE(glIsTexture(id));
        EXPECT_TRUE(copy.isValid());
    }
    EXPECT_TRUE(glIsTexture(id)) << "the assigned handle still holds it";
    std::unique_ptr<kelmo::Texture> last(new kelmo::Texture(assigned));
    // last still shares the texture, so replacing assigned must not destroy it.
    const std::string none = captured([&] { assigned = kelmo::Texture(source()); });
    EXPECT_EQ(none.find("Destroying"), std::string::npos);
    // Now the final reference goes, and the message and the deletion happen in this call.
    const std::string out = captured([&] { last.reset(); });
    EXPECT_EQ(out, "[kelmo::Gpu] Destroying Texture " + std::to_string(id) + ".\n");
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(KelmoTexture, BindsOnAUnitAndRejectsUnitsOutsideTheRange) {
    kelmo::Texture t = kelmotest::makeTexture(2, 2, 3);
    ASSERT_FALSE(t.bind(14).isError());
    // GL reports the binding of the active unit only, so the test selects unit 14 itself before it
    // asks.
    glActiveTextureARB(GL_TEXTURE0_ARB + 14);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), t.getId());
    ASSERT_FALSE(t.unbind().isError());
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(bound, 0);
    // Back to unit 0, which later GL calls take as the active one.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // Unit 14 is the last valid one, so 15 is the first refused. The count stays at 0, and no
    // unbind is due.
    EXPECT_EQ(t.bind(15).getMsg(),
              "Error binding texture.\n  - Error binding texture.\n  - Texture unit 15 is outside 0 to 14.");
    EXPECT_EQ(t.getBindCount(), 0);
}

TEST_F(KelmoTexture, RenderFlipsMirrorTheAxes) {
    // 3 x 2, one plane: row 0 = 1 2 3, row 1 = 4 5 6.
    const std::vector<std::uint16_t> data = {1, 2, 3, 4, 5, 6};
    kelmo::Texture src = kelmotest::makeTexture(3, 2, 1);
    ASSERT_FALSE(src.setData(data.data()).isError());
    kelmo::Shader copy(source());
    ASSERT_FALSE(copy.build("", kelmotest::kPassVertexShader, kelmotest::kCopyFragmentShader).isError());
    // Indexed by flip mode: 1 mirrors left to right, 2 top to bottom, and 3 does both. In mode 3
    // the sample 1 moves from the first column of row 0 to the last column of row 1, which
    // reverses the whole list.
    const std::vector<std::uint16_t> expected[4] = {
        {1, 2, 3, 4, 5, 6}, // as stored
        {3, 2, 1, 6, 5, 4}, // horizontal
        {4, 5, 6, 1, 2, 3}, // vertical
        {6, 5, 4, 3, 2, 1}, // both
    };
    for (int mode = 0; mode < 4; ++mode) {
        // A new target for each mode, so pixels of an earlier pass cannot make a later one
        // succeed.
        kelmo::Texture dst = kelmotest::makeTexture(3, 2, 1);
        kelmotest::drawThrough(copy, src, dst, mode);
        EXPECT_EQ(kelmotest::readBack(dst), expected[mode]) << "flip mode " << mode;
    }
}

TEST_F(KelmoTexture, OwnFrameBufferAndPixelBuffersAreMadeOnceAndKept) {
    kelmo::Texture t = kelmotest::makeTexture(5, 1, 3);
    kelmo::FrameBuffer& fb = t.getFrameBuffer();
    kelmo::PixelBuffer& read = t.getReadPixelBuffer();
    kelmo::PixelBuffer& write = t.getWritePixelBuffer();
    EXPECT_TRUE(fb.isValid());
    EXPECT_EQ(read.getMode(), 0);
    EXPECT_EQ(write.getMode(), 1);
    kelmo::Texture copy(t);
    // Addresses are compared, not contents: the buffers belong to the shared texture, so a copy
    // must hand out the same objects and not make its own.
    EXPECT_EQ(&copy.getFrameBuffer(), &fb);
    EXPECT_EQ(&copy.getReadPixelBuffer(), &read);
    EXPECT_EQ(&copy.getWritePixelBuffer(), &write);

    kelmo::Texture invalid(source());
    // getFrameBuffer returns a reference and has no way to return an error, so it throws the
    // ErrorValue. Catching it by hand lets the test read the message.
    try {
        invalid.getFrameBuffer();
        FAIL() << "no throw";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "Error creating framebuffer.\n  - Could not assign texture 0. The texture is invalid.");
    }
}

} // namespace
