/*
 * Moves 16-bit pixels between memory and textures and compares them exactly. Data goes up through
 * setData or a buffer mapped for WRITE, and comes back through one mapped for READ. A map has to
 * be paired with an unmap of the same mode, and the texture stays bound in between. Further tests
 * check that helper objects are reused, that the caller's pixel-store state survives, and that
 * failures leave nothing bound.
 */
#include "gl/PixelTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gl/FrameBuffer.h"
#include "gl/PixelBuffer.h"
#include "gl/Texture.h"
#include "gl/support/GlDraw.h"
#include "gl/support/GlTestContext.h"

namespace {

using kelmotest::source;

class KelmoPixelTransfer : public kelmotest::GlTest {};

// A texture takes width * height * planes values of 2 bytes: 7 x 5 x 3 is 105 values or 210 bytes,
// in rows of 42 bytes.
struct Size {
    int width;
    int height;
    int planes;
};

// Odd widths make rows whose byte length is no multiple of 4: with GL's default alignment they
// would be read skewed and past the end of the caller's buffer.
const Size kSizes[] = {{7, 5, 3}, {33, 3, 1}, {1, 1, 3}, {5, 7, 4}, {64, 16, 3}, {3, 9, 1}, {255, 2, 3}};

TEST_F(KelmoPixelTransfer, UploadDrawAndReadBackAreExact) {
    kelmo::Shader invert(source());
    ASSERT_FALSE(invert.build("", kelmotest::kPassVertexShader, kelmotest::kInvertFragmentShader).isError());
    for (const Size& s : kSizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " x " << s.planes);
        kelmo::Texture src = kelmotest::makeTexture(s.width, s.height, s.planes);
        kelmo::Texture dst(source());
        ASSERT_FALSE(dst.createLike(s.width, s.height, src).isError());
        // The caller's buffer holds exactly the data size: any overread is out of bounds.
        const std::vector<std::uint16_t> data =
            kelmotest::samples(static_cast<std::size_t>(s.width * s.height * s.planes), s.width * 31 + s.planes);
        // setData gets a bare pointer and no length, so the vector must match the texture's own
        // byte count before the call.
        ASSERT_EQ(static_cast<std::int64_t>(data.size() * 2), src.getDataSize());
        const ErrorValue err = src.setData(data.data());
        ASSERT_FALSE(err.isError()) << err.getMsg();
        // Drawing inverted and not plain shows that the pixels really passed through the shader.
        kelmotest::drawThrough(invert, src, dst);
        std::vector<std::uint16_t> expected(data.size());
        for (std::size_t i = 0; i < data.size(); ++i) {
            // Inverting a normalised 16-bit value v gives 65535 - v, so 1000 becomes 64535.
            expected[i] = static_cast<std::uint16_t>(65535 - data[i]);
        }
        EXPECT_EQ(kelmotest::readBack(dst), expected);
        // The source must come through the draw unchanged.
        EXPECT_EQ(kelmotest::readBack(src), data);
    }
}

TEST_F(KelmoPixelTransfer, WriteThroughAMappedBufferAndReadItBack) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " x " << s.planes);
        kelmo::Texture t = kelmotest::makeTexture(s.width, s.height, s.planes);
        const std::vector<std::uint16_t> data =
            kelmotest::samples(static_cast<std::size_t>(s.width * s.height * s.planes), s.height * 7 + 1);
        void* mapped = nullptr;
        ErrorValue err = kelmoPixelTransfer::map(t, &mapped, kelmoPixelTransfer::WRITE);
        ASSERT_FALSE(err.isError()) << err.getMsg();
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(t.getBindCount(), 1) << "the texture stays bound from map to unmap";
        // Filled between map and unmap, the only span in which the pointer may be used; the
        // texture is read back after the unmap.
        std::memcpy(mapped, data.data(), data.size() * 2);
        err = kelmoPixelTransfer::unmap(t, kelmoPixelTransfer::WRITE);
        ASSERT_FALSE(err.isError()) << err.getMsg();
        EXPECT_EQ(t.getBindCount(), 0);
        EXPECT_EQ(kelmotest::readBack(t), data);
    }
}

TEST_F(KelmoPixelTransfer, ReadBackReusesTheTexturesFrameAndPixelBuffer) {
    kelmo::Texture t = kelmotest::makeTexture(3, 2, 3);
    const std::vector<std::uint16_t> data = kelmotest::samples(18, 3);
    ASSERT_FALSE(t.setData(data.data()).isError());
    // This first read makes sure that the frame buffer and pixel buffer exist. Creating either
    // prints a line, so silence during the second read shows that both were reused.
    EXPECT_EQ(kelmotest::readBack(t), data);
    const GLuint fb = t.getFrameBuffer().getId();
    const GLuint pb = t.getReadPixelBuffer().getId();
    testing::internal::CaptureStdout();
    EXPECT_EQ(kelmotest::readBack(t), data);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing new was made";
    EXPECT_EQ(t.getFrameBuffer().getId(), fb);
    EXPECT_EQ(t.getReadPixelBuffer().getId(), pb);
}

TEST_F(KelmoPixelTransfer, TransfersIgnoreAndKeepTheCallersPixelStore) {
    kelmo::Texture t = kelmotest::makeTexture(5, 3, 3);
    const std::vector<std::uint16_t> data = kelmotest::samples(45, 11);
    // A caller that left odd pixel-store state and an unpack buffer bound.
    GLuint stray = 0;
    glGenBuffersARB(1, &stray);
    // While an unpack buffer is bound, GL takes an upload's data pointer as an offset into that
    // buffer. The upload must therefore set it aside and bind it again afterwards.
    glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, stray);
    // Far smaller than the 5 * 3 * 3 * 2 = 90 bytes of the texture, so it could not supply the
    // upload.
    glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, 16, nullptr, GL_STREAM_DRAW_ARB);
    // With alignment 8 a row of 30 bytes would be stepped over as 32, and the row length of 2
    // below is shorter than the texture's 5 pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 1);
    const ErrorValue err = t.setData(data.data());
    EXPECT_FALSE(err.isError()) << err.getMsg();
    GLint value = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB, &value);
    EXPECT_EQ(static_cast<GLuint>(value), stray);
    glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
    EXPECT_EQ(kelmotest::readBack(t), data);
    // Read after both an upload and a read-back, so each of them must have kept these settings.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 8);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &value);
    EXPECT_EQ(value, 2);
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 8);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &value);
    EXPECT_EQ(value, 1);
    // Back to GL's defaults, because this state belongs to the context and not to the test.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glDeleteBuffersARB(1, &stray);
}

TEST_F(KelmoPixelTransfer, ExplicitFormatsReadAndWriteOtherLayouts) {
    // An RGB texture read as RGBA: alpha comes back as 1.0 (65535).
    kelmo::Texture t = kelmotest::makeTexture(3, 1, 3);
    const std::vector<std::uint16_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_FALSE(t.setData(data.data()).isError());
    const kelmoTextureExternalFormat rgba(GL_RGBA, GL_UNSIGNED_SHORT);
    void* mapped = nullptr;
    ASSERT_FALSE(kelmoPixelTransfer::map(t, &mapped, kelmoPixelTransfer::READ, rgba).isError());
    // Three pixels with four channels make 12 values or 24 bytes, against 9 values in the upload.
    std::vector<std::uint16_t> out(12);
    std::memcpy(out.data(), mapped, 24);
    // Unmap is given the same external format that map was called with.
    ASSERT_FALSE(kelmoPixelTransfer::unmap(t, kelmoPixelTransfer::READ, t.getInternalFormat(), rgba).isError());
    EXPECT_EQ(out, (std::vector<std::uint16_t>{1, 2, 3, 65535, 4, 5, 6, 65535, 7, 8, 9, 65535}));
}

TEST_F(KelmoPixelTransfer, FailuresOnInvalidTexturesLeaveNothingBound) {
    kelmo::Texture invalid(source());
    EXPECT_EQ(invalid.setData(nullptr).getMsg(), "Error copying memory to texture (id: 0).\n  - The texture is invalid.");
    // Starts as a non-null dummy, so the check below shows that a failed map clears the caller's
    // pointer.
    void* mapped = reinterpret_cast<void*>(1);
    EXPECT_EQ(kelmoPixelTransfer::map(invalid, &mapped, kelmoPixelTransfer::READ).getMsg(),
              "Error mapping memory for READ.\n  - The texture is invalid.");
    EXPECT_EQ(mapped, nullptr);
    EXPECT_EQ(kelmoPixelTransfer::map(invalid, &mapped, kelmoPixelTransfer::WRITE).getMsg(),
              "Error mapping memory for WRITE.\n  - The texture is invalid.");
    EXPECT_EQ(invalid.getBindCount(), 0);
    // The fixture checks that no frame buffer, buffer or attribute was left behind.
}

// Needs no context, as it only compares addresses. The lock is the same for two sources and for
// null, so a holder for one source keeps out holders for another.
TEST(KelmoPixelTransferLock, IsOneMutexForEveryContextSource) {
    GlContextSource a;
    GlContextSource b;
    EXPECT_EQ(&kelmo::getPixelTransferLock(&a), &kelmo::getPixelTransferLock(&b));
    EXPECT_EQ(&kelmo::getPixelTransferLock(nullptr), &kelmo::getPixelTransferLock(&a));
}

} // namespace
