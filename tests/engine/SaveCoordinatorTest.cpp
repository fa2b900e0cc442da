/*
 * Runs the saving coordinator against recording writers and sinks, so that written frames, status
 * texts and log lines can be compared exactly. Jobs enter through queueFrame, the coordinator's
 * thread saves them in frame order, and waitForProcessing lets the test look at the result after a
 * pass. Some tests call saveImages or flushQueue directly, block a producer until its frame is
 * saved, or purge the queue. Log order serves as evidence where thread timing cannot be seen from
 * outside. The MeState, and any sink given to the constructor, is declared before the coordinator
 * because its destructor can still save jobs and report errors.
 */
#include "engine/SaveCoordinator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "engine/MeState.h"
#include "engine/SaveCoordinatorTestSupport.h"
#include "foundation/LogCapture.h"
#include "foundation/parallel/NoNewThreads.h"

namespace {

using savetest::makeJob;
using savetest::RecordingSink;
using savetest::RecordingWriter;

// The writer is shared between the test and the jobs, so the test can still read its records after
// the jobs are gone. Frame numbers in fail make addImage return an error and record nothing.
std::shared_ptr<RecordingWriter> writer(const std::string& name, std::set<int32_t> fail = {}) {
    return std::make_shared<RecordingWriter>(name, fail);
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Gives the index of the first line containing the text, or lines.size() if there is none. Callers
// have to rule out that value before using the index as a position.
size_t indexOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) return i;
    }
    return lines.size();
}

TEST(SaveCoordinator, SavesQueuedFramesInFrameOrderOnlyOnceTheSequenceContinues) {
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    EXPECT_TRUE(coordinator.isRunning());
    EXPECT_EQ(coordinator.getErrorObjectName(), "SaveCoordinator");
    auto out = writer("out");
    auto aux = writer("aux");

    // Frames arrive as 2, 1, 0. The next frame to save is the last saved one plus one, which is 0
    // at the start, so the first two have to stay queued.
    ASSERT_FALSE(coordinator.queueFrame(makeJob(2, {{"out", out}, {"aux", aux}})).isError());
    ASSERT_FALSE(coordinator.queueFrame(makeJob(1, {{"out", out}, {"aux", aux}})).isError());
    coordinator.waitForProcessing();
    // Frame 0 has not come: nothing may be written yet.
    EXPECT_TRUE(out->written().empty());
    EXPECT_EQ(coordinator.getQueuedFrameCount(), 2u);
    EXPECT_EQ(coordinator.getLastSavedFrame(), -1);

    ASSERT_FALSE(coordinator.queueFrame(makeJob(0, {{"out", out}, {"aux", aux}})).isError());
    coordinator.waitForProcessing();
    // Frame 0 closes the gap and one wait is enough for all three. The "4x2" is width by height,
    // from job images of 2 rows and 4 columns.
    EXPECT_EQ(out->written(), (std::vector<std::string>{"out:0:4x2", "out:1:4x2", "out:2:4x2"}));
    EXPECT_EQ(aux->written(), (std::vector<std::string>{"aux:0:4x2", "aux:1:4x2", "aux:2:4x2"}));
    EXPECT_EQ(coordinator.getQueuedFrameCount(), 0u);
    EXPECT_EQ(coordinator.getLastSavedFrame(), 2);
    EXPECT_FALSE(state.hasError());
}

TEST(SaveCoordinator, RefusesJobsThatCouldNeverBeSavedInOrder) {
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    auto out = writer("out");
    ASSERT_FALSE(coordinator.queueFrame(makeJob(0, {{"out", out}})).isError());
    coordinator.waitForProcessing();
    // Frame 1 is missing, so frame 2 stays in the queue. That makes the duplicate case below
    // possible and accounts for the final count of 1.
    ASSERT_FALSE(coordinator.queueFrame(makeJob(2, {{"out", out}})).isError());

    struct Case {
        std::unique_ptr<SaveFrameJob> job;
        const char* message;
    };
    Case cases[] = {
        {nullptr, "queueFrame: No frame job given."},
        {makeJob(-1, {{"out", out}}), "queueFrame: Invalid frame number -1 (frames are numbered from 0)."},
        {makeJob(0, {{"out", out}}), "queueFrame: Frame 0 comes too late: frame 0 has been saved already."},
        {makeJob(2, {{"out", out}}), "queueFrame: Frame 2 is already queued."},
    };
    // Taken by non-const reference because each job is moved out of its case into the coordinator.
    for (Case& c : cases) {
        const ErrorValue result = coordinator.queueFrame(std::move(c.job));
        EXPECT_TRUE(result.isError()) << c.message;
        EXPECT_EQ(result.getMsg(), c.message);
    }
    // A refused job leaves no trace: the queue still holds only the first frame 2, and nothing
    // more has been written.
    EXPECT_EQ(coordinator.getQueuedFrameCount(), 1u);
    EXPECT_EQ(out->written(), (std::vector<std::string>{"out:0:4x2"}));
}

// A frame whose writer fails is reported (log, global error) and passed over; the frames after it
// are still saved and the thread keeps working.
TEST(SaveCoordinator, FailedFrameIsReportedAndTheSequenceGoesOn) {
    struct Case {
        // The writer for frame 1 only. A null pointer gives the job a sequence without a writer,
        // which has to fail with an error of its own.
        std::shared_ptr<ImageSequenceWriter> second;
        const char* globalError;
        const char* logged;
    };
    const Case cases[] = {
        {writer("out", {1}), "svc: Error while saving frame 1.\n  - disk full at frame 1",
         "SaveCoordinator::svc: Could not add image 1 to out sequence."},
        {nullptr, "svc: Error while saving frame 1.\n  - Internal error: Empty out image sequence.",
         "SaveCoordinator::saveImages: Frame 1 has empty out image sequence."},
    };
    for (const Case& c : cases) {
        testutil::CaptureOutput& capture = testutil::globalCapture();
        MeState state;
        SaveCoordinator coordinator(state, nullptr);
        auto good = writer("out");
        ASSERT_FALSE(coordinator.queueFrame(makeJob(0, {{"out", good}})).isError());
        ASSERT_FALSE(coordinator.queueFrame(makeJob(1, {{"out", c.second}})).isError());
        ASSERT_FALSE(coordinator.queueFrame(makeJob(2, {{"out", good}})).isError());
        coordinator.waitForProcessing();
        // Frame 1 never goes to this writer, so its record jumps from 0 to 2.
        EXPECT_EQ(good->written(), (std::vector<std::string>{"out:0:4x2", "out:2:4x2"}));
        // A failed frame still moves the sequence forward. If it did not, frame 2 would wait for
        // frame 1 for good.
        EXPECT_EQ(coordinator.getLastSavedFrame(), 2);
        ASSERT_TRUE(state.hasError());
        EXPECT_EQ(state.getError().getMsg(), c.globalError);
        EXPECT_TRUE(contains(capture.bodies(), c.logged)) << c.logged;
        EXPECT_TRUE(coordinator.isRunning());
    }
}

TEST(SaveCoordinator, SaveImagesWritesEverySequenceAndThrowsTheFirstFailure) {
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    RecordingSink sink;
    auto a = writer("a");
    auto b = writer("b", {3});

    // Called directly, saveImages works on the test's thread and bypasses the queue, so frame 4
    // may be written before frame 3, and errors arrive as exceptions.
    coordinator.saveImages(*makeJob(4, {{"a", a}, {"b", b}}), &sink);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"status:Saved a image to file '/out/a4.jpg'",
                                                      "status:Saved b image to file '/out/b4.jpg'"}));

    try {
        // Sequence c uses the same writer as a, so reaching it would show up as a second "a:3:4x2"
        // in the record. The null sink means that no status texts are wanted.
        coordinator.saveImages(*makeJob(3, {{"a", a}, {"b", b}, {"c", a}}), nullptr);
        FAIL() << "no error thrown";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "disk full at frame 3");
        EXPECT_EQ(e.getErrorCode(), 5);
    }
    // Sequence a of frame 3 was written before b failed; c was not reached.
    EXPECT_EQ(a->written(), (std::vector<std::string>{"a:4:4x2", "a:3:4x2"}));
}

TEST(SaveCoordinator, StatusSinkGetsPreviewAndFrameTexts) {
    MeState state;
    // Declared before the coordinator so that it is destroyed after it; the saving thread sends
    // texts to this sink.
    RecordingSink sink;
    SaveCoordinator coordinator(state, &sink);
    auto out = writer("out");

    std::unique_ptr<SaveFrameJob> first = makeJob(0, {{"out", out}});
    // The arguments are planes, rows and columns, so 9 rows and 16 columns are reported as
    // "preview:16x9".
    first->preview = savetest::makeImage(3, 9, 16);
    // Frame 0 is given absolute position 7, so the two numbers can be told apart in the status
    // text.
    first->request = ImageDefinition(0, 7, "frame", "", 0);
    first->wantsStatusText = true;
    ASSERT_FALSE(coordinator.queueFrame(std::move(first)).isError());
    // This job has no preview and leaves wantsStatusText at its default, so it ends with the
    // missing preview error and sends no frame text.
    ASSERT_FALSE(coordinator.queueFrame(makeJob(1, {{"out", out}})).isError());
    coordinator.waitForProcessing();

    // Within a frame the file texts come first, then the preview, then the frame text.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "status:Saved out image to file '/out/out0.jpg'",
                                "preview:16x9",
                                "status:Frame 0 (abs. pos. 7): ",
                                "status:Saved out image to file '/out/out1.jpg'",
                                "error:No preview image was created.",
                            }));
}

TEST(SaveCoordinator, BlockedProducerIsReleasedOnceItsFrameIsSaved) {
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    auto out = writer("out");
    std::atomic<bool> released(false);
    // Sets the flag only after blockUntilSaved has returned, so a false flag below means that the
    // producer is still held.
    std::thread producer([&] {
        coordinator.blockUntilSaved(1);
        released = true;
    });
    while (coordinator.getBlockedFrameCount() == 0) std::this_thread::yield();

    ASSERT_FALSE(coordinator.queueFrame(makeJob(0, {{"out", out}})).isError());
    coordinator.waitForProcessing();
    // Saving frame 0 must not free a producer that waits for frame 1. The check is meaningful
    // because the loop above has made sure the producer is already blocked.
    EXPECT_FALSE(released.load());
    EXPECT_EQ(coordinator.getBlockedFrameCount(), 1u);

    ASSERT_FALSE(coordinator.queueFrame(makeJob(1, {{"out", out}})).isError());
    // Returns only once the producer has been let go, so no further wait for the saving thread is
    // needed.
    producer.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(coordinator.getBlockedFrameCount(), 0u);

    // A frame that has been saved already does not block.
    coordinator.blockUntilSaved(0);
    // These calls run on the test's own thread, so blocking on a saved frame would hang the test.
    coordinator.blockUntilSaved(1);
    EXPECT_EQ(coordinator.getBlockedFrameCount(), 0u);
}

TEST(SaveCoordinator, PurgeDropsJobsReleasesProducersAndStartsOverAtFrameZero) {
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    auto out = writer("out");

    // An empty queue: only the last saved frame goes back to -1.
    ASSERT_FALSE(coordinator.queueFrame(makeJob(0, {{"out", out}})).isError());
    coordinator.waitForProcessing();
    EXPECT_EQ(coordinator.getLastSavedFrame(), 0);
    coordinator.purgeQueue();
    EXPECT_EQ(coordinator.getLastSavedFrame(), -1);
    EXPECT_EQ(out->written(), (std::vector<std::string>{"out:0:4x2"}));

    // Frame 3 cannot become next while frame 0 is missing, so only the purge can release the
    // producer that waits for it.
    ASSERT_FALSE(coordinator.queueFrame(makeJob(3, {{"out", out}})).isError());
    std::thread producer([&] { coordinator.blockUntilSaved(3); });
    while (coordinator.getBlockedFrameCount() == 0) std::this_thread::yield();
    // The purge comes after the producer is counted as blocked. If it came earlier, the producer
    // could start waiting afterwards, with nothing left to release it, and join would never
    // return.
    coordinator.purgeQueue();
    producer.join();
    EXPECT_EQ(coordinator.getQueuedFrameCount(), 0u);
    EXPECT_EQ(coordinator.getBlockedFrameCount(), 0u);

    // Frame 0 is expected again.
    ASSERT_FALSE(coordinator.queueFrame(makeJob(0, {{"out", out}})).isError());
    coordinator.waitForProcessing();
    // Frame 0 is written twice. Without the reset to -1 the second job would be refused as coming
    // too late.
    EXPECT_EQ(out->written(), (std::vector<std::string>{"out:0:4x2", "out:0:4x2"}));
}

// Jobs that never became next (frame 0 missing) are saved by the destructor's flush, each of them
// even when one fails.
TEST(SaveCoordinator, DestructionSavesEveryJobLeftInTheQueue) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    // Kept outside the block so that its record can be read after the coordinator is destroyed.
    // Frame 2 is the one that fails.
    auto out = writer("out", {2});
    {
        MeState state;
        SaveCoordinator coordinator(state, nullptr);
        for (int32_t frame : {1, 2, 3}) {
            ASSERT_FALSE(coordinator.queueFrame(makeJob(frame, {{"out", out}})).isError());
        }
        // Lets an ordinary pass look at the queue and leave it alone, so the writes seen later can
        // only come from the destruction.
        coordinator.waitForProcessing();
        EXPECT_TRUE(out->written().empty());
    }
    // Frame 3 follows the failed frame 2, which shows that the flush does not stop at an error.
    EXPECT_EQ(out->written(), (std::vector<std::string>{"out:1:4x2", "out:3:4x2"}));
    const std::vector<std::string> lines = capture.bodies();
    for (const char* text : {" WAR: SaveCoordinator::flushQueue: Frame 1 was left in queue.",
                             " WAR: SaveCoordinator::flushQueue: Frame 3 was left in queue.",
                             " ERR: SaveCoordinator::flushQueue: Error while flushing the saving queue : disk full at "
                             "frame 2."}) {
        EXPECT_TRUE(contains(lines, text)) << text;
    }
}

TEST(SaveCoordinator, FlushQueueReportsWhetherEveryJobWasSaved) {
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    // An empty queue counts as success.
    EXPECT_EQ(coordinator.flushQueue(), 0);
    // Frames 0 to 4 are missing, so the saving thread leaves this job for the flush, whose only
    // write then fails.
    ASSERT_FALSE(coordinator.queueFrame(makeJob(5, {{"out", writer("out", {5})}})).isError());
    EXPECT_EQ(coordinator.flushQueue(), -1);
    // The failed job is removed from the queue as well, but it does not count as saved, so the
    // last saved frame stays at -1.
    EXPECT_EQ(coordinator.getQueuedFrameCount(), 0u);
    EXPECT_EQ(coordinator.getLastSavedFrame(), -1);
}

TEST(SaveCoordinator, WaitOnAnIdleThreadMakesOnePassAndReturnsAfterItsSignal) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    coordinator.waitForProcessing();
    const std::vector<std::string> lines = capture.bodies();
    const size_t started = indexOf(lines, "SaveCoordinator::waitForProcessing: Started.");
    const size_t pass = indexOf(lines, "SaveCoordinator::svc: Processing started.");
    const size_t signal = indexOf(lines, "SaveCoordinator::svc: mCondProcFinished.signal()");
    const size_t finished = indexOf(lines, "SaveCoordinator::waitForProcessing: Finished.");
    // Together with the rising order below, this one bound proves that all four lines were found,
    // since a missing line would have the index lines.size().
    ASSERT_LT(finished, lines.size());
    EXPECT_LT(started, pass);
    EXPECT_LT(pass, signal);
    EXPECT_LT(signal, finished);
    // Exactly one pass has run, the one that the wait itself asked for.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("svc: Processing started.") != std::string::npos; }),
              1);
}

// Writes like a RecordingWriter, but holds the saving thread inside frame 0 until the test lets go.
class GatedWriter : public RecordingWriter {
public:
    // mLeave is initialised from mLeavePromise, so the promise has to stay declared before it;
    // members are initialised in declaration order.
    GatedWriter() : RecordingWriter("out"), mLeave(mLeavePromise.get_future().share()) {}
    ErrorValue addImage(int32_t frameNumber, const Orvik::img<unsigned short>& image) override {
        // Only frame 0 is held, and it may be written only once per writer: a second set_value on
        // the same promise throws. The wait comes before the base class takes its lock, so
        // written() stays usable meanwhile.
        if (frameNumber == 0) {
            entered.set_value();
            mLeave.wait();
        }
        return RecordingWriter::addImage(frameNumber, image);
    }
    // May be called once. Until then the saving thread stays in addImage, so a test that skips it
    // would hang when the coordinator is destroyed.
    void leave() { mLeavePromise.set_value(); }
    std::promise<void> entered;

private:
    std::promise<void> mLeavePromise;
    std::shared_future<void> mLeave;
};

// A wait that starts while the thread is busy with an earlier pass posts a wake-up of its own and
// returns only after the pass for it: the busy pass may have missed frames queued since it began.
TEST(SaveCoordinator, WaitDuringABusyPassReturnsOnlyAfterAPassOfItsOwn) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    auto gate = std::make_shared<GatedWriter>();
    // The future is taken before the job is queued, so it is in place when the saving thread sets
    // the promise.
    std::future<void> entered = gate->entered.get_future();
    ASSERT_FALSE(coordinator.queueFrame(makeJob(0, {{"out", gate}})).isError());
    entered.wait();  // the thread is inside the pass of frame 0
    std::thread waiter([&] { coordinator.waitForProcessing(); });
    // The wait has made up its mind once it waits on the condition.
    for (int i = 0; i < 2000 && !contains(capture.bodies(), "waitForProcessing: mCondProcFinished.wait()"); ++i) {
        // Polls the log for at most 2000 times 5 ms, about 10 seconds, and then goes on, so a
        // missing line cannot hang the test here.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gate->leave();
    waiter.join();
    const std::vector<std::string> lines = capture.bodies();
    const size_t finished = indexOf(lines, "SaveCoordinator::waitForProcessing: Finished.");
    ASSERT_LT(finished, lines.size());
    // Counts only the passes begun before the wait finished: the one held at frame 0 and the one
    // made for the waiter. A count of 1 would mean that the wait had returned on the strength of
    // the busy pass.
    EXPECT_EQ(std::count_if(lines.begin(), lines.begin() + static_cast<long>(finished),
                            [](const std::string& l) { return l.find("svc: Processing started.") != std::string::npos; }),
              2);
    // The second pass finds nothing left to save, so frame 0 is written only once.
    EXPECT_EQ(gate->written(), std::vector<std::string>{"out:0:4x2"});
}

// Waits from several threads at once while frames arrive: each returns once its pass has run.
TEST(SaveCoordinator, ConcurrentWaitersAndProducersAllReturn) {
    MeState state;
    SaveCoordinator coordinator(state, nullptr);
    auto out = writer("out");
    std::thread producer([&] {
        for (int32_t frame = 0; frame < 50; ++frame) {
            EXPECT_FALSE(coordinator.queueFrame(makeJob(frame, {{"out", out}})).isError());
        }
    });
    // Four threads make ten waits each with no tie to the producer, so a wait may meet an empty,
    // partly filled or already saved queue and must return in every case.
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            for (int k = 0; k < 10; ++k) coordinator.waitForProcessing();
        });
    }
    producer.join();
    for (std::thread& t : waiters) t.join();
    // The earlier waits may all have ended before the last frame was queued. This one starts after
    // the producer has finished, so its pass covers all 50 frames.
    coordinator.waitForProcessing();
    EXPECT_EQ(out->written().size(), 50u);
    EXPECT_EQ(coordinator.getLastSavedFrame(), 49);
}

// When the system refuses the saving thread, the coordinator says so and nothing waits for it.
TEST(SaveCoordinator, ThreadThatCannotStartHangsNothing) {
    // Runs in a child so that the ban on new threads does not affect the other tests. The child
    // hands back a list of failures, and an empty string means that none were found.
    const std::string result = testsupport::runInChild([]() -> std::string {
        if (!testsupport::forbidNewThreads()) return "";  // cannot set the condition up here
        MeState state;
        // Declared outside the block so that the coordinator is destroyed before the result is
        // returned; a destructor that hangs would therefore be noticed too.
        std::string failures;
        {
            SaveCoordinator coordinator(state, nullptr);
            if (coordinator.isRunning()) failures += "running; ";
            coordinator.waitForProcessing();
            // No thread will ever save frame 4, so this call, like the wait before it, has to
            // return at once instead of waiting for a signal.
            coordinator.blockUntilSaved(4);
            // The job is refused with an error instead of being queued, so the caller learns that
            // its frame will not be saved.
            const ErrorValue queued = coordinator.queueFrame(makeJob(0, {{"out", writer("out")}}));
            if (queued.getMsg() != "queueFrame: The saving thread is not running; frame 0 is not saved.")
                failures += "queueFrame: " + queued.getMsg() + "; ";
        }
        return failures;
    });
    EXPECT_EQ(result, "");
}

}  // namespace
