#pragma once
// The stripe processors of the CPU debayer node's adaptive methods: the AMC mix stripes (methods 8,
// 9, 10) and the HighSpeedA stripes (method 13).

#include "plugins/bayer/debayer/NodeImgProcDeBayering.h"

class NodeImgProcDeBayering::AmcParallelProcessor : public StripedOverlapImageProcessor<Image16> {
public:
    explicit AmcParallelProcessor(NodeImgProcDeBayering* owner);
    ~AmcParallelProcessor() override;
    ErrorValue processStripe(int first, int count, int above, int below, int thread) override;
    ErrorValue prepareStripeData(int, int, int, int, int) override { return ErrorValue(); }
    ErrorValue finishStripeData(int, int, int, int, int) override { return ErrorValue(); }

    NodeImgProcDeBayering* node;
};

class NodeImgProcDeBayering::HighSpeedAParallelProcessor : public StripedParallelProcessor {
public:
    explicit HighSpeedAParallelProcessor(NodeImgProcDeBayering* owner);
    ~HighSpeedAParallelProcessor() override;
    ErrorValue processStripe(int first, int count) override;

    NodeImgProcDeBayering* node;
};
