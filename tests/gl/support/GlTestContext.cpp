#include "gl/support/GlTestContext.h"

#include "gl/GlHeaders.h"
#include "support/GpuTestContext.h"

namespace kelmotest {
namespace {

GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

GlContextSource* source() { return korvanetest::gpuSource(); }

const std::string& unavailableReason() { return korvanetest::gpuUnavailableReason(); }

void GlTest::SetUp() { KELMO_REQUIRE_GL(); }

void GlTest::TearDown() {
    if (!unavailableReason().empty()) {
        return;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL error was left pending";
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING_EXT), 0) << "a frame buffer was left bound";
    EXPECT_EQ(integer(GL_PIXEL_PACK_BUFFER_BINDING_ARB), 0) << "a pack buffer was left bound";
    EXPECT_EQ(integer(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB), 0) << "an unpack buffer was left bound";
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0) << "a program was left in use";
    EXPECT_EQ(integer(GL_ATTRIB_STACK_DEPTH), 0) << "server attributes were left pushed";
    EXPECT_EQ(integer(GL_PROJECTION_STACK_DEPTH), 1) << "the projection stack was left changed";
    EXPECT_EQ(integer(GL_MODELVIEW_STACK_DEPTH), 1) << "the model-view stack was left changed";
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_RECTANGLE_ARB), 0) << "a rectangle texture was left bound";
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 4) << "the unpack alignment was left changed";
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT), 4) << "the pack alignment was left changed";
    // A failed test must not spoil the next one.
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace kelmotest
