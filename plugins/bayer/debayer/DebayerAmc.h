#pragma once
// The stripe processors of the CPU debayer node's adaptive methods: the AMC mix stripes (methods 8,
// 9, 10) with VerySimple (14) on the same overlapping stripes, and the HighSpeedA stripes (13). The
// node names them NodeImgProcDeBayering::AmcParallelProcessor and ::HighSpeedAParallelProcessor.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/parallel/StripedOverlapParallelProcessor.h"
#include "foundation/parallel/StripedParallelProcessor.h"
#include "imagelib/Img.h"
#include "plugins/bayer/debayer/DebayerStripeNode.h"
#include "plugins/bayer/kernels/AmcLowmem.h"
#include "plugins/bayer/kernels/DeBayer.h"
#include "plugins/bayer/kernels/HighSpeedA.h"

namespace DebayerStripes {

using Image16 = Orvik::img<unsigned short>;

// Stripes of rows with rows of context above and below. The mix methods read the mosaic through a
// view of the input (no copy; the samples are brought to 16 bits as the kernel reads them); each
// worker debayers with its own amc_mix_lowmem, which keeps its set-up and its ring of working rows
// across frames and is only re-bound while nothing changed, and writes its own rows' linear values
// straight into the output. The workers' kernels share one paired scatter table (built by the first
// that needs it after the set-up changed), not one each. VerySimple copies its stripe of the mosaic with its context into a
// private one-plane image, bringing it to 16 bits on the way, debayers it into the stripe image and
// copies its own rows to the output (a stripe that is the whole frame works in the output itself).
class AmcParallelProcessor : public StripedOverlapImageProcessor<Image16> {
public:
    // Context rows of a stripe. The mix kernel's border rules reach 10 rows down from a stripe's top
    // and 6 rows up from its bottom, so it works only that much of the overlap (unless the stripe
    // would then be shorter than the kernel's 8 rows).
    static const int kOverlap = 12;
    static const int kMixContextAbove = 10;
    static const int kMixContextBelow = 6;
    static const int kMixMinRows = 8;

    explicit AmcParallelProcessor(DebayerStripeNode* owner);
    ~AmcParallelProcessor() override;
    ErrorValue processStripe(int first, int count, int above, int below, int thread) override;
    ErrorValue prepareStripeData(int, int, int, int, int) override { return ErrorValue(); }
    ErrorValue finishStripeData(int first, int count, int above, int below, int thread) override;

    DebayerStripeNode* node;
    const Image16* input = nullptr;  // W, one plane
    Image16* output = nullptr;       // O, three planes
    int threshold = 128;
    int method = 9;
    // VerySimple's kernel object (the node's, shared by all stripes; it has no state).
    DeBayer<16>* kernel = nullptr;
    // The left shift that brings the input to 16 bits: VerySimple applies it as a stripe's rows are
    // copied in, the mix kernels as they scatter the mosaic into their working rows.
    int inputShift = 0;

    // The kernel object of a thread (after a run that used it), for tests.
    const BayerKernels::amc_mix_lowmem* kernelOf(int thread) const;

protected:
    void prepareStripes() override;

private:
    // The mix kernel of method 8, 9 or 10 of thread on input rows [first - above, first - above + rows):
    // it writes the linear values of output rows [first, first + count) into the output itself.
    void runMix(int first, int count, int above, int rows, int thread);
    // VerySimple on rows first .. first + rows - 1 of the mosaic (context rows included) into out.
    void runVerySimple(int first, int rows, Image16& out, int thread);

    // Declared before the kernels, which point at it.
    BayerKernels::ScatterLinearShare mScatterLinearShare;
    std::vector<std::unique_ptr<BayerKernels::amc_mix_lowmem>> mKernels;
    std::vector<Image16> mInputStripes;
};

// Stripes of input rows on the 6-row period of the 6-to-4 reduction. Each worker copies its rows with
// their context into a kernel object of its own for the stripe (its planes sized from the stripe), filters them and writes its own
// output rows; the last stripe may hold a partial block.
class HighSpeedAParallelProcessor : public StripedParallelProcessor {
public:
    explicit HighSpeedAParallelProcessor(DebayerStripeNode* owner);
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

    DebayerStripeNode* node;
    const Image16* input = nullptr;
    Image16* output = nullptr;
};

} // namespace DebayerStripes
