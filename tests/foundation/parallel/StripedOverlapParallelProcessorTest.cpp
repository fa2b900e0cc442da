#include "foundation/parallel/StripedOverlapParallelProcessor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A vertical 5-tap box sum, each stripe reading only its rows and its overlaps, as the debayering
// does: the result must not depend on how the rows are cut.
class BoxFilter : public StripedOverlapParallelProcessor {
public:
    explicit BoxFilter(int overlap) : StripedOverlapParallelProcessor(overlap, 2) {}

    ErrorValue processStripe(int first, int rows, int before, int after, int) override
    {
        for (int r = first; r < first + rows; ++r) {
            int sum = 0;
            for (int k = -2; k <= 2; ++k) {
                const int src = r + k;
                if (src >= first - before && src < first + rows + after) sum += input[src];
            }
            output[r] = sum;
        }
        return ErrorValue();
    }
    ErrorValue prepareStripeData(int, int, int, int, int) override { return ErrorValue(); }
    ErrorValue finishStripeData(int, int, int, int, int) override { return ErrorValue(); }

    std::vector<int> input;
    std::vector<int> output;
};

TEST(StripedOverlapParallelProcessor, ResultDoesNotDependOnTheThreadCount)
{
    const int h = 37;
    std::vector<int> reference;
    for (int threads = 1; threads <= 20; ++threads) {
        BoxFilter f(2);
        ASSERT_FALSE(f.setThreadingModel("native").isError());
        ASSERT_FALSE(f.setNumThreads(threads).isError());
        f.setHeight(h);
        f.input.resize(h);
        for (int r = 0; r < h; ++r) f.input[r] = r * r + 3;
        f.output.assign(h, -1);
        ASSERT_FALSE(f.run().isError());
        if (threads == 1)
            reference = f.output;
        else
            EXPECT_EQ(f.output, reference) << threads << " threads";
    }
}

class PrepareFails : public StripedOverlapImageProcessor<std::vector<int>> {
public:
    PrepareFails() : StripedOverlapImageProcessor<std::vector<int>>(-3, 0) {}

    ErrorValue processStripe(int, int, int before, int after, int thread) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            processed.insert(thread);
        }
        if (before != 0 || after != 0) return ErrorValue("overlap not clamped");
        if (static_cast<int>(mThreadImages.size()) != getNumThreads()) return ErrorValue("no thread images");
        if (mThreadImages[thread].size() != 1u) return ErrorValue("thread image not prepared");
        return ErrorValue();
    }
    ErrorValue prepareStripeData(int, int, int, int, int thread) override
    {
        prepared.push_back(thread);
        if (thread == 1) return ErrorValue(5, "prepare %d failed", thread);
        if (thread == 3) throw std::runtime_error("prepare threw");
        mThreadImages[thread].assign(1, thread);
        return ErrorValue();
    }
    ErrorValue finishStripeData(int first, int rows, int, int, int thread) override
    {
        finished.push_back(first * 100 + rows * 10 + thread);
        return ErrorValue();
    }

    std::vector<int> prepared;
    std::mutex mutex;
    std::set<int> processed;
    std::vector<int> finished;
};

TEST(StripedOverlapParallelProcessor, PreparationErrorsAreReportedAndSkipTheirIndex)
{
    PrepareFails p;
    EXPECT_EQ(p.getOverlap(), 0);
    EXPECT_EQ(p.getStripeAlignment(), 0);
    ASSERT_FALSE(p.setThreadingModel("pthread-pool").isError());
    ASSERT_FALSE(p.setNumThreads(4).isError());
    p.setHeight(8);
    const ErrorValue r = p.run();
    EXPECT_EQ(p.prepared, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(p.processed, (std::set<int>{0, 2}));
    ASSERT_TRUE(r.isError());
    EXPECT_EQ(r.getMsg(), "Exception preparing thread 3: prepare threw\n  - prepare 1 failed");
    EXPECT_EQ(r.getErrorCode(), 5);
    EXPECT_TRUE(p.finished.empty());
    EXPECT_FALSE(p.finishThread(2).isError());
    EXPECT_EQ(p.finished, std::vector<int>{4 * 100 + 2 * 10 + 2});

    p.setOverlap(-1);
    EXPECT_EQ(p.getOverlap(), 0);
    p.setStripeAlignment(0);
    EXPECT_EQ(p.getStripeAlignment(), 0);
}

TEST(StripedOverlapParallelProcessor, NoThreadsIsAnError)
{
    BoxFilter f(1);
    f.setHeight(4);
    EXPECT_EQ(f.run().getMsg(), "Invalid number of threads 0");
}

}  // namespace
