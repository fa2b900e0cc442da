#include "foundation/parallel/GenericParallelProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/parallel/ThreadPoolRegistry.h"
#include "foundation/parallel/WorkerPool.h"
#include "foundation/parallel/NoNewThreads.h"

namespace {

const char* const kSep = "\n  - ";

std::vector<std::string> splitMessages(const std::string& msg)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = msg.find(kSep, start);
        parts.push_back(msg.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + std::string(kSep).size();
    }
}

// Each index writes its share of a fixed range of cells with a value derived from the cell, so
// every model and thread count must give the same cells. Indices 1, 4, 7, ... return an error,
// indices 2, 5, 8, ... throw (alternating std::runtime_error and ErrorValue).
class RangeWriter : public GenericParallelProcessor {
public:
    static constexpr int kCells = 997;

    RangeWriter() : cells(kCells, -1) {}

    ErrorValue processThread(int index) override
    {
        const int n = std::max(1, getNumThreads());
        const int begin = static_cast<int>(static_cast<long long>(kCells) * index / n);
        const int end = static_cast<int>(static_cast<long long>(kCells) * (index + 1) / n);
        for (int c = begin; c < end; ++c) cells[c] = c * 7 + 1;
        calls.fetch_add(1);
        if (withErrors && index % 3 == 1) return ErrorValue(100 + index, "fail %d", index);
        if (withErrors && index % 3 == 2) {
            if (index % 2 == 0) throw std::runtime_error("boom " + std::to_string(index));
            throw ErrorValue(200 + index, "thrown %d", index);
        }
        return ErrorValue();
    }

    bool withErrors = true;
    std::vector<int> cells;
    std::atomic<int> calls{0};
};

std::string expectedText(int index)
{
    if (index % 3 == 1) return "fail " + std::to_string(index);
    if (index % 2 == 0) return "Exception in thread " + std::to_string(index) + ": boom " + std::to_string(index);
    return "thrown " + std::to_string(index);
}

int expectedCode(int index)
{
    if (index % 3 == 1) return 100 + index;
    if (index % 2 == 0) return 0;
    return 200 + index;
}

struct ModelCase {
    int model;
    const char* label;
    int threads;
};

std::string caseName(const testing::TestParamInfo<ModelCase>& info)
{
    return std::string("Model") + std::to_string(info.param.model) + "_" + info.param.label + "_Threads" +
           std::to_string(info.param.threads);
}

std::vector<ModelCase> allCases()
{
    const std::pair<int, const char*> models[] = {{0, "Default"}, {1, "Native"}, {2, "OwnPool"},
                                                  {3, "SharedPool"}, {4, "Boost"}, {5, "OpenMP"},
                                                  {7, "None"}};
    std::vector<ModelCase> cases;
    for (const auto& m : models)
        for (int threads : {1, 2, 3, 8, 33}) cases.push_back({m.first, m.second, threads});
    return cases;
}

class EveryModel : public testing::TestWithParam<ModelCase> {};

TEST_P(EveryModel, SameCellsAndMergedErrors)
{
    const ModelCase c = GetParam();
    RangeWriter p;
    ASSERT_FALSE(p.applyThreadingModel(c.model).isError());
    ASSERT_FALSE(p.setThreadGroupId("every-model-group").isError());
    ASSERT_FALSE(p.setNumThreads(c.threads).isError());

    for (int repeat = 0; repeat < 3; ++repeat) {
        p.cells.assign(RangeWriter::kCells, -1);
        p.calls = 0;
        const ErrorValue result = p.run();

        EXPECT_EQ(p.calls.load(), c.threads);
        for (int cell = 0; cell < RangeWriter::kCells; ++cell) ASSERT_EQ(p.cells[cell], cell * 7 + 1) << cell;

        std::vector<std::string> expected;
        for (int i = c.threads - 1; i >= 0; --i)
            if (i % 3 != 0) expected.push_back(expectedText(i));
        if (expected.empty()) {
            EXPECT_FALSE(result.isError()) << result.getMsg();
            continue;
        }
        ASSERT_TRUE(result.isError());
        std::vector<std::string> got = splitMessages(result.getMsg());
        if (c.model == GenericParallelProcessor::kModelOpenMP) {
            // Merged in the order of completion: the same messages, any order.
            std::multiset<std::string> a(got.begin(), got.end()), b(expected.begin(), expected.end());
            EXPECT_EQ(a, b);
        } else {
            // Merged in index order: the newest (highest index) first, the code of the first error.
            EXPECT_EQ(got, expected);
            EXPECT_EQ(result.getErrorCode(), expectedCode(1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parallel, EveryModel, testing::ValuesIn(allCases()), caseName);

// Records which indices ran on which thread, in order.
class Recorder : public GenericParallelProcessor {
public:
    ErrorValue processThread(int index) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        indices.push_back(index);
        threads.push_back(std::this_thread::get_id());
        if (failIndices.count(index)) return ErrorValue(10 + index, "index %d failed", index);
        if (throwIndices.count(index)) throw std::runtime_error("index " + std::to_string(index) + " threw");
        return ErrorValue();
    }

    std::mutex mutex;
    std::vector<int> indices;
    std::vector<std::thread::id> threads;
    std::set<int> failIndices;
    std::set<int> throwIndices;
};

TEST(GenericParallelProcessor, OneThreadRunsIndexZeroOnTheCallerInEveryModel)
{
    for (int model : {0, 1, 2, 3, 4, 5, 7, 6, 42}) {
        for (int threads : {0, 1}) {
            Recorder p;
            ASSERT_FALSE(p.applyThreadingModel(model).isError());
            ASSERT_FALSE(p.setThreadGroupId("shortcut-group").isError());
            if (threads > 0) {
                ASSERT_FALSE(p.setNumThreads(threads).isError());
            }
            p.failIndices = {0};
            const ErrorValue r = p.run();
            EXPECT_EQ(p.indices, std::vector<int>{0}) << model;
            ASSERT_EQ(p.threads.size(), 1u);
            EXPECT_EQ(p.threads[0], std::this_thread::get_id()) << model;
            EXPECT_EQ(r.getMsg(), "index 0 failed");
            EXPECT_EQ(r.getErrorCode(), 10);
            // An exception on the shortcut becomes the result too; it never leaves run().
            p.failIndices.clear();
            p.throwIndices = {0};
            EXPECT_EQ(p.run().getMsg(), "Exception in thread 0: index 0 threw") << model;
        }
    }
}

TEST(GenericParallelProcessor, SequentialModelRunsInOrderAndMergesNewestFirst)
{
    Recorder p;
    ASSERT_FALSE(p.setThreadingModel("None").isError());
    ASSERT_FALSE(p.setNumThreads(4).isError());
    p.failIndices = {1, 3};
    const ErrorValue r = p.run();
    EXPECT_EQ(p.indices, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(r.getMsg(), std::string("index 3 failed") + kSep + "index 1 failed");
    EXPECT_EQ(r.getErrorCode(), 11);
}

TEST(GenericParallelProcessor, ParsesModelNamesExactly)
{
    const struct {
        const char* name;
        int model;
    } good[] = {{"default", 0}, {"native", 1}, {"pthread-pool", 2}, {"shared-pthread-pool", 3},
                {"Boost", 4},   {"OpenMP", 5}, {"None", 7}};
    for (const auto& g : good) {
        int model = -1;
        EXPECT_FALSE(GenericParallelProcessor::parseThreadingModel(&model, g.name).isError()) << g.name;
        EXPECT_EQ(model, g.model) << g.name;
        EXPECT_FALSE(GenericParallelProcessor::parseThreadingModel(nullptr, g.name).isError());
        EXPECT_FALSE(GenericParallelProcessor::checkThreadingModel(g.name).isError());
    }
    for (const char* bad : {"boost", "openmp", "none", "Default", "", "native "}) {
        int model = -1;
        const ErrorValue e = GenericParallelProcessor::parseThreadingModel(&model, bad);
        EXPECT_TRUE(e.isError()) << bad;
        EXPECT_EQ(e.getMsg(), std::string("invalid threading model '") + bad + "'");
        EXPECT_EQ(model, -1);
        EXPECT_TRUE(GenericParallelProcessor::checkThreadingModel(bad).isError());
    }
    EXPECT_EQ(GenericParallelProcessor::getThreadingModelNames(),
              (std::vector<std::string>{"default", "native", "pthread-pool", "shared-pthread-pool", "boost",
                                        "OpenMP", "None"}));
}

TEST(GenericParallelProcessor, UnknownNameChangesNothingAndBoostRunsOnThreads)
{
    Recorder p;
    ASSERT_FALSE(p.setThreadingModel("None").isError());
    EXPECT_EQ(p.setThreadingModel("boost").getMsg(), "invalid threading model 'boost'");
    EXPECT_EQ(p.getThreadingModel(), 7);

    ASSERT_FALSE(p.setThreadingModel("Boost").isError());
    EXPECT_EQ(p.getThreadingModel(), 4);
    ASSERT_FALSE(p.setNumThreads(2).isError());
    EXPECT_FALSE(p.run().isError());
    std::vector<int> sorted = p.indices;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1}));
    for (auto id : p.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(GenericParallelProcessor, InvalidModelNumberFailsEveryParallelRun)
{
    Recorder p;
    ASSERT_FALSE(p.applyThreadingModel(6).isError());
    ASSERT_FALSE(p.setNumThreads(2).isError());
    EXPECT_EQ(p.run().getMsg(), "internal error: invalid threading mode 6");
    EXPECT_TRUE(p.indices.empty());
}

TEST(GenericParallelProcessor, ThreadCountBelowOneCountsAsOne)
{
    for (int n : {0, -5, 1}) {
        Recorder p;
        EXPECT_FALSE(p.setNumThreads(n).isError());
        EXPECT_EQ(p.getNumThreads(), 1) << n;
    }
}

TEST(GenericParallelProcessor, OwnPoolFollowsTheThreadCount)
{
    Recorder p;
    ASSERT_FALSE(p.setThreadingModel("pthread-pool").isError());
    for (int n : {3, 8, 2, 2, 5}) {
        ASSERT_FALSE(p.setNumThreads(n).isError());
        p.indices.clear();
        EXPECT_FALSE(p.run().isError());
        std::vector<int> sorted = p.indices;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(n);
        for (int i = 0; i < n; ++i) expected[i] = i;
        EXPECT_EQ(sorted, expected);
    }
}

TEST(GenericParallelProcessor, GroupNeedsTheSharedModelFirst)
{
    for (const char* group : {"early-group", "default", ""}) {
        Recorder p;
        EXPECT_FALSE(p.setThreadGroupId(group).isError());
        EXPECT_EQ(p.getThreadGroupId(), "");
        ASSERT_FALSE(p.setThreadingModel("shared-pthread-pool").isError());
        ASSERT_FALSE(p.setNumThreads(2).isError());
        if (std::string(group) == "default") {
            ASSERT_FALSE(p.setThreadGroupId(group).isError());
        }
        const std::string name = p.getThreadGroupId();
        EXPECT_EQ(p.run().getMsg(), "Error processing, shared threadpool for group '" + name + "' is NULL!");
        EXPECT_TRUE(p.indices.empty());
    }
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("early-group"), 0);
}

WorkerPool* peekPool(const std::string& group)
{
    WorkerPool* pool = ThreadPoolRegistry::acquirePool(group);
    ThreadPoolRegistry::releasePool(group);
    return pool;
}

TEST(GenericParallelProcessor, SharedPoolGrowsButNeverShrinks)
{
    Recorder p;
    ASSERT_FALSE(p.setThreadingModel("shared-pthread-pool").isError());
    ASSERT_FALSE(p.setThreadGroupId("grow-group").isError());
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("grow-group"), 1);
    EXPECT_EQ(peekPool("grow-group")->size(), 1);
    ASSERT_FALSE(p.setNumThreads(4).isError());
    EXPECT_EQ(peekPool("grow-group")->size(), 4);
    ASSERT_FALSE(p.setNumThreads(2).isError());
    EXPECT_EQ(peekPool("grow-group")->size(), 4);
    EXPECT_EQ(p.getNumThreads(), 2);
}

TEST(GenericParallelProcessor, JoiningAGroupGrowsItsPoolToTheThreadCount)
{
    // Thread count first, then model and group: the pool must not stay at one worker.
    Recorder p;
    ASSERT_FALSE(p.setNumThreads(6).isError());
    ASSERT_FALSE(p.setThreadingModel("shared-pthread-pool").isError());
    ASSERT_FALSE(p.setThreadGroupId("join-group").isError());
    EXPECT_EQ(peekPool("join-group")->size(), 6);

    // Leaving and coming back to the model with the group kept also grows it.
    Recorder q;
    ASSERT_FALSE(q.setThreadingModel("shared-pthread-pool").isError());
    ASSERT_FALSE(q.setThreadGroupId("join-group-2").isError());
    ASSERT_FALSE(q.setThreadingModel("None").isError());
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("join-group-2"), 0);
    ASSERT_FALSE(q.setNumThreads(5).isError());
    ASSERT_FALSE(q.setThreadingModel("shared-pthread-pool").isError());
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("join-group-2"), 1);
    EXPECT_EQ(peekPool("join-group-2")->size(), 5);
}

TEST(GenericParallelProcessor, GroupUseFollowsModelGroupAndLifetime)
{
    {
        Recorder p;
        ASSERT_FALSE(p.setThreadingModel("shared-pthread-pool").isError());
        ASSERT_FALSE(p.setThreadGroupId("life-a").isError());
        Recorder q;
        ASSERT_FALSE(q.setThreadingModel("shared-pthread-pool").isError());
        ASSERT_FALSE(q.setThreadGroupId("life-a").isError());
        EXPECT_EQ(ThreadPoolRegistry::poolUseCount("life-a"), 2);
        ASSERT_FALSE(q.setThreadGroupId("life-b").isError());
        EXPECT_EQ(ThreadPoolRegistry::poolUseCount("life-a"), 1);
        EXPECT_EQ(ThreadPoolRegistry::poolUseCount("life-b"), 1);
        ASSERT_FALSE(q.setNumThreads(3).isError());
        EXPECT_FALSE(q.run().isError());
        EXPECT_EQ(ThreadPoolRegistry::poolUseCount("life-b"), 1);
    }
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("life-a"), 0);
    EXPECT_EQ(ThreadPoolRegistry::poolUseCount("life-b"), 0);
}

// An index that blocks until released, to hold a run open while another runs.
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mCond.notify_all();
    }
    void waitOpen()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mCond.wait(lock, [this] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCond;
    bool mOpen = false;
};

class Blocking : public GenericParallelProcessor {
public:
    explicit Blocking(Gate* g) : gate(g) {}
    ErrorValue processThread(int index) override
    {
        if (index == 1) {
            started.fetch_add(1);
            gate->waitOpen();
        }
        done.fetch_add(1);
        return ErrorValue();
    }
    Gate* gate;
    std::atomic<int> started{0};
    std::atomic<int> done{0};
};

void configureShared(GenericParallelProcessor& p, const char* group, int threads)
{
    ASSERT_FALSE(p.setNumThreads(threads).isError());
    ASSERT_FALSE(p.setThreadingModel("shared-pthread-pool").isError());
    ASSERT_FALSE(p.setThreadGroupId(group).isError());
}

TEST(GenericParallelProcessor, RunsOfOneGroupDoNotWaitForEachOther)
{
    Gate gate;
    Blocking slow(&gate);
    configureShared(slow, "busy-group", 2);
    Recorder fast;
    configureShared(fast, "busy-group", 4);

    ErrorValue slowResult;
    std::thread t([&] { slowResult = slow.run(); });
    while (slow.started.load() == 0) std::this_thread::yield();
    // The slow run's index 1 occupies a worker of the shared pool; this run must finish anyway.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(fast.run().isError());
    EXPECT_EQ(fast.indices.size(), 80u);
    EXPECT_EQ(slow.done.load(), 1);
    gate.open();
    t.join();
    EXPECT_FALSE(slowResult.isError());
    EXPECT_EQ(slow.done.load(), 2);
}

class Nested : public GenericParallelProcessor {
public:
    ErrorValue processThread(int index) override
    {
        Recorder inner;
        configureShared(inner, "nested-group", 3);
        inner.failIndices = {2};
        ErrorValue r = inner.run();
        if (inner.indices.size() != 3u) return ErrorValue("inner run of %d lost indices", index);
        return r.isError() ? ErrorValue("outer %d: %s", index, r.getMsg().c_str()) : ErrorValue();
    }
};

TEST(GenericParallelProcessor, RunFromAPoolWorkerOnTheSamePoolCompletes)
{
    Nested outer;
    configureShared(outer, "nested-group", 3);
    for (int i = 0; i < 10; ++i) {
        const ErrorValue r = outer.run();
        ASSERT_TRUE(r.isError());
        EXPECT_EQ(splitMessages(r.getMsg()).size(), 3u);
    }
}

TEST(GenericParallelProcessor, RefusedThreadsAreReportedAndKeepTheOldState)
{
    const std::string failures = testsupport::runInChild([]() -> std::string {
        std::string out;
        auto check = [&out](bool ok, const std::string& what) {
            if (!ok) out += what + "\n";
        };
        Recorder native;
        native.setThreadingModel("native");
        native.setNumThreads(4);
        Recorder own;
        own.setThreadingModel("pthread-pool");
        own.setNumThreads(2);
        Recorder shared;
        shared.setThreadingModel("shared-pthread-pool");
        shared.setThreadGroupId("refused-group");
        shared.setNumThreads(1);
        if (!testsupport::forbidNewThreads()) return "cannot install the thread filter";

        const ErrorValue started = native.run();
        check(started.getMsg().rfind("Failed to start thread 0 of 4", 0) == 0, "native run: " + started.getMsg());
        check(native.indices.empty(), "native run ran indices");

        check(own.setNumThreads(4).getMsg() == "Failed to create boost thread pool", "own pool replacement");
        check(own.getNumThreads() == 2, "own pool count changed");
        check(!own.run().isError() && own.indices.size() == 2u, "old own pool no longer runs");

        check(shared.setNumThreads(3).getMsg() == "Failed to resize boost thread pool to 3 workers.", "shared resize");
        check(shared.getNumThreads() == 1, "shared count changed");

        Recorder late;
        late.setNumThreads(2);
        check(late.setThreadingModel("pthread-pool").getMsg() == "Failed to create boost thread pool", "model 2 pool");
        check(late.getThreadingModel() == 0, "model changed although its pool failed");

        Recorder fresh;
        fresh.setThreadingModel("shared-pthread-pool");
        fresh.setThreadGroupId("refused-new-group");
        fresh.setNumThreads(2);
        check(fresh.run().getMsg() == "Error processing, shared threadpool for group 'refused-new-group' is NULL!",
              "new group without a pool");

        bool threw = false;
        try {
            WorkerPool pool(2);
        } catch (const std::exception&) {
            threw = true;
        }
        check(threw, "a pool without threads was made");
        return out;
    });
    EXPECT_EQ(failures, "");
}

}  // namespace
