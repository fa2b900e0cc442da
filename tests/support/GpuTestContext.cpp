#include "support/GpuTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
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
