/*
 * Runs a real thread pool against scripted processors and checks what reaches the processors, the
 * shared state and the thread count. Each test builds requests whose frame name selects the
 * outcome, enqueues them, and then waits for an effect, since the runs happen on worker threads.
 * The processor records frame and thread before it acts, so runs that fail or throw are recorded
 * too. The gate holds workers inside a run, which lets a test fix the pool in a known state before
 * stopping it. Errors are observed through the state object passed to the pool.
 */
#include "engine/ThreadPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <ace/Message_Block.h>
#include <ace/Thread.h>

#include "engine/ImageDefinition.h"
#include "engine/MeState.h"
#include "engine/Processor.h"

namespace {

// What a run of the test processor does, chosen by the request's frame name.
//   "ok"     success
//   "fail"   returns an error whose code is the image number
//   "throw-error" / "throw-std" / "throw-int"   throws
//   "block"  waits until the gate opens, then succeeds
class Gate {
public:
    // Once open, the gate stays open: nothing resets the flag, so a run that arrives later passes
    // straight through.
    void open() {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mCondition.notify_all();
    }
    // Arrival is counted and announced before the wait, which is how awaitWaiting learns that a
    // run is held. The count is never lowered, so it means runs that have arrived, not runs still
    // waiting.
    void pass() {
        std::unique_lock<std::mutex> lock(mMutex);
        ++mWaiting;
        mCondition.notify_all();
        mCondition.wait(lock, [this] { return mOpen; });
    }
    // Waits until n runs are held at the gate.
    void awaitWaiting(int n) {
        std::unique_lock<std::mutex> lock(mMutex);
        mCondition.wait(lock, [this, n] { return mWaiting >= n; });
    }

private:
    std::mutex mMutex;
    // One condition serves both directions, held runs waiting for the opening and the test waiting
    // for arrivals. Notifications therefore go to all waiters; waking just one could pick a thread
    // whose predicate is still false and leave the other asleep.
    std::condition_variable mCondition;
    bool mOpen = false;
    int mWaiting = 0;
};

class TestProcessor : public Processor {
public:
    // Without a gate a "block" request succeeds at once, because process checks the pointer before
    // waiting.
    explicit TestProcessor(Gate* gate = nullptr) : Processor(nullptr), mGate(gate) {}

    ErrorValue process(const ImageDefinition& request) override {
        boost::mutex::scoped_lock lock(getMutex());
        const std::string name = request.getFrameName();
        {
            // The record has its own mutex, so a test can poll frames() and threads() without
            // taking the processor's mutex, which a run may be holding.
            std::lock_guard<std::mutex> record(mRecordMutex);
            mThreads.insert(ACE_Thread::self());
            mFrames.push_back(request.getImageNumber());
        }
        // Signals that a run has begun, not that it has finished: the outcome is chosen below, so
        // awaitFrames can return before the error is returned or thrown.
        mRunCondition.notify_all();
        if (name == "fail") {
            return ErrorValue(request.getImageNumber(), "frame %d failed", request.getImageNumber());
        }
        if (name == "throw-error") {
            throw ErrorValue(7, "thrown by the run");
        }
        if (name == "throw-std") {
            throw std::runtime_error("out of range");
        }
        if (name == "throw-int") {
            throw 42;
        }
        if (name == "block" && mGate != nullptr) {
            // The processor's mutex is released before the wait, so a run held at the gate does
            // not also keep out other users of that mutex.
            lock.unlock();
            mGate->pass();
        }
        return ErrorValue();
    }
    ErrorValue executeNodeAction(const ElementIdHashedString&, const std::string&) override { return ErrorValue(); }
    ErrorValue addOutputObserver(boost::shared_ptr<OutputObserver>) override { return ErrorValue(); }

    std::vector<int32_t> frames() {
        std::lock_guard<std::mutex> record(mRecordMutex);
        return mFrames;
    }
    std::set<ACE_thread_t> threads() {
        std::lock_guard<std::mutex> record(mRecordMutex);
        return mThreads;
    }
    // Waits (bounded) until n frames have been run.
    bool awaitFrames(size_t n) {
        std::unique_lock<std::mutex> record(mRecordMutex);
        // Returns false if 20 seconds pass with fewer than n frames, so a lost request fails the
        // test instead of hanging it.
        return mRunCondition.wait_for(record, std::chrono::seconds(20), [this, n] { return mFrames.size() >= n; });
    }

private:
    Gate* mGate;
    std::mutex mRecordMutex;
    std::condition_variable mRunCondition;
    std::vector<int32_t> mFrames;
    std::set<ACE_thread_t> mThreads;
};

// The frame number is passed twice, so the image number read back in process equals it; request(5,
// "ok") is recorded as 5.
ImageDefinition request(int32_t frame, const char* name) { return ImageDefinition(frame, frame, name, "", 0); }

// Waits (bounded) until the pool's workers have ended.
bool awaitNoThreads(const ThreadPool& pool) {
    // At most 2000 sleeps of 10 ms, about 20 seconds. The count is read once more after the loop,
    // so a timeout yields false.
    for (int i = 0; i < 2000 && pool.getThreadCount() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pool.getThreadCount() == 0;
}

TEST(ThreadPool, ConstructedStoppedWithoutThreads) {
    MeState state;
    ThreadPool pool(state);
    EXPECT_TRUE(pool.isStopped());
    EXPECT_EQ(pool.getThreadCount(), 0);
    pool.shutDown();  // nothing to stop: returns at once
    EXPECT_TRUE(pool.isStopped());
}

TEST(ThreadPool, EmptyProcessorListStartsNoThread) {
    MeState state;
    ThreadPool pool(state);
    pool.start({});
    EXPECT_FALSE(pool.isStopped());
    EXPECT_EQ(pool.getThreadCount(), 0);
    pool.shutDown();
    EXPECT_TRUE(pool.isStopped());
}

TEST(ThreadPool, EachWorkerRunsItsOwnProcessor) {
    MeState state;
    // Processors are declared before the pool, so they are destroyed after it. The pool holds
    // plain pointers to them, and its workers must have ended before the processors go away.
    TestProcessor first, second, third;
    ThreadPool pool(state);
    pool.start({&first, &second, &third});
    EXPECT_EQ(pool.getThreadCount(), 3);

    const int kFrames = 30;
    for (int frame = 0; frame < kFrames; ++frame) {
        ASSERT_FALSE(pool.enqueueRequest(request(frame, "ok")).isError());
    }
    // Every frame runs exactly once, on some processor, and each processor sees one thread only.
    for (int i = 0; i < 2000; ++i) {
        if (first.frames().size() + second.frames().size() + third.frames().size() == kFrames) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::multiset<int32_t> all;
    std::set<ACE_thread_t> threads;
    for (TestProcessor* processor : {&first, &second, &third}) {
        for (int32_t frame : processor->frames()) all.insert(frame);
        // Zero is allowed as well as one, since quick workers may take all 30 frames before
        // another gets any.
        EXPECT_LE(processor->threads().size(), 1u);
        for (ACE_thread_t thread : processor->threads()) {
            EXPECT_FALSE(ACE_OS::thr_equal(thread, ACE_Thread::self()));
            threads.insert(thread);
        }
    }
    ASSERT_EQ(all.size(), static_cast<size_t>(kFrames)) << pool.msg_queue()->message_count() << state.getError().getMsg();
    for (int frame = 0; frame < kFrames; ++frame) {
        EXPECT_EQ(all.count(frame), 1u) << frame;
    }
    // Processors never share a thread.
    size_t used = 0;
    // The sum equals the size of the merged set only if no thread is counted twice. Three busy
    // processors on three threads give 3 and 3; if two shared a thread, the set would hold 2
    // against a sum of 3.
    for (TestProcessor* processor : {&first, &second, &third}) used += processor->threads().size();
    EXPECT_EQ(threads.size(), used);
    EXPECT_FALSE(state.hasError());

    pool.shutDown();
    EXPECT_TRUE(pool.isStopped());
    EXPECT_EQ(pool.getThreadCount(), 0);
}

TEST(ThreadPool, MessagesOtherThanRequestsAreIgnored) {
    MeState state;
    TestProcessor processor;
    ThreadPool pool(state);
    pool.start({&processor});
    // These blocks bypass enqueueRequest and go straight into the queue, which takes them over;
    // the test does not release them.
    for (ACE_Message_Block::ACE_Message_Type type : {ThreadPool::kWakeUpType, ThreadPool::kHangUpType, ACE_Message_Block::ACE_Message_Type(1)}) {
        ASSERT_NE(pool.msg_queue()->enqueue_tail(new ACE_Message_Block(0, type)), -1);
    }
    // A block of the request type that does not hold a whole request is not run either.
    ACE_Message_Block* shortRequest = new ACE_Message_Block(8, ThreadPool::kRequestType);
    // Advancing the write pointer makes the block report 8 bytes of content; without this its
    // length would be 0 and it would test an empty block instead of a truncated one.
    shortRequest->wr_ptr(8);
    ASSERT_NE(pool.msg_queue()->enqueue_tail(shortRequest), -1);
    // The valid request goes in last, behind the four ignored blocks, so its run shows that the
    // single worker survived them.
    ASSERT_FALSE(pool.enqueueRequest(request(5, "ok")).isError());
    ASSERT_TRUE(processor.awaitFrames(1));
    EXPECT_EQ(processor.frames(), std::vector<int32_t>{5});
    EXPECT_FALSE(pool.isStopped());
    EXPECT_EQ(pool.getThreadCount(), 1);
}

// A failing run, each way a run can fail, with stop-on-global-error set and clear.
struct FailureCase {
    const char* frameName;
    int expectedCode;
    const char* expectedText;  // contained in the global error's message
    bool workerEnds;           // an escaping exception ends the worker
};

// The parameter pairs a failure with the stop-on-global-error setting, so both settings see the
// same failures.
class ThreadPoolFailure : public ::testing::TestWithParam<std::tuple<FailureCase, bool>> {};

TEST_P(ThreadPoolFailure, FirstErrorBecomesTheGlobalError) {
    const FailureCase c = std::get<0>(GetParam());
    const bool stopOnError = std::get<1>(GetParam());
    MeState state;
    TestProcessor processor;
    ThreadPool pool(state);
    pool.setStopOnGlobalError(stopOnError);
    pool.start({&processor});

    ASSERT_FALSE(pool.enqueueRequest(request(3, c.frameName)).isError());
    for (int i = 0; i < 2000 && !state.hasError(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(state.hasError());
    EXPECT_EQ(state.getError().getErrorCode(), c.expectedCode);
    EXPECT_NE(state.getError().getMsg().find(c.expectedText), std::string::npos) << state.getError().getMsg();

    if (stopOnError || c.workerEnds) {
        // Waiting for the worker to end comes before the stopped flag is read, so the check does
        // not race with a worker that is still stopping the pool.
        EXPECT_TRUE(awaitNoThreads(pool));
    }
    // The flag follows the setting alone. A worker ended by an exception leaves the pool with no
    // threads, yet not stopped.
    EXPECT_EQ(pool.isStopped(), stopOnError);
    if (!stopOnError && !c.workerEnds) {
        // The pool keeps running, but a global error drops every later request unrun and keeps
        // the first error.
        ASSERT_FALSE(pool.enqueueRequest(request(4, "fail")).isError());
        ASSERT_FALSE(pool.enqueueRequest(request(5, "ok")).isError());
        // A request that is dropped gives no signal to wait for, so the worker simply gets time to
        // take both. Had frame 4 run, it would appear in the frames, and code 4 could have
        // replaced the first error.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(processor.frames(), std::vector<int32_t>{3});
        EXPECT_EQ(state.getError().getErrorCode(), c.expectedCode);
        EXPECT_EQ(pool.getThreadCount(), 1);
    }
    pool.shutDown();
    EXPECT_EQ(pool.getThreadCount(), 0);
}

// Code 3 is the image number of the request the test sends, and 7 is the code inside the thrown
// ErrorValue. Exceptions of other types carry no code and are expected as 0.
const FailureCase kFailureCases[] = {
    {"fail", 3, "frame 3 failed", false},
    {"throw-error", 7, "thrown by the run", true},
    {"throw-std", 0, "std::exception in thread ", true},
    {"throw-int", 0, "UNKNOWN ERROR occured in thread ", true},
};

// Four failures times two settings give eight runs.
INSTANTIATE_TEST_SUITE_P(ThreadPool, ThreadPoolFailure,
                         ::testing::Combine(::testing::ValuesIn(kFailureCases), ::testing::Bool()));

TEST(ThreadPool, StdExceptionTextNamesItsWhat) {
    MeState state;
    TestProcessor processor;
    ThreadPool pool(state);
    pool.start({&processor});
    ASSERT_FALSE(pool.enqueueRequest(request(1, "throw-std")).isError());
    // The error is read only after the worker has gone, so the message is complete by then.
    ASSERT_TRUE(awaitNoThreads(pool));
    const std::string msg = state.getError().getMsg();
    EXPECT_NE(msg.find(": out of range ("), std::string::npos) << msg;
    EXPECT_EQ(msg.back(), '.');
}

TEST(ThreadPool, ShutDownDropsQueuedRequestsAndJoinsBusyWorkers) {
    MeState state;
    Gate gate;
    TestProcessor first(&gate), second(&gate);
    std::unique_ptr<ThreadPool> pool(new ThreadPool(state));
    pool->start({&first, &second});
    // Both workers are held inside a run; two more requests fill the queue.
    ASSERT_FALSE(pool->enqueueRequest(request(1, "block")).isError());
    ASSERT_FALSE(pool->enqueueRequest(request(2, "block")).isError());
    // Both blocking requests must have left the queue before the next two are added; otherwise the
    // queue's content, and which frames get dropped, would depend on timing.
    gate.awaitWaiting(2);
    ASSERT_FALSE(pool->enqueueRequest(request(3, "ok")).isError());
    ASSERT_FALSE(pool->enqueueRequest(request(4, "ok")).isError());
    EXPECT_TRUE(pool->msg_queue()->is_full());

    // shutDown waits for the held workers, so the gate has to be opened from another thread. The
    // delay gives shutDown time to empty the queue first; the workers then find neither frame 3
    // nor frame 4.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    pool->shutDown();
    opener.join();
    EXPECT_EQ(pool->getThreadCount(), 0);
    EXPECT_TRUE(pool->msg_queue()->is_empty());
    std::multiset<int32_t> run;
    for (TestProcessor* processor : {&first, &second}) {
        for (int32_t frame : processor->frames()) run.insert(frame);
    }
    EXPECT_EQ(run, (std::multiset<int32_t>{1, 2}));
    pool.reset();  // the destructor finds nothing left to join
}

TEST(ThreadPool, DestructorJoinsRunningWorkersWithQueuedRequests) {
    MeState state;
    Gate gate;
    TestProcessor processor(&gate);
    {
        ThreadPool pool(state);
        pool.start({&processor});
        ASSERT_FALSE(pool.enqueueRequest(request(1, "block")).isError());
        gate.awaitWaiting(1);
        ASSERT_FALSE(pool.enqueueRequest(request(2, "ok")).isError());
        // The gate opens before the destructor runs, so the worker may or may not reach frame 2
        // first. That is why one or two frames are accepted below.
        gate.open();
    }
    EXPECT_EQ(processor.frames().front(), 1);
    EXPECT_LE(processor.frames().size(), 2u);
}

TEST(ThreadPool, StartAgainReplacesTheWorkers) {
    MeState state;
    TestProcessor first, second, third;
    ThreadPool pool(state);
    pool.start({&first, &second});
    EXPECT_EQ(pool.getThreadCount(), 2);
    pool.start({&third});
    EXPECT_FALSE(pool.isStopped());
    EXPECT_EQ(pool.getThreadCount(), 1);
    ASSERT_FALSE(pool.enqueueRequest(request(8, "ok")).isError());
    // Frame 8 can only go to the new processor; the earlier two must stay without frames.
    ASSERT_TRUE(third.awaitFrames(1));
    EXPECT_TRUE(first.frames().empty());
    EXPECT_TRUE(second.frames().empty());
}

TEST(ThreadPool, RestartsAfterAStopOnError) {
    MeState state;
    TestProcessor processor;
    ThreadPool pool(state);
    pool.setStopOnGlobalError(true);
    pool.start({&processor});
    ASSERT_FALSE(pool.enqueueRequest(request(1, "fail")).isError());
    ASSERT_TRUE(awaitNoThreads(pool));
    EXPECT_TRUE(pool.isStopped());
    // A stopped pool's queue refuses requests instead of letting the caller wait for ever.
    EXPECT_TRUE(pool.enqueueRequest(request(2, "ok")).isError());

    pool.start({&processor});
    EXPECT_FALSE(pool.isStopped());
    EXPECT_EQ(pool.getThreadCount(), 1);
    // Only acceptance into the queue is checked here, not that frame 3 is run.
    EXPECT_FALSE(pool.enqueueRequest(request(3, "ok")).isError());
}

}  // namespace
