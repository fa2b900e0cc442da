#include "support/GpuTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>

#include "gl/EglContextManager.h"

namespace korvanetest {
namespace {

// A context thread whose loop never runs: only its context is used.
class ContextOnlyThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    void work() override {}
};

struct GpuState {
    EglContextManager manager;
    GlContextSource source{&manager};
    ContextOnlyThread thread{&source};
    std::string reason = "the context is not set up yet";
};

std::unique_ptr<GpuState>& state() {
    static std::unique_ptr<GpuState> s;
    return s;
}

class GpuEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        state().reset(new GpuState);
        GpuState& s = *state();
        // Runs whose tools cannot see into the driver (the thread sanitizer: Mesa is not instrumented)
        // switch OpenGL off: no context is made, and every GPU test skips itself.
        const char* off = std::getenv("KORVANE_TEST_NO_GL");
        if (off != nullptr && *off != '\0' && std::string(off) != "0") {
            s.reason = "OpenGL is switched off for this run (KORVANE_TEST_NO_GL)";
            std::printf("GPU tests are skipped: %s\n", s.reason.c_str());
            return;
        }
        ErrorValue err = s.manager.requestContext(&s.thread);
        if (!err.isError())
            err = s.manager.makeCurrent(&s.thread);
        if (err.isError()) {
            s.reason = err.getMsg();
            std::printf("GPU tests are skipped: %s\n", s.reason.c_str());
        } else {
            s.reason.clear();
        }
    }
    void TearDown() override { state().reset(); }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

} // namespace

GlContextSource* gpuSource() {
    return state() ? &state()->source : nullptr;
}

const std::string& gpuUnavailableReason() {
    static const std::string none = "the context is not set up";
    return state() ? state()->reason : none;
}

} // namespace korvanetest
