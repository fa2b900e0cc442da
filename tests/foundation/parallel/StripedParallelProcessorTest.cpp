/*
 * Runs a recording processor over chosen heights, thread counts and alignments and compares the
 * row ranges it receives with partitions written out by hand. The recorder notes each call under a
 * lock, because stripes may arrive on several threads, and sortedCalls() turns the record into an
 * order that does not depend on scheduling.
 */
#include "foundation/parallel/StripedParallelProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

class StripeRecorder : public StripedParallelProcessor {
public:
    ErrorValue processStripe(int firstRow, int numRows) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(firstRow, numRows);
        // The error travels back through run(), so its message shows that a stripe without rows
        // was handed out.
        if (numRows == 0) return ErrorValue("empty stripe");
        return ErrorValue();
    }
    std::vector<std::pair<int, int>> sortedCalls()
    {
        // Read without the lock: call this only after run() has returned.
        std::vector<std::pair<int, int>> c = calls;
        std::sort(c.begin(), c.end());
        // Emptied so that the next run() on the same processor starts a new record.
        calls.clear();
        return c;
    }
    std::mutex mutex;
    std::vector<std::pair<int, int>> calls;
};

TEST(StripedParallelProcessor, CallsEveryStripeIncludingEmptyOnes)
{
    StripeRecorder p;
    ASSERT_FALSE(p.setThreadingModel("pthread-pool").isError());
    ASSERT_FALSE(p.setNumThreads(4).isError());
    p.setHeight(3);
    EXPECT_EQ(p.run().getMsg(), "empty stripe");
    EXPECT_EQ(p.sortedCalls(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 1}, {2, 1}}));

    p.setHeight(10);
    EXPECT_FALSE(p.run().isError());
    EXPECT_EQ(p.sortedCalls(), (std::vector<std::pair<int, int>>{{0, 3}, {3, 3}, {6, 2}, {8, 2}}));
}

TEST(StripedParallelProcessor, AlignmentChangeRepartitions)
{
    StripeRecorder p;
    ASSERT_FALSE(p.setThreadingModel("None").isError());
    ASSERT_FALSE(p.setNumThreads(4).isError());
    p.setHeight(11);
    EXPECT_FALSE(p.run().isError());
    EXPECT_EQ(p.sortedCalls(), (std::vector<std::pair<int, int>>{{0, 3}, {3, 3}, {6, 3}, {9, 2}}));
    p.setStripeAlignment(2);
    EXPECT_FALSE(p.run().isError());
    // Only the alignment changed since the last run. Starts 0, 4, 6 and 8 are now multiples of 2,
    // and the last stripe takes the odd row: 8 + 3 = 11.
    EXPECT_EQ(p.sortedCalls(), (std::vector<std::pair<int, int>>{{0, 4}, {4, 2}, {6, 2}, {8, 3}}));
    EXPECT_EQ(p.getPartition().alignment(), 2);
}

TEST(StripedParallelProcessor, AlignmentBelowOneIsOneAndNoThreadsIsAnError)
{
    StripeRecorder p;
    p.setStripeAlignment(0);
    EXPECT_EQ(p.getStripeAlignment(), 1);
    p.setStripeAlignment(-4);
    EXPECT_EQ(p.getStripeAlignment(), 1);
    p.setHeight(4);
    EXPECT_EQ(p.run().getMsg(), "Invalid number of threads 0");
    EXPECT_TRUE(p.calls.empty());
}

}  // namespace
