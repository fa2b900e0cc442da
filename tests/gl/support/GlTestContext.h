#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gl/CtxThread.h"
#include "gl/EglContextManager.h"

namespace kelmotest {

// A context thread whose loop is never run: tests use only its context.
class TestCtxThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    void work() override {}
};

// The test binary's OpenGL context: opened once on the main thread before the first test, closed
// after the last. Every GPU object of the tests is made with source().
GlContextSource* source();
// Empty when a context is current; else why there is none.
const std::string& unavailableReason();

// Base of every GPU test: skips when no EGL display can be had, and checks after each test that
// the GL state was left clean (no error, nothing bound, every stack back at its depth).
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace kelmotest

#define KELMO_REQUIRE_GL()                                                             \
    do {                                                                               \
        if (!::kelmotest::unavailableReason().empty()) {                               \
            GTEST_SKIP() << "no OpenGL context: " << ::kelmotest::unavailableReason(); \
        }                                                                              \
    } while (0)
