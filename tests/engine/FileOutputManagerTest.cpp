#include "engine/FileOutputManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/MeState.h"
#include "engine/SaveCoordinatorTestSupport.h"
#include "foundation/LogCapture.h"

namespace {

size_t countOf(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

TEST(FileOutputManager, StartsTheSavingThreadWithoutAStatusSink) {
    MeState state;
    FileOutputManager manager(state);
    EXPECT_EQ(manager.getErrorObjectName(), "OutputManager");
    EXPECT_TRUE(manager.getSaveCoordinator().isRunning());
}

// stop on an idle coordinator: one wake-up, one pass, and it returns after the thread's signal.
TEST(FileOutputManager, StopOnAnIdleCoordinatorReturnsAfterOnePass) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    MeState state;
    FileOutputManager manager(state);
    manager.stop();
    const std::vector<std::string> lines = capture.bodies();
    EXPECT_EQ(countOf(lines, "SaveCoordinator::svc: Processing started."), 1u);
    EXPECT_EQ(countOf(lines, "SaveCoordinator::svc: mCondProcFinished.signal()"), 1u);
    EXPECT_EQ(countOf(lines, "SaveCoordinator::waitForProcessing: Finished."), 1u);
    EXPECT_EQ(countOf(lines, "SaveCoordinator::purgeQueue"), 1u);
    EXPECT_TRUE(manager.getSaveCoordinator().isRunning());
}

// What continues the sequence is saved by stop; what cannot is dropped unsaved.
TEST(FileOutputManager, StopSavesWhatIsInHandAndDropsTheRest) {
    MeState state;
    auto out = std::make_shared<savetest::RecordingWriter>("out");
    {
        FileOutputManager manager(state);
        SaveCoordinator& coordinator = manager.getSaveCoordinator();
        for (int32_t frame : {0, 1, 3}) {
            ASSERT_FALSE(coordinator.queueFrame(savetest::makeJob(frame, {{"out", out}})).isError());
        }
        manager.stop();
        EXPECT_EQ(coordinator.getQueuedFrameCount(), 0u);
        EXPECT_EQ(coordinator.getLastSavedFrame(), -1);
    }
    // The destructor's flush found nothing left.
    EXPECT_EQ(out->written(), (std::vector<std::string>{"out:0:4x2", "out:1:4x2"}));
}

// Destruction ends the thread by its hang-up message even when nothing was ever queued; many
// managers in a row leave no thread behind to wait for.
TEST(FileOutputManager, DestructionEndsTheSavingThread) {
    MeState state;
    for (int i = 0; i < 20; ++i) {
        FileOutputManager manager(state);
        if (i % 2 == 0) manager.stop();
    }
    EXPECT_FALSE(state.hasError());
}

}  // namespace
