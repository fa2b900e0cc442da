#include "engine/RenderOutputSet.h"

RenderOutputSet::RenderOutputSet(uint32_t frameNumber, const ErrorValue& result, const GraphRunStatistics& statistics)
    : mFrameNumber(frameNumber), mResult(result), mStatistics(statistics) {}

RenderOutputSet::~RenderOutputSet() {
    // Outputs first (through their virtual destructors), then the statistics and the result.
    mOutputs.clear();
}

void RenderOutputSet::addRenderOutput(std::unique_ptr<RenderOutput> output) {
    if (output) {
        mOutputs.push_back(std::move(output));
    }
}
