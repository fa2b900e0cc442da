#include "foundation/parallel/StripePartition.h"

#include <algorithm>
#include <cstdint>

bool StripePartition::isFor(int height, int numThreads, int overlap, int alignment) const
{
    return height == mHeight && numThreads == mNumThreads && overlap == mOverlap && alignment == mAlignment;
}

void StripePartition::partition(int height, int numThreads, int overlap, int alignment)
{
    mHeight = height;
    mNumThreads = numThreads;
    mOverlap = overlap;
    mAlignment = alignment;
    mStripes.clear();

    const int v = std::max(0, overlap);
    if (alignment > 1) {
        alignedSplit(numThreads, height, v, alignment);
    } else {
        evenSplit(numThreads, height);
        if (v != 0) addOverlaps(height, v);
    }

    mNumNonEmpty = 0;
    for (Stripe& s : mStripes) {
        if (s.numRows < 1)
            s = Stripe();
        else
            ++mNumNonEmpty;
    }
}

void StripePartition::evenSplit(int n, int h)
{
    if (n <= 0) return;
    mStripes.assign(n, Stripe());
    if (h < 1) return;
    const int base = h / n;
    const int remainder = h - base * n;
    int first = 0;
    for (int i = 0; i < n; ++i) {
        mStripes[i].firstRow = first;
        mStripes[i].numRows = base + (i < remainder ? 1 : 0);
        first += mStripes[i].numRows;
    }
}

void StripePartition::addOverlaps(int h, int overlap)
{
    for (Stripe& s : mStripes) {
        if (s.numRows < 1) continue;
        s.overlapBefore = std::min(overlap, s.firstRow);
        s.overlapAfter = std::min(overlap, h - s.firstRow - s.numRows);
    }
}

void StripePartition::alignedSplit(int n, int h, int overlap, int a)
{
    if (n <= 0) return;
    mStripes.assign(n, Stripe());
    if (h < 1) return;
    const int64_t step = static_cast<int64_t>(n) * a;
    const int base = static_cast<int>((h / step) * a);
    const int rest = h - base * n;
    const int k = rest / a;
    const int leftover = rest - k * a;
    for (int i = 0; i < n; ++i) mStripes[i].numRows = base + (i < k ? a : 0);
    if (leftover > 0) {
        const int target = base > 0 ? n - 1 : (k > 0 ? k - 1 : 0);
        mStripes[target].numRows += leftover;
    }
    int first = 0;
    for (Stripe& s : mStripes) {
        s.firstRow = first;
        first += s.numRows;
    }
    addOverlaps(h, overlap);
}
