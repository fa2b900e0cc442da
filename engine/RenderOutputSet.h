#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/RenderOutput.h"
#include "foundation/ErrorValue.h"

// What a graph processor measured in one frame's runs: node calls, skipped and clean out ports,
// times in seconds, and one entry per timed node call.
struct GraphRunStatistics {
    struct NodeTime {
        std::string node;  // text form of the node's id
        double time;       // seconds
    };

    GraphRunStatistics() : processedCount(0), skippedCount(0), cleanCount(0), setupTime(0.0), totalTime(0.0),
                           miscTime(0.0) {}

    int32_t processedCount;
    int32_t skippedCount;
    int32_t cleanCount;
    double setupTime;
    double totalTime;
    // Total minus setup minus the node times.
    double miscTime;
    std::vector<NodeTime> nodeTimes;
};

// The results of one frame's render targets, with the run's result and statistics. Built on the
// dispatching thread for one dispatch; receivers copy what they want to keep.
class RenderOutputSet {
public:
    RenderOutputSet(uint32_t frameNumber, const ErrorValue& result, const GraphRunStatistics& statistics);
    virtual ~RenderOutputSet();

    RenderOutputSet(const RenderOutputSet&) = delete;
    RenderOutputSet& operator=(const RenderOutputSet&) = delete;

    // Appends the output; the set owns it. A null output (a port of a type without render output)
    // is not added, so that receivers find only real outputs in the list.
    void addRenderOutput(std::unique_ptr<RenderOutput> output);

    uint32_t getFrameNumber() const { return mFrameNumber; }
    const ErrorValue& getResult() const { return mResult; }
    const GraphRunStatistics& getStatistics() const { return mStatistics; }
    const std::vector<std::unique_ptr<RenderOutput>>& getOutputs() const { return mOutputs; }

private:
    uint32_t mFrameNumber;
    ErrorValue mResult;
    GraphRunStatistics mStatistics;
    std::vector<std::unique_ptr<RenderOutput>> mOutputs;
};
