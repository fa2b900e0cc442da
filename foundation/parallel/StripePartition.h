#pragma once

#include <vector>

// One horizontal stripe of rows: its first row, its row count, and the rows above (overlapBefore)
// and below (overlapAfter) it that the stripe's work may read. An empty stripe is all zeros.
struct Stripe {
    int firstRow = 0;
    int numRows = 0;
    int overlapBefore = 0;
    int overlapAfter = 0;
};

inline bool operator==(const Stripe& a, const Stripe& b)
{
    return a.firstRow == b.firstRow && a.numRows == b.numRows && a.overlapBefore == b.overlapBefore &&
           a.overlapAfter == b.overlapAfter;
}

// The split of an image's rows into one stripe per thread.
//
// With alignment at most 1 and no overlap the rows are split evenly (the remainder goes to the first
// stripes, one row each). With an overlap and alignment at most 1 the even split gets overlaps. With
// alignment above 1 every stripe but one holds a multiple of the alignment rows; the leftover rows go
// to the last stripe (or to the last stripe that has rows when there are too few rows for all).
// A stripe's overlaps are min(overlap, rows above it) and min(overlap, rows below it), so the rows a
// stripe sees never depend on how many stripes there are. A negative overlap counts as 0.
class StripePartition {
public:
    void partition(int height, int numThreads, int overlap, int alignment);
    // True when the partition was computed for these parameters.
    bool isFor(int height, int numThreads, int overlap, int alignment) const;

    const std::vector<Stripe>& stripes() const { return mStripes; }
    int numNonEmpty() const { return mNumNonEmpty; }
    int height() const { return mHeight; }
    int numThreads() const { return mNumThreads; }
    int overlap() const { return mOverlap; }
    int alignment() const { return mAlignment; }

private:
    void evenSplit(int n, int h);
    void addOverlaps(int h, int overlap);
    void alignedSplit(int n, int h, int overlap, int alignment);

    int mHeight = 0;
    int mNumThreads = 0;
    int mOverlap = 0;
    int mAlignment = 1;
    std::vector<Stripe> mStripes;
    int mNumNonEmpty = 0;
};
