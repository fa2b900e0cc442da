/*
 * Checks that GL error codes become fixed texts and that a pending error surfaces as an
 * ErrorValue, thrown by checkGlError or returned by glErrorValue. Both take the error out of GL,
 * so a second call finds nothing.
 */
#include "gl/GlError.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "gl/GlHeaders.h"
#include "gl/support/GlTestContext.h"

namespace {

TEST(KelmoGlError, NamesEveryErrorCode) {
    const std::pair<unsigned, const char*> cases[] = {
        {1280, "GL_ERROR: Invalid enum"},
        {1281, "GL_ERROR: Invalid value"},
        {1282, "GL_ERROR: Invalid operation"},
        {1283, "GL_ERROR: Stack overflow"},
        {1284, "GL_ERROR: Stack underflow"},
        {1285, "GL_ERROR: Out of memory"},
        {1286, "GL_ERROR: Invalid framebuffer operation"},
        {32817, "GL_ERROR: Table too large"},
        {1287, "GL_ERROR: Unknown error 1287"},
    };
    // 1287 has no text of its own, so its number is appended to the general one.
    for (const auto& c : cases) {
        EXPECT_EQ(glErrorText(c.first), c.second);
    }
}

class KelmoGlErrorGl : public kelmotest::GlTest {};

TEST_F(KelmoGlErrorGl, ChecksThrowThePendingErrorAndClearIt) {
    EXPECT_NO_THROW(checkGlError());
    glPopAttrib(); // nothing pushed
    try {
        checkGlError();
        FAIL() << "no throw";
    } catch (const ErrorValue& e) {
        EXPECT_TRUE(e.isError());
        // The code is 0 although isError is true, so the code alone does not tell success from
        // failure.
        EXPECT_EQ(e.getErrorCode(), 0);
        EXPECT_EQ(e.getMsg(), "GL_ERROR: Stack underflow");
    }
    EXPECT_NO_THROW(checkGlError());
    // GL refuses widths of 0 or less, which leaves an error pending.
    glLineWidth(-1.0f);
    const ErrorValue value = glErrorValue();
    EXPECT_EQ(value.getMsg(), "GL_ERROR: Invalid value");
    EXPECT_FALSE(glErrorValue().isError());
}

TEST_F(KelmoGlErrorGl, ContextCheckFailsOnAThreadWithoutContext) {
    EXPECT_NO_THROW(checkGlContext());
    std::string message;
    // A new thread starts with no current context. The exception is caught inside it, since one
    // that left the thread function would end the process.
    std::thread([&] {
        try {
            checkGlContext();
        } catch (const ErrorValue& e) {
            message = e.getMsg();
        }
    }).join();
    EXPECT_EQ(message, "No OpenGL context is current on this thread.");
}

} // namespace
