#pragma once

#include <string>

#include "gl/CtxThread.h"

namespace korvanetest {

// The test binary's OpenGL context (EGL, surfaceless), made current on the main thread before the
// first test and released after the last. GPU objects of the tests are made with gpuSource().
GlContextSource* gpuSource();
// Empty when a context is current; else why there is none.
const std::string& gpuUnavailableReason();

} // namespace korvanetest

#define KORVANETEST_REQUIRE_GL()                                                                \
    do {                                                                                        \
        if (!::korvanetest::gpuUnavailableReason().empty()) {                                   \
            GTEST_SKIP() << "no OpenGL context: " << ::korvanetest::gpuUnavailableReason();      \
        }                                                                                       \
    } while (0)
