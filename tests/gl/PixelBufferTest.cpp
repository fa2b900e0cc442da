/*
 * Checks pixel buffers made for a texture: size, target and messages per mode, errors from GL on
 * bind and unbind, refusal of unusable textures, and replacement by a second create. The buffer
 * takes its byte size from the texture, so a valid texture has to exist first. Creation and
 * destruction both print a line, which the tests capture.
 */
#include "gl/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "gl/Texture.h"
#include "gl/support/GlDraw.h"
#include "gl/support/GlTestContext.h"

namespace {

using kelmotest::source;

class KelmoPixelBuffer : public kelmotest::GlTest {};

TEST_F(KelmoPixelBuffer, IsSizedForItsTextureInBothModes) {
    kelmo::Texture t = kelmotest::makeTexture(7, 3, 3);
    struct Case {
        int mode;
        GLenum target;
        GLenum binding;
        const char* text;
    };
    // Mode 0 reads from the texture through a pack buffer. 7 stands for a value that is neither 0
    // nor 1, and it gives an unpack buffer just like 1.
    const Case cases[] = {{0, GL_PIXEL_PACK_BUFFER_ARB, GL_PIXEL_PACK_BUFFER_BINDING_ARB, "READ"},
                          {1, GL_PIXEL_UNPACK_BUFFER_ARB, GL_PIXEL_UNPACK_BUFFER_BINDING_ARB, "WRITE"},
                          {7, GL_PIXEL_UNPACK_BUFFER_ARB, GL_PIXEL_UNPACK_BUFFER_BINDING_ARB, "WRITE"}};
    for (const Case& c : cases) {
        // Held by pointer, so that the test chooses when it is destroyed and can capture the
        // message.
        auto pb = std::make_unique<kelmo::PixelBuffer>(source());
        testing::internal::CaptureStdout();
        const ErrorValue err = pb->create(&t, c.mode);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_FALSE(err.isError()) << err.getMsg();
        // Kept for the checks that follow the buffer's destruction.
        const GLuint id = pb->getId();
        EXPECT_TRUE(pb->isValid());
        EXPECT_EQ(pb->getTarget(), c.target);
        EXPECT_EQ(out, std::string("Created ") + c.text + " pixelbuffer " + std::to_string(id) + " for texture " +
                           std::to_string(t.getId()) + "\n");
        ASSERT_FALSE(pb->bind(0).isError());
        GLint bound = 0;
        glGetIntegerv(c.binding, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), id);
        GLint size = 0;
        glGetBufferParameterivARB(c.target, GL_BUFFER_SIZE_ARB, &size);
        // 7 x 3 pixels of 3 channels with 2 bytes each are 126 bytes; rows of 42 bytes are not
        // padded to 44.
        EXPECT_EQ(size, 7 * 3 * 6);
        ASSERT_FALSE(pb->unbind().isError());
        testing::internal::CaptureStdout();
        pb.reset();
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[kelmo::Gpu] Destroying pixelbuffer " + std::to_string(id) + ".\n");
        EXPECT_FALSE(glIsBufferARB(id));
    }
}

// Reaches the target, so that a test can hand GL one it refuses.
class TargetPixelBuffer : public kelmo::PixelBuffer {
public:
    using kelmo::PixelBuffer::PixelBuffer;
    // Returns a reference into the storage, so a test that changes the target must put the real
    // one back before the buffer is used normally.
    GLenum& target() { return pbStorage()->target; }
};

TEST_F(KelmoPixelBuffer, ABindGlRefusesIsReported) {
    kelmo::Texture t = kelmotest::makeTexture(4, 2, 3);
    TargetPixelBuffer pb(source());
    ASSERT_FALSE(pb.create(&t, 0).isError());
    const GLenum real = pb.target();
    pb.target() = GL_TEXTURE_2D;  // not a buffer target
    EXPECT_EQ(pb.bind(0).getMsg(), "Error binding texture.\n  - Error binding pixelbuffer.\n  - GL_ERROR: Invalid enum");
    EXPECT_EQ(pb.getBindCount(), 0);
    pb.target() = real;
    // Bound with the real target, so that the unbind is the call GL refuses.
    ASSERT_FALSE(pb.bind(0).isError());
    pb.target() = GL_TEXTURE_2D;
    EXPECT_EQ(pb.unbind().getMsg(),
              "Error unbinding texture.\n  - Error unbinding pixelbuffer.\n  - GL_ERROR: Invalid enum");
    EXPECT_EQ(pb.getBindCount(), 0);
    pb.target() = real;
    // The refused unbind ended the count but left the buffer bound in GL, so it is unbound
    // directly here.
    glBindBufferARB(real, 0);
}

TEST_F(KelmoPixelBuffer, RejectsAMissingOrInvalidTexture) {
    kelmo::Texture invalid(source());
    kelmo::PixelBuffer pb(source());
    // A null pointer and an invalid texture get the same message, with no outer line before it.
    EXPECT_EQ(pb.create(nullptr, 0).getMsg(), "Could not assign texture. The texture is invalid.");
    EXPECT_EQ(pb.create(&invalid, 1).getMsg(), "Could not assign texture. The texture is invalid.");
    EXPECT_FALSE(pb.isValid());
}

TEST_F(KelmoPixelBuffer, ASecondCreateReplacesTheBufferWithoutLeakingIt) {
    kelmo::Texture t = kelmotest::makeTexture(3, 3, 1);
    kelmo::PixelBuffer pb(source());
    ASSERT_FALSE(pb.create(&t, 0).isError());
    // Saved now, because getId gives the new buffer's name after the second create.
    const GLuint first = pb.getId();
    ASSERT_FALSE(pb.create(&t, 1).isError());
    EXPECT_FALSE(glIsBufferARB(first));
    EXPECT_EQ(pb.getMode(), 1);
}

} // namespace
