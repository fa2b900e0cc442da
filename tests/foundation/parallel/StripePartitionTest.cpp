#include "foundation/parallel/StripePartition.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(const Stripe& s, std::ostream* os)
{
    *os << "{" << s.firstRow << ", " << s.numRows << ", " << s.overlapBefore << ", " << s.overlapAfter << "}";
}

namespace {

struct PartitionCase {
    const char* what;
    int height, threads, overlap, alignment;
    std::vector<Stripe> stripes;  // {first row, rows, overlap before, overlap after}
    int nonEmpty;
};

const PartitionCase kCases[] = {
    {"even 10 into 4", 10, 4, 0, 1, {{0, 3, 0, 0}, {3, 3, 0, 0}, {6, 2, 0, 0}, {8, 2, 0, 0}}, 4},
    {"3 rows into 4", 3, 4, 0, 1, {{0, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}, {0, 0, 0, 0}}, 3},
    {"no threads", 10, 0, 0, 1, {}, 0},
    {"no rows", 0, 3, 2, 2, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0},
    {"overlap 100/4/4", 100, 4, 4, 1, {{0, 25, 0, 4}, {25, 25, 4, 4}, {50, 25, 4, 4}, {75, 25, 4, 0}}, 4},
    // A stripe starting at or above the overlap still sees the rows above it, as it does below.
    {"overlap 8/2/4", 8, 2, 4, 1, {{0, 4, 0, 4}, {4, 4, 4, 0}}, 2},
    {"overlap 6/2/4", 6, 2, 4, 1, {{0, 3, 0, 3}, {3, 3, 3, 0}}, 2},
    {"overlap 5/5/2", 5, 5, 2, 1, {{0, 1, 0, 2}, {1, 1, 1, 2}, {2, 1, 2, 2}, {3, 1, 2, 1}, {4, 1, 2, 0}}, 5},
    {"negative overlap", 10, 2, -3, 1, {{0, 5, 0, 0}, {5, 5, 0, 0}}, 2},
    {"alignment 0 with overlap", 10, 2, 1, 0, {{0, 5, 0, 1}, {5, 5, 1, 0}}, 2},
    {"aligned 1080/8/2/4",
     1080,
     8,
     4,
     2,
     {{0, 136, 0, 4},
      {136, 136, 4, 4},
      {272, 136, 4, 4},
      {408, 136, 4, 4},
      {544, 134, 4, 4},
      {678, 134, 4, 4},
      {812, 134, 4, 4},
      {946, 134, 4, 0}},
     8},
    {"aligned 11/4/2", 11, 4, 0, 2, {{0, 4, 0, 0}, {4, 2, 0, 0}, {6, 2, 0, 0}, {8, 3, 0, 0}}, 4},
    {"aligned 5/4/2", 5, 4, 0, 2, {{0, 2, 0, 0}, {2, 3, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 2},
    {"aligned 1/4/2", 1, 4, 0, 2, {{0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1},
    {"aligned 5/4/2 overlap 3", 5, 4, 3, 2, {{0, 2, 0, 3}, {2, 3, 2, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 2},
};

TEST(StripePartition, SplitsAndOverlaps)
{
    for (const PartitionCase& c : kCases) {
        SCOPED_TRACE(c.what);
        StripePartition p;
        p.partition(c.height, c.threads, c.overlap, c.alignment);
        EXPECT_EQ(p.stripes(), c.stripes);
        EXPECT_EQ(p.numNonEmpty(), c.nonEmpty);
        EXPECT_TRUE(p.isFor(c.height, c.threads, c.overlap, c.alignment));
    }
}

TEST(StripePartition, StripesCoverEveryRowOnceAndSeeTheSameNeighbours)
{
    for (int h = 1; h <= 40; ++h) {
        for (int n = 1; n <= 12; ++n) {
            for (int a : {1, 2, 3}) {
                for (int v : {0, 1, 2, 5}) {
                    StripePartition p;
                    p.partition(h, n, v, a);
                    std::vector<int> covered(h, 0);
                    for (const Stripe& s : p.stripes()) {
                        for (int r = s.firstRow; r < s.firstRow + s.numRows; ++r) covered[r]++;
                        if (s.numRows == 0) continue;
                        EXPECT_EQ(s.overlapBefore, std::min(v, s.firstRow));
                        EXPECT_EQ(s.overlapAfter, std::min(v, h - s.firstRow - s.numRows));
                        if (a > 1) {
                            EXPECT_EQ(s.firstRow % a, 0) << h << " " << n << " " << a;
                        }
                    }
                    for (int r = 0; r < h; ++r) ASSERT_EQ(covered[r], 1) << h << " " << n << " " << a << " " << v;
                }
            }
        }
    }
}

}  // namespace
