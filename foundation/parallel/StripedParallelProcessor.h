#pragma once

#include "foundation/parallel/GenericParallelProcessor.h"
#include "foundation/parallel/StripePartition.h"

// Splits the rows 0 .. height - 1 into one stripe per thread and calls processStripe for each.
// Stripes start on multiples of the stripe alignment (see StripePartition). The partition is
// recomputed at the start of a run when height, thread count or alignment changed.
class StripedParallelProcessor : public GenericParallelProcessor {
public:
    StripedParallelProcessor();
    ~StripedParallelProcessor() override;

    void setHeight(int rows) { mHeight = rows; }
    // n below 1 counts as 1.
    void setStripeAlignment(int n) { mStripeAlignment = n < 1 ? 1 : n; }
    int getHeight() const { return mHeight; }
    int getStripeAlignment() const { return mStripeAlignment; }
    const StripePartition& getPartition() const { return mPartition; }

    // "Invalid number of threads %d" for a thread count below 1.
    ErrorValue run() override;
    // processStripe of stripe index (first row 0 and 0 rows for an empty stripe).
    ErrorValue processThread(int index) override;
    virtual ErrorValue processStripe(int firstRow, int numRows) = 0;

protected:
    virtual void prepareStripes();

private:
    StripePartition mPartition;
    int mHeight;
    int mStripeAlignment;
};
