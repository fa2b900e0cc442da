/*
 * Checks how a frame buffer is made from one texture or a list, how it is refused, bound and
 * unbound, and how copies share it. Outcomes are compared both with what the object reports and
 * with state read back from GL. A failed create leaves the object invalid, and an invalid object
 * neither binds nor touches GL's stacks on unbind. Successful binds are counted, so each needs its
 * own unbind before the earlier state returns.
 */
#include "gl/FrameBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "gl/Texture.h"
#include "gl/support/GlDraw.h"
#include "gl/support/GlTestContext.h"

namespace {

using kelmotest::source;

class KelmoFrameBuffer : public kelmotest::GlTest {};

// The start value of -1 keeps a refused query, which writes nothing, from passing as a real 0.
// There is room for one value only, so names that return several, such as GL_VIEWPORT, need an
// array of their own.
GLint integer(GLenum name) {
    GLint v = -1;
    glGetIntegerv(name, &v);
    return v;
}

TEST_F(KelmoFrameBuffer, AttachesTexturesAndTakesTheLargestSize) {
    kelmo::Texture a = kelmotest::makeTexture(6, 3, 3);
    kelmo::Texture b = kelmotest::makeTexture(4, 5, 3);
    kelmo::FrameBuffer fb(source());
    EXPECT_NE(fb.getId(), 0u) << "the name is made with the object";
    testing::internal::CaptureStdout();
    const ErrorValue err = fb.create(std::vector<kelmo::Texture*>{&a, &b});
    // Pushes text still in stdio's buffer to the captured stream before it is taken.
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    // The capture has already ended at this point, so the early return leaves stdout as it was.
    if (err.isError()) {
        // Drivers without mixed sizes refuse with the dimensions message.
        EXPECT_EQ(err.getMsg(), "Error creating framebuffer.\n  - Wrong dimensions. All dimensions must match.");
        return;
    }
    EXPECT_TRUE(fb.isValid());
    EXPECT_EQ(fb.getTextureCount(), 2);
    // Width and height are maximised separately: 6 comes from a and 5 from b, a size that neither
    // texture has.
    EXPECT_EQ(fb.getWidth(), 6);
    EXPECT_EQ(fb.getHeight(), 5);
    EXPECT_EQ(out, "[kelmo::FrameBuffer] Created framebuffer " + std::to_string(fb.getId()) + " for 2 texture(s) " +
                       std::to_string(a.getId()) + ", " + std::to_string(b.getId()) + "\n");
}

TEST_F(KelmoFrameBuffer, RejectsEmptyInvalidAndTooManyTextures) {
    kelmo::Texture good = kelmotest::makeTexture(2, 2, 3);
    kelmo::Texture invalid(source());
    const int maxAttachments = integer(GL_MAX_COLOR_ATTACHMENTS_EXT);
    // The smaller of the hardware's count and 16 applies: with 8 attachments the list below has 9
    // entries, with 32 it has 17.
    const int limit = maxAttachments < 16 ? maxAttachments : 16;
    // Repeats one valid texture, so no entry is invalid and the length alone is refused.
    std::vector<kelmo::Texture*> tooMany(static_cast<std::size_t>(limit + 1), &good);
    struct Case {
        std::vector<kelmo::Texture*> textures;
        std::string reason;
    };
    // The number in the message is the entry's position counted from 0, and a null pointer is
    // reported just like an invalid texture.
    const Case cases[] = {
        {{}, "Could not assign empty texture list."},
        {{&good, &invalid}, "Could not assign texture 1. The texture is invalid."},
        {{&good, nullptr}, "Could not assign texture 1. The texture is invalid."},
        {tooMany, "Could not attach " + std::to_string(limit + 1) +
                      " textures to framebuffer. The hardware supports only " + std::to_string(limit) +
                      " attachments."},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps one refusal from influencing the next.
        kelmo::FrameBuffer fb(source());
        EXPECT_EQ(fb.create(c.textures).getMsg(), "Error creating framebuffer.\n  - " + c.reason);
        EXPECT_FALSE(fb.isValid());
    }
}

TEST_F(KelmoFrameBuffer, AnIncompleteFrameBufferIsNotLeftBound) {
    // A depth-only texture is no colour attachment: the frame buffer stays incomplete.
    kelmoTextureInternalFormat depth(GL_DEPTH_COMPONENT24, 1);
    kelmoTextureExternalFormat depthExt(GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    kelmo::Texture t(source());
    const ErrorValue made =
        t.create(4, 4, depth, depthExt, GL_TEXTURE_2D, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    ASSERT_FALSE(made.isError()) << made.getMsg();
    kelmo::FrameBuffer fb(source());
    const ErrorValue err = fb.create(&t);
    ASSERT_TRUE(err.isError());
    // Finding the prefix at position 0 is a starts-with test; the reason after it is left open and
    // shown on failure.
    EXPECT_EQ(err.getMsg().rfind("Error creating framebuffer.\n  - ", 0), 0u) << err.getMsg();
    // Attaching needs the frame buffer bound, so create has to undo its own bind on the error path
    // as well.
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_FALSE(fb.isValid());
}

TEST_F(KelmoFrameBuffer, BindSetsViewportAndProjectionAndUnbindRestoresThem) {
    kelmo::Texture t = kelmotest::makeTexture(9, 7, 3);
    kelmo::FrameBuffer fb(source());
    ASSERT_FALSE(fb.create(&t).isError());
    // Differs from the 0, 0, 9, 7 that bind sets in all four values, so a missed restore shows.
    glViewport(1, 2, 3, 4);
    ASSERT_FALSE(fb.bind(0).isError());
    EXPECT_EQ(static_cast<GLuint>(integer(GL_FRAMEBUFFER_BINDING_EXT)), fb.getId());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 9, 7}));
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Elements 0 and 5 are the x and y scales of the matrix: 9 pixels span the clip range from -1
    // to 1, a length of 2, which gives 2/9 per pixel.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 9.0f);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 7.0f) << "y grows downwards";
    EXPECT_EQ(integer(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT0_EXT);
    // Nested binds of the same frame buffer are counted, not pushed again.
    ASSERT_FALSE(fb.bind(0).isError());
    EXPECT_EQ(integer(GL_ATTRIB_STACK_DEPTH), 1);
    // Two binds need two unbinds; the state is restored by the last one, so it is checked after
    // both.
    ASSERT_FALSE(fb.unbind().isError());
    ASSERT_FALSE(fb.unbind().isError());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

TEST_F(KelmoFrameBuffer, AnInvalidFrameBufferNeitherBindsNorPopsOnUnbind) {
    kelmo::FrameBuffer fb(source());
    // Three layers show here: the general bind, the frame buffer's own bind, and the cause.
    EXPECT_EQ(fb.bind(0).getMsg(),
              "Error binding texture.\n  - Error binding framebuffer.\n  - Frame buffer is invalid.");
    EXPECT_EQ(fb.getBindCount(), 0);
    // Not bound: the unbind must not pop the attribute and matrix stacks (the fixture checks them).
    EXPECT_FALSE(fb.unbind().isError());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(KelmoFrameBuffer, CopiesShareTheFrameBuffer) {
    kelmo::Texture t = kelmotest::makeTexture(2, 2, 1);
    GLuint id = 0;
    {
        kelmo::FrameBuffer fb(source());
        ASSERT_FALSE(fb.create(&t).isError());
        // Saved because both handles are gone when the name is checked.
        id = fb.getId();
        kelmo::FrameBuffer copy(fb);
        EXPECT_EQ(copy.getId(), id);
        EXPECT_TRUE(copy.isValid());
    }
    // The frame buffer is deleted once the last of the two handles goes at the end of the block.
    EXPECT_FALSE(glIsFramebufferEXT(id));
}

} // namespace
