/*
 * Checks how named worker pools are shared and counted, and how the registry that holds them comes
 * and goes with its users. Two counts are at work: acquirePool() and releasePool() count the uses
 * of one group's pool, while addUser() and removeUser() count the users of the registry as a
 * whole. The last removeUser() takes the registry down along with pools that were never released.
 * The final test runs both counts from eight threads at once.
 */
#include "foundation/parallel/ThreadPoolRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/parallel/GenericParallelProcessor.h"

namespace {

TEST(ThreadPoolRegistry, OnePoolPerGroupWhileItIsUsed)
{
    WorkerPool* a = ThreadPoolRegistry::acquirePool("reg-g");
    WorkerPool* b = ThreadPoolRegistry::acquirePool("reg-g");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->size(), 1);
    // Both calls returned the same pool, yet each counts as a use and needs a release of its own.
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("reg-g"), 2);
    WorkerPool* other = ThreadPoolRegistry::acquirePool("reg-h");
    EXPECT_NE(other, a);

    ThreadPoolRegistry::releasePool("reg-g");
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("reg-g"), 1);
    ThreadPoolRegistry::releasePool("reg-g");
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("reg-g"), 0);
    ThreadPoolRegistry::releasePool("reg-g");  // unknown now: ignored
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("reg-g"), 0);

    // The pointer is not compared with the earlier one, since a new pool could land at the same
    // address; the fresh count of 1 is what matters.
    WorkerPool* again = ThreadPoolRegistry::acquirePool("reg-g");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->size(), 1);
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("reg-g"), 1);
    ThreadPoolRegistry::releasePool("reg-g");
    ThreadPoolRegistry::releasePool("reg-h");
}

TEST(ThreadPoolRegistry, NoPoolForTheNamesThatNameNoGroup)
{
    for (const char* name : {"", "default"}) {
        EXPECT_EQ(ThreadPoolRegistry::acquirePool(name), nullptr);
        ThreadPoolRegistry::releasePool(name);
        EXPECT_EQ(ThreadPoolRegistry::poolUseCount(name), 0);
    }
}

TEST(ThreadPoolRegistry, LastUserDestroysTheRegistry)
{
    // The counts below are absolute, so this test needs every earlier one to have left no user
    // behind.
    ASSERT_EQ(ThreadPoolRegistry::userCount(), 0);
    ThreadPoolRegistry* r = ThreadPoolRegistry::addUser();
    EXPECT_EQ(ThreadPoolRegistry::addUser(), r);
    EXPECT_EQ(ThreadPoolRegistry::instance(), r);
    EXPECT_EQ(ThreadPoolRegistry::userCount(), 2);
    WorkerPool* pool = ThreadPoolRegistry::acquirePool("reg-last");
    std::atomic<int> ran{0};
    // The tasks hold a reference to ran, which must therefore outlive the pool. No wait() follows:
    // the count of 50 below relies on the teardown finishing the queue.
    for (int i = 0; i < 50; ++i) pool->schedule([&] { ran.fetch_add(1); });

    ThreadPoolRegistry::removeUser();
    EXPECT_TRUE(ThreadPoolRegistry::exists());
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("reg-last"), 1);
    // The pool still has one use here, but the registry goes with its last user all the same; pool
    // must not be touched after this.
    ThreadPoolRegistry::removeUser();
    EXPECT_FALSE(ThreadPoolRegistry::exists());
    // The pools finished their queued tasks on the way out.
    EXPECT_EQ(ran.load(), 50);
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("reg-last"), 0);
    // A stray release after the registry is gone neither crashes nor creates one.
    ThreadPoolRegistry::releasePool("reg-last");
    EXPECT_FALSE(ThreadPoolRegistry::exists());
    // A remove without a user is ignored.
    ThreadPoolRegistry::removeUser();
    EXPECT_EQ(ThreadPoolRegistry::userCount(), 0);

    // instance() brings a registry back without any addUser(), and the new one knows nothing of
    // the old group.
    ASSERT_NE(ThreadPoolRegistry::instance(), nullptr);
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("reg-last"), 0);
}

class Summer : public GenericParallelProcessor {
public:
    ErrorValue processThread(int index) override
    {
        // Adding index + 1 rather than index makes a missed index 0 visible. Four threads that
        // each run once give 1 + 2 + 3 + 4 = 10.
        sum.fetch_add(index + 1);
        return ErrorValue();
    }
    std::atomic<int> sum{0};
};

TEST(ThreadPoolRegistry, DecodersComingAndGoingOnManyThreads)
{
    // Each thread plays a decoder: it registers, builds processors that share a group, runs them and
    // tears everything down, many times and at the same time as the others.
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 40; ++i) {
                // The inner block destroys a and b before removeUser(), so the processors do not
                // outlive this thread's registration.
                ThreadPoolRegistry::addUser();
                {
                    // Eight threads share three names, so groups overlap: at i = 0, threads 0, 3
                    // and 6 all use "decoder-0", with 1, 4 and 3 threads per processor.
                    const std::string group = "decoder-" + std::to_string((t + i) % 3);
                    Summer a, b;
                    for (Summer* p : {&a, &b}) {
                        if (p->setNumThreads(1 + (t + i) % 4).isError() ||
                            p->setThreadingModel("shared-pthread-pool").isError() ||
                            p->setThreadGroupId(group).isError())
                            failures.fetch_add(1);
                    }
                    const int n = a.getNumThreads();
                    if (a.run().isError() || b.run().isError()) failures.fetch_add(1);
                    if (a.sum.load() != n * (n + 1) / 2 || b.sum.load() != n * (n + 1) / 2) failures.fetch_add(1);
                }
                ThreadPoolRegistry::removeUser();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(ThreadPoolRegistry::userCount(), 0);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(ThreadPoolRegistry::poolUseCount("decoder-" + std::to_string(g)), 0);
}

}  // namespace
