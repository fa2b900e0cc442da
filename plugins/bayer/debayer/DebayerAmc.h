#pragma once
// The stripe processors of the CPU debayer node's adaptive methods: the AMC mix stripes (methods 8,
// 9, 10) and the HighSpeedA stripes (method 13).

#include <memory>
#include <vector>

#include "plugins/bayer/debayer/NodeImgProcDeBayering.h"
#include "plugins/bayer/kernels/AmcLowmem.h"
#include "plugins/bayer/kernels/HighSpeedA.h"

// Stripes of rows with 12 rows of context: the mosaic is read through a view of the working input (no
// copy), each worker debayers into its private three-plane stripe image with its own amc_mix_lowmem,
// which keeps its set-up across frames and is only re-bound while nothing changed, and copies its own
// rows to the output.
class NodeImgProcDeBayering::AmcParallelProcessor : public StripedOverlapImageProcessor<Image16> {
public:
    // Context rows of a mix stripe; the kernel needs 8 above and 6 below.
    static const int kOverlap = 12;

    explicit AmcParallelProcessor(NodeImgProcDeBayering* owner);
    ~AmcParallelProcessor() override;
    ErrorValue processStripe(int first, int count, int above, int below, int thread) override;
    ErrorValue prepareStripeData(int, int, int, int, int) override { return ErrorValue(); }
    ErrorValue finishStripeData(int first, int count, int above, int below, int thread) override;

    NodeImgProcDeBayering* node;
    const Image16* input = nullptr; // W, one plane
    Image16* output = nullptr;      // O, three planes
    int threshold = 128;
    int method = 9;

    // The kernel object of a thread (after a run that used it), for tests.
    const BayerKernels::amc_mix_lowmem* kernelOf(int thread) const;

protected:
    void prepareStripes() override;

private:
    std::vector<std::unique_ptr<BayerKernels::amc_mix_lowmem>> mKernels;
};

// Stripes of input rows on the 6-row period of the 6-to-4 reduction. Each worker copies its rows with
// their context into a kernel object of its own for the stripe (its planes sized from the stripe), filters them and writes its own
// output rows; the last stripe may hold a partial block.
class NodeImgProcDeBayering::HighSpeedAParallelProcessor : public StripedParallelProcessor {
public:
    explicit HighSpeedAParallelProcessor(NodeImgProcDeBayering* owner);
    ~HighSpeedAParallelProcessor() override;
    ErrorValue processStripe(int first, int count) override;

    // Context rows of a stripe for the node's tap count: ((t + 11) / 6) * 6 with t the count the kernel
    // runs with (the 16-bit value limited to 4 .. 16), so that a negative count never gives negative
    // context and a count below 4 never gives less context than the kernel's 4 taps read.
    static int overlapFor(int taps) {
        const int t = static_cast<uint16_t>(taps);
        const int used = t < 4 ? 4 : t > 16 ? 16 : t;
        return ((used + 11) / 6) * 6;
    }

    NodeImgProcDeBayering* node;
    const Image16* input = nullptr;
    Image16* output = nullptr;
};
