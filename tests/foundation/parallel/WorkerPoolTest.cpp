#include "foundation/parallel/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Polls a condition that background threads make true (a surplus worker ends asynchronously). The
// bound only turns a hang into a failure; a loaded machine stays far below it.
template <typename F>
bool eventually(F condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(WorkerPool, RunsEveryScheduledTaskBeforeWaitReturns)
{
    for (int workers : {1, 3, 8}) {
        WorkerPool pool(workers);
        EXPECT_EQ(pool.size(), workers);
        std::atomic<int> count{0};
        for (int i = 0; i < 500; ++i) EXPECT_TRUE(pool.schedule([&count] { count.fetch_add(1); }));
        pool.wait();
        EXPECT_EQ(count.load(), 500);
        EXPECT_EQ(pool.queuedTasks(), 0);
    }
}

TEST(WorkerPool, AtLeastOneWorker)
{
    WorkerPool pool(0);
    EXPECT_EQ(pool.size(), 1);
    std::atomic<bool> ran{false};
    pool.schedule([&] { ran = true; });
    pool.wait();
    EXPECT_TRUE(ran.load());
}

TEST(WorkerPool, ResizeUpAndDown)
{
    WorkerPool pool(1);
    EXPECT_TRUE(pool.resize(4));
    EXPECT_EQ(pool.size(), 4);
    EXPECT_EQ(pool.liveWorkers(), 4);

    // Four tasks that only finish together prove four workers run at once.
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    for (int i = 0; i < 4; ++i) {
        pool.schedule([&] {
            std::unique_lock<std::mutex> lock(m);
            ++arrived;
            cv.notify_all();
            cv.wait(lock, [&] { return arrived == 4; });
        });
    }
    pool.wait();
    EXPECT_EQ(arrived, 4);

    EXPECT_TRUE(pool.resize(2));
    EXPECT_EQ(pool.size(), 2);
    EXPECT_TRUE(eventually([&] { return pool.liveWorkers() == 2; }));

    EXPECT_TRUE(pool.growTo(1));
    EXPECT_EQ(pool.size(), 2);
    EXPECT_TRUE(pool.growTo(3));
    EXPECT_EQ(pool.size(), 3);
    EXPECT_EQ(pool.liveWorkers(), 3);

    EXPECT_FALSE(pool.resize(0));
    EXPECT_EQ(pool.size(), 3);

    std::atomic<int> count{0};
    for (int i = 0; i < 100; ++i) pool.schedule([&] { count.fetch_add(1); });
    pool.wait();
    EXPECT_EQ(count.load(), 100);
}

// Tasks that each wait until all of them have started: they finish only if every one gets a worker
// of its own. A task that stays queued releases the others after a generous bound, so a lost wake-up
// shows as a failure instead of a hang.
class Rendezvous {
public:
    explicit Rendezvous(int parties) : mParties(parties) {}

    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        ++mArrived;
        mCond.notify_all();
        if (!mCond.wait_for(lock, std::chrono::seconds(120), [&] { return mArrived >= mParties; })) {
            mBroken = true;
            mArrived = mParties;
            mCond.notify_all();
        }
    }

    bool broken()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBroken;
    }

private:
    std::mutex mMutex;
    std::condition_variable mCond;
    const int mParties;
    int mArrived = 0;
    bool mBroken = false;
};

TEST(WorkerPool, EveryWorkerTakesATaskOfABurstThatArrivesWhileTheyLookOrFallAsleep)
{
    // A worker that looks for work can take only one task: the wake-ups of later schedule calls
    // must not count on a looking worker that an earlier call already counted on. The gaps put the
    // bursts before, during and after the workers' looking time, with the burst split over one or
    // several schedule calls.
    constexpr int kWorkers = 4;
    WorkerPool pool(1);
    ASSERT_TRUE(pool.resize(kWorkers));
    const int gapsMicros[] = {0, 10, 30, 45, 50, 55, 70, 120};
    for (int round = 0; round < 240; ++round) {
        Rendezvous rendezvous(kWorkers);
        const auto task = [&rendezvous] { rendezvous.arriveAndWait(); };
        switch (round % 3) {
        case 0:
            for (int i = 0; i < kWorkers; ++i) ASSERT_TRUE(pool.schedule(task));
            break;
        case 1:
            ASSERT_TRUE(pool.schedule(task, 2));
            ASSERT_TRUE(pool.schedule(task, kWorkers - 2));
            break;
        default:
            ASSERT_TRUE(pool.schedule(task));
            ASSERT_TRUE(pool.schedule(task, kWorkers - 1));
            break;
        }
        pool.wait();
        ASSERT_FALSE(rendezvous.broken()) << "round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(gapsMicros[round % 8]));
    }
}

TEST(WorkerPool, ShrinkingWhileBusyEndsWorkersAfterTheirTask)
{
    WorkerPool pool(4);
    std::atomic<bool> release{false};
    std::atomic<int> running{0}, finished{0};
    for (int i = 0; i < 4; ++i) {
        pool.schedule([&] {
            running.fetch_add(1);
            while (!release.load()) std::this_thread::yield();
            finished.fetch_add(1);
        });
    }
    ASSERT_TRUE(eventually([&] { return running.load() == 4; }));
    EXPECT_TRUE(pool.resize(1));
    EXPECT_EQ(pool.liveWorkers(), 4);
    release = true;
    pool.wait();
    EXPECT_EQ(finished.load(), 4);
    EXPECT_TRUE(eventually([&] { return pool.liveWorkers() == 1; }));
}

TEST(WorkerPool, DestructionRunsQueuedTasks)
{
    std::atomic<int> count{0};
    std::atomic<bool> release{false};
    std::thread releaser;
    {
        WorkerPool pool(2);
        // Block both workers so the rest stays queued when the destructor starts.
        for (int i = 0; i < 2; ++i) pool.schedule([&] {
                while (!release.load()) std::this_thread::yield();
                count.fetch_add(1);
            });
        for (int i = 0; i < 200; ++i) pool.schedule([&] { count.fetch_add(1); });
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    releaser.join();
    EXPECT_EQ(count.load(), 202);
}

TEST(WorkerPool, ThrowingTaskNeitherEndsAWorkerNorBlocksWait)
{
    WorkerPool pool(1);
    std::atomic<int> count{0};
    pool.schedule([] { throw std::runtime_error("task failed"); });
    pool.schedule([] { throw 42; });
    pool.schedule([&] { count.fetch_add(1); });
    pool.wait();
    EXPECT_EQ(count.load(), 1);
    EXPECT_EQ(pool.liveWorkers(), 1);
    pool.schedule([&] { count.fetch_add(1); });
    pool.wait();
    EXPECT_EQ(count.load(), 2);
}

TEST(WorkerPool, ConcurrentSchedulersAndWaiters)
{
    WorkerPool pool(3);
    std::atomic<int> count{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                pool.schedule([&] { count.fetch_add(1); });
                if (i % 50 == 0) pool.wait();
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 2; i < 6; ++i) pool.resize(i);
    });
    for (auto& t : threads) t.join();
    pool.wait();
    EXPECT_EQ(count.load(), 800);
}

TEST(WorkerPool, BurstsAfterLookingAndSleepingWorkersAllRun)
{
    // Workers look for tasks for a short while after each one and then sleep: bursts that arrive
    // while they look, while they fall asleep and long after must all be taken, also while the
    // pool changes size.
    WorkerPool pool(4);
    std::atomic<int> count{0};
    int expected = 0;
    const int gapsMicros[] = {0, 20, 45, 60, 200, 2000};
    for (int round = 0; round < 60; ++round) {
        const int burst = 1 + round % 9;
        pool.schedule([&count] { count.fetch_add(1); }, burst);
        expected += burst;
        if (round % 7 == 3) pool.resize(1 + round % 5);
        if (round % 2 == 0) pool.wait();
        std::this_thread::sleep_for(std::chrono::microseconds(gapsMicros[round % 6]));
    }
    pool.wait();
    EXPECT_EQ(count.load(), expected);
}

}  // namespace
