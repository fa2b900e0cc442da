/*
 * run() cuts the rows into stripes, prepares the indices one after another on the calling thread,
 * then hands over to the base class's run(). The per-index methods look up their stripe in the
 * shared partition and pass its rows and overlaps to the subclass's hooks. mSkip carries failed
 * preparations from the first phase to the second.
 */
#include "foundation/parallel/StripedOverlapParallelProcessor.h"

#include <exception>

StripedOverlapParallelProcessor::StripedOverlapParallelProcessor(int overlapRows, int stripeAlignment)
    : mHeight(0), mOverlap(overlapRows < 0 ? 0 : overlapRows), mStripeAlignment(stripeAlignment)
{
}

StripedOverlapParallelProcessor::~StripedOverlapParallelProcessor() = default;

const Stripe* StripedOverlapParallelProcessor::stripeAt(int index) const
{
    const auto& stripes = mPartition.stripes();
    if (index < 0 || index >= static_cast<int>(stripes.size())) return nullptr;
    return &stripes[index];
}

ErrorValue StripedOverlapParallelProcessor::run()
{
    const int n = getNumThreads();
    if (n < 1) return ErrorValue("Invalid number of threads %d", n);
    // Must precede the loop: prepareThread(i) reads the partition, and an override may size its
    // per-thread data here.
    prepareStripes();

    ErrorValue result;
    // Reset for each run, so an earlier failure does not keep an index from being processed.
    mSkip.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        ErrorValue prepared;
        try {
            prepared = prepareThread(i);
        } catch (const ErrorValue& e) {
            // A thrown value counts as a failure even if it is not marked as an error. Its text
            // goes in as an argument, so a percent sign in it is not read as a format.
            prepared = e.isError() ? e : ErrorValue("%s", e.getMsg().c_str());
        } catch (const std::exception& e) {
            prepared = ErrorValue("Exception preparing thread %d: %s", i, e.what());
        } catch (...) {
            prepared = ErrorValue("Unknown exception preparing thread %d", i);
        }
        if (prepared.isError()) {
            mSkip[i] = 1;
            collectThreadError(result, prepared);
        }
    }
    collectThreadError(result, GenericParallelProcessor::run());
    return result;
}

ErrorValue StripedOverlapParallelProcessor::processThread(int index)
{
    const Stripe* s = stripeAt(index);
    if (!s) return ErrorValue("Internal error: stripe index %d out of range", index);
    // Returns an empty result because run() has already collected this index's preparation error.
    if (index < static_cast<int>(mSkip.size()) && mSkip[index]) return ErrorValue();
    return processStripe(s->firstRow, s->numRows, s->overlapBefore, s->overlapAfter, index);
}

ErrorValue StripedOverlapParallelProcessor::prepareThread(int index)
{
    const Stripe* s = stripeAt(index);
    if (!s) return ErrorValue("Internal error: stripe index %d out of range", index);
    return prepareStripeData(s->firstRow, s->numRows, s->overlapBefore, s->overlapAfter, index);
}

ErrorValue StripedOverlapParallelProcessor::finishThread(int index)
{
    const Stripe* s = stripeAt(index);
    if (!s) return ErrorValue("Internal error: stripe index %d out of range", index);
    return finishStripeData(s->firstRow, s->numRows, s->overlapBefore, s->overlapAfter, index);
}

void StripedOverlapParallelProcessor::prepareStripes()
{
    if (!mPartition.isFor(mHeight, getNumThreads(), mOverlap, mStripeAlignment))
        mPartition.partition(mHeight, getNumThreads(), mOverlap, mStripeAlignment);
}
