/*
 * Runs several row stages over one image height in a single parallel pass, band by band, and sorts
 * errors and times by stage. runChain first fixes the threading, the band height and the stripe
 * alignment, then run() hands the stripes to processThread by index. An index writes only to its
 * own slice of the shared result and time arrays, which runChain merges after the run has
 * returned. The members describe one run at a time, so runs on one instance must not overlap.
 */
#include "nodegraph/RowChainRun.h"

#include <algorithm>
#include <chrono>

#include "nodegraph/RowStage.h"

namespace {

// As GenericParallelProcessor turns what a stripe throws into its result.
ErrorValue callRows(RowStage* stage, int index, int firstRow, int endRow) noexcept {
    return GenericParallelProcessor::callGuarded(index, [&] { return stage->runRows(firstRow, endRow); });
}

}  // namespace

RowChainRun::RowChainRun() : mBandRows(1) {}

RowChainRun::~RowChainRun() {}

// Needs at least one stage, as front() is read. The smallest thread count wins: stages set to 8, 4
// and 6 threads run on 4.
void RowChainRun::applyThreading() {
    const GenericParallelProcessor& first = mStages.front()->rowThreads();
    int threads = first.getNumThreads();
    for (RowStage* stage : mStages) threads = std::min(threads, stage->rowThreads().getNumThreads());
    threads = std::max(threads, 1);
    bool ok = !applyThreadingModel(first.getThreadingModel()).isError();
    if (ok && first.getThreadingModel() == kModelSharedPthreadPool)
        ok = !setThreadGroupId(first.getThreadGroupId()).isError();
    if (ok) ok = !setNumThreads(threads).isError();
    if (!ok) {
        // The stages' own processors work with these settings, so this hardly happens; the rows
        // are then computed on the calling thread rather than not at all.
        applyThreadingModel(kModelNone);
        setNumThreads(1);
    }
}

void RowChainRun::runChain(const std::vector<RowStage*>& stages, int rows) {
    mStages = stages;
    const size_t n = mStages.size();
    applyThreading();

    int alignment = 1;
    size_t bytes = 0;
    for (RowStage* stage : mStages) {
        alignment = std::max(alignment, stage->rowAlignment());
        bytes += stage->rowBytes();
    }
    // The cap keeps the cast in range when the stages report few or no bytes. Rounding down to the
    // alignment can give 0, so one alignment unit is the minimum: with alignment 2, 20000 bytes
    // per row give 13, then 12 rows; 200000 bytes give 1, then 0, then 2.
    const int fit = static_cast<int>(std::min<size_t>(kBandBytes / std::max<size_t>(bytes, 1), 1 << 16));
    mBandRows = std::max(alignment, fit / alignment * alignment);

    const size_t slots = static_cast<size_t>(std::max(getNumThreads(), 1)) * n;
    mResults.assign(slots, ErrorValue());
    mSeconds.assign(slots, 0.0);
    setHeight(rows);
    setStripeAlignment(alignment);
    const ErrorValue runResult = run();

    mStageResults.assign(n, ErrorValue());
    mStageSeconds.assign(n, 0.0);
    for (size_t t = 0; t * n < slots; ++t) {
        for (size_t s = 0; s < n; ++s) {
            collectThreadError(mStageResults[s], mResults[t * n + s]);
            mStageSeconds[s] += mSeconds[t * n + s];
        }
    }
    // A failure of the run itself (no stage saw it) belongs to the first stage.
    if (runResult.isError()) {
        bool seen = false;
        for (const ErrorValue& r : mStageResults) seen = seen || r.isError();
        if (!seen) mStageResults[0] = runResult;
    }
    mStages.clear();
}

ErrorValue RowChainRun::processThread(int index) {
    const std::vector<Stripe>& stripes = getPartition().stripes();
    if (index < 0 || index >= static_cast<int>(stripes.size()))
        return ErrorValue("Internal error: stripe index %d out of range", index);
    const int first = stripes[static_cast<size_t>(index)].firstRow;
    const int end = first + stripes[static_cast<size_t>(index)].numRows;
    const size_t n = mStages.size();
    ErrorValue* results = &mResults[static_cast<size_t>(index) * n];
    double* seconds = &mSeconds[static_cast<size_t>(index) * n];
    typedef std::chrono::steady_clock Clock;
    // mBandRows is a multiple of the alignment, so bands keep the alignment of the stripe's first
    // row; only the last band of a stripe may be shorter.
    for (int row = first; row < end; row += mBandRows) {
        const int bandEnd = std::min(end, row + mBandRows);
        Clock::time_point t0 = Clock::now();
        for (size_t s = 0; s < n; ++s) {
            const ErrorValue r = callRows(mStages[s], index, row, bandEnd);
            // One clock reading ends this stage's time and starts the next one's.
            const Clock::time_point t1 = Clock::now();
            seconds[s] += std::chrono::duration<double>(t1 - t0).count();
            t0 = t1;
            if (r.isError()) {
                // Only a stage's first error per stripe is kept; the later bands still run.
                if (!results[s].isError()) results[s] = r;
                // The rows this stage left are no input: the stages after it skip the band.
                break;
            }
        }
    }
    // Stage failures travel through mResults, which leaves the run's own result free for other
    // errors.
    return ErrorValue();
}

ErrorValue RowChainRun::processStripe(int, int) {
    return ErrorValue("internal error: a row chain runs by thread index");
}
