#include "gl/support/GlTestContext.h"

#include <cstdio>
#include <memory>

#include "gl/GlHeaders.h"

namespace kelmotest {
namespace {

struct GlState {
    EglContextManager manager;
    GlContextSource source{&manager};
    TestCtxThread thread{&source};
    std::string reason = "the context is not set up yet";
};

std::unique_ptr<GlState>& state() {
    static std::unique_ptr<GlState> s;
    return s;
}

class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        state().reset(new GlState);
        GlState& s = *state();
        ErrorValue err = s.manager.requestContext(&s.thread);
        if (!err.isError()) {
            err = s.manager.makeCurrent(&s.thread);
        }
        if (err.isError()) {
            s.reason = err.getMsg();
            std::printf("GPU tests are skipped: %s\n", s.reason.c_str());
        } else {
            s.reason.clear();
        }
    }
    void TearDown() override { state().reset(); }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

GlContextSource* source() { return state() ? &state()->source : nullptr; }

const std::string& unavailableReason() {
    static const std::string none = "the context is not set up";
    return state() ? state()->reason : none;
}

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
