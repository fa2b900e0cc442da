#pragma once

#include <vector>

#include "foundation/parallel/GenericParallelProcessor.h"
#include "foundation/parallel/StripePartition.h"

// Splits the rows into one stripe per thread, each with up to `overlap` rows of its neighbours above
// and below (fewer at the image's top and bottom edge), and calls processStripe for each.
//
// Before the threads start, run() calls prepareThread(i) for every index on the calling thread; an
// index whose preparation fails is not processed, and its error is part of the run's result.
class StripedOverlapParallelProcessor : public GenericParallelProcessor {
public:
    // A negative overlap counts as 0; the alignment is kept as given (below 2: no alignment).
    StripedOverlapParallelProcessor(int overlapRows, int stripeAlignment);
    ~StripedOverlapParallelProcessor() override;

    void setHeight(int rows) { mHeight = rows; }
    void setOverlap(int rows) { mOverlap = rows < 0 ? 0 : rows; }
    void setStripeAlignment(int n) { mStripeAlignment = n; }
    int getHeight() const { return mHeight; }
    int getOverlap() const { return mOverlap; }
    int getStripeAlignment() const { return mStripeAlignment; }
    const StripePartition& getPartition() const { return mPartition; }

    // "Invalid number of threads %d" for a thread count below 1.
    ErrorValue run() override;
    ErrorValue processThread(int index) override;
    virtual ErrorValue processStripe(int firstRow, int numRows, int overlapBefore, int overlapAfter,
                                     int threadIndex) = 0;
    virtual ErrorValue prepareStripeData(int firstRow, int numRows, int overlapBefore, int overlapAfter,
                                         int threadIndex) = 0;
    virtual ErrorValue finishStripeData(int firstRow, int numRows, int overlapBefore, int overlapAfter,
                                        int threadIndex) = 0;
    // prepareStripeData / finishStripeData with stripe index's values. run() does not call finishThread.
    virtual ErrorValue prepareThread(int index);
    virtual ErrorValue finishThread(int index);

protected:
    virtual void prepareStripes();

private:
    const Stripe* stripeAt(int index) const;

    StripePartition mPartition;
    int mHeight;
    int mOverlap;
    int mStripeAlignment;
    // Indices whose preparation failed in the current run (written before the threads start).
    std::vector<char> mSkip;
};

// The overlapping-stripe processor with one image per thread for the subclass's use (for example the
// stripe with its overlap rows, copied by prepareStripeData). The vector has one entry per thread
// once a run has started; new entries are default-constructed.
template <typename ThreadImage>
class StripedOverlapImageProcessor : public StripedOverlapParallelProcessor {
public:
    using StripedOverlapParallelProcessor::StripedOverlapParallelProcessor;

protected:
    void prepareStripes() override
    {
        StripedOverlapParallelProcessor::prepareStripes();
        const auto n = static_cast<std::size_t>(getNumThreads());
        if (mThreadImages.size() != n) mThreadImages.resize(n);
    }

    std::vector<ThreadImage> mThreadImages;
};
