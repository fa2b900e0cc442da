/*
 * run() brings the partition up to date before the base class's run(), because processThread only
 * reads it. processThread turns an index into a first row and a row count for the subclass's
 * processStripe.
 */
#include "foundation/parallel/StripedParallelProcessor.h"

StripedParallelProcessor::StripedParallelProcessor() : mHeight(0), mStripeAlignment(1) {}

StripedParallelProcessor::~StripedParallelProcessor() = default;

ErrorValue StripedParallelProcessor::run()
{
    if (getNumThreads() < 1) return ErrorValue("Invalid number of threads %d", getNumThreads());
    prepareStripes();
    return GenericParallelProcessor::run();
}

ErrorValue StripedParallelProcessor::processThread(int index)
{
    const auto& stripes = mPartition.stripes();
    if (index < 0 || index >= static_cast<int>(stripes.size()))
        return ErrorValue("Internal error: stripe index %d out of range", index);
    return processStripe(stripes[index].firstRow, stripes[index].numRows);
}

void StripedParallelProcessor::prepareStripes()
{
    // The 0 is the overlap: these stripes borrow no rows from their neighbours.
    if (!mPartition.isFor(mHeight, getNumThreads(), 0, mStripeAlignment))
        mPartition.partition(mHeight, getNumThreads(), 0, mStripeAlignment);
}
