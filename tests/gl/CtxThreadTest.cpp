/*
 * Checks the run loop of kelmoThread, which calls work() until stop() is seen, and the context
 * calls that kelmoCtxThread puts around it. Small subclasses count steps or log to a shared list,
 * so the tests can compare exact counts and call order.
 */
#include "gl/CtxThread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class CountingThread : public kelmoThread {
public:
    int steps = 0;
    // steps is at least 1 when compared, so -1 never matches and the loop runs until someone else
    // calls stop().
    int stopAfter = -1;
    void work() override {
        ++steps;
        if (steps == stopAfter) {
            stop();
        }
    }
};

TEST(KelmoThread, StopBeforeRunMeansNoWork) {
    CountingThread t;
    t.init();
    t.stop();
    t.run();
    EXPECT_EQ(t.steps, 0);
    t.run();
    EXPECT_EQ(t.steps, 0) << "the stop flag is never cleared";
}

TEST(KelmoThread, AStepThatStopsEndsTheLoopAfterIt) {
    CountingThread t;
    t.stopAfter = 3;
    t.run();
    EXPECT_EQ(t.steps, 3);
}

// No step count is checked, because stop() may land before the first step or after many. In either
// order run() must return, or join() would hang.
TEST(KelmoThread, StopFromAnotherThreadEndsTheLoop) {
    CountingThread t;
    std::thread runner([&t] { t.run(); });
    t.stop();
    runner.join();
    EXPECT_TRUE(t.isStopped());
}

// Records the manager calls in order.
class RecordingManager : public GlContextManager {
public:
    std::vector<std::string> calls;
    ErrorValue requestContext(kelmoCtxThread*) override {
        calls.push_back("request");
        // Failing here and in makeCurrent() lets the test show that work() and the release still
        // follow.
        return ErrorValue("no context today");
    }
    ErrorValue makeCurrent(kelmoCtxThread*) override {
        calls.push_back("current");
        return ErrorValue("still none");
    }
    ErrorValue releaseContext(kelmoCtxThread*) override {
        calls.push_back("release");
        return ErrorValue();
    }
};

class StepThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    // Stays null in the tests without a manager, where work() then only stops the loop.
    RecordingManager* manager = nullptr;
    void work() override {
        if (manager != nullptr) {
            manager->calls.push_back("work");
        }
        stop();
    }
};

TEST(KelmoCtxThread, RequestsOnInitAndBracketsTheLoopWithCurrentAndRelease) {
    RecordingManager manager;
    GlContextSource source(&manager);
    StepThread t(&source);
    t.manager = &manager;
    t.init();
    t.run();
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"request", "current", "work", "release"}))
        << "manager errors are ignored";
    EXPECT_EQ(t.getContextSource(), &source);
}

TEST(KelmoCtxThread, RunsWithoutContextWhenThereIsNoSourceOrManager) {
    StepThread none(nullptr);
    none.init();
    none.run();
    EXPECT_TRUE(none.isStopped());
    GlContextSource empty;
    StepThread noManager(&empty);
    noManager.init();
    noManager.run();
    EXPECT_TRUE(noManager.isStopped());
}

} // namespace
