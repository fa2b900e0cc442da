#pragma once

#include <vector>

#include "foundation/ErrorValue.h"
#include "foundation/parallel/StripedParallelProcessor.h"

class RowStage;

// One parallel run over the rows of a chain of row stages (see RowStage): each thread takes one
// stripe of rows and walks it in bands small enough that the band's rows of every image of the chain
// stay in the core's cache, applying each stage to a band before the next band. The graph keeps one
// instance, so that a pool of its own (threading model "pthread-pool") lives across frames.
class RowChainRun : public StripedParallelProcessor {
public:
    // Bytes of all images' rows a band should stay under (a quarter of a 1 MiB L2).
    static const int kBandBytes = 256 * 1024;

    RowChainRun();
    ~RowChainRun() override;

    // Runs rows 0 .. rows - 1 of the stages, in chain order within each band, under the threading
    // model and group of the first stage's processor and the smallest thread count of the stages.
    // A stage that fails on a band ends that band: the stages after it skip it. Afterwards
    // stageResult(i) is stage i's merged row result and rowSeconds(i) the time its rows took, summed
    // over the threads.
    void runChain(const std::vector<RowStage*>& stages, int rows);

    const ErrorValue& stageResult(size_t i) const { return mStageResults[i]; }
    double rowSeconds(size_t i) const { return mStageSeconds[i]; }
    int bandRows() const { return mBandRows; }

    ErrorValue processThread(int index) override;
    ErrorValue processStripe(int firstRow, int numRows) override;

private:
    void applyThreading();

    std::vector<RowStage*> mStages;
    int mBandRows;
    // Per thread index and stage: [index * stages + stage].
    std::vector<ErrorValue> mResults;
    std::vector<double> mSeconds;
    std::vector<ErrorValue> mStageResults;
    std::vector<double> mStageSeconds;
};
