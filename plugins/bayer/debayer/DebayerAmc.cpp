#include "plugins/bayer/debayer/DebayerAmc.h"

#include <cstring>

#include "plugins/bayer/BayerNodeSupport.h"
#include "plugins/bayer/debayer/DebayerNodeBase.h"

using namespace BayerKernels;
using bayernode::throwIfError;

namespace DebayerStripes {

namespace {

const Orvik::ImgAlignment kStripeAlignment(64, 16, 0, 8, 1);

RgbViews rgbViewsOf(Orvik::img<unsigned short>& image) {
    return RgbViews{viewOf(image[0]), viewOf(image[1]), viewOf(image[2])};
}

// A mutable view for the kernels' bound mosaic; they only read it.
PlaneView mosaicView(const Orvik::img<unsigned short>& image, int first, int rows) {
    const ConstPlaneView v = viewOf(image[0]).sliceRows(first, rows);
    return PlaneView{const_cast<uint16_t*>(v.data), v.stride, v.rows, v.cols};
}

// Copies `count` rows of three planes from `from` (starting at row fromRow) to `to` (at toRow).
void copyRows(Orvik::img<unsigned short>& to, int toRow, const Orvik::img<unsigned short>& from, int fromRow,
              int count, int cols) {
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < count; ++r)
            std::memcpy(to[p].row(toRow + r), from[p].row(fromRow + r), sizeof(uint16_t) * static_cast<size_t>(cols));
}

// dst = src brought to 16 bits by a left shift, saturating at 65535.
void copyRowTo16Bits(uint16_t* dst, const uint16_t* src, int n, int shift) {
    if (shift == 0) {
        std::memcpy(dst, src, sizeof(uint16_t) * static_cast<size_t>(n));
        return;
    }
    const uint16_t limit = static_cast<uint16_t>(65535u >> shift);
    for (int x = 0; x < n; ++x)
        dst[x] = src[x] > limit ? static_cast<uint16_t>(65535u) : static_cast<uint16_t>(src[x] << shift);
}

} // namespace

// ---- AMC mix and VerySimple stripes ----

AmcParallelProcessor::AmcParallelProcessor(DebayerStripeNode* owner)
    : StripedOverlapImageProcessor<Image16>(0, 1), node(owner) {}

AmcParallelProcessor::~AmcParallelProcessor() {}

void AmcParallelProcessor::prepareStripes() {
    StripedOverlapImageProcessor<Image16>::prepareStripes();
    const size_t n = static_cast<size_t>(getNumThreads());
    if (mInputStripes.size() != n)
        mInputStripes.resize(n);
    if (mKernels.size() != n) {
        mKernels.clear();
        mKernels.resize(n);
        for (auto& k : mKernels) {
            k.reset(new amc_mix_lowmem());
            k->setScatterLinearShare(&mScatterLinearShare);
        }
    }
}

const amc_mix_lowmem* AmcParallelProcessor::kernelOf(int thread) const {
    return thread >= 0 && thread < static_cast<int>(mKernels.size()) ? mKernels[static_cast<size_t>(thread)].get()
                                                                       : nullptr;
}

ErrorValue AmcParallelProcessor::processStripe(int first, int count, int above, int below, int thread) {
    if (count <= 0)
        return ErrorValue();
    try {
        if (method != DebayerNodeBase::MethodVerySimple) {
            // Of the overlap the kernel works only the context its border rules reach, so that
            // the stripe's own rows are those of the whole frame (both stay even: stripes start on
            // even rows).
            const int a = above < kMixContextAbove ? above : kMixContextAbove;
            const int b = below < kMixContextBelow ? below : kMixContextBelow;
            if (a + count + b >= kMixMinRows)
                runMix(first, count, a, a + count + b, thread);
            else
                runMix(first, count, above, above + count + below, thread);
            return ErrorValue();
        }
        const int rows = above + count + below;
        if (first == 0 && count == output->height()) {
            // One stripe holds the whole frame: it has no neighbour to race with and works in the
            // output itself.
            runVerySimple(0, rows, *output, thread);
            return ErrorValue();
        }
        Image16& stripe = mThreadImages[static_cast<size_t>(thread)];
        stripe.adjust(3, rows, input->width(), kStripeAlignment, node->stripeAllocator());
        runVerySimple(first - above, rows, stripe, thread);
        return finishStripeData(first, count, above, below, thread);
    } catch (const ErrorValue& e) {
        node->logStripeError(e.getMsg());
        return e;
    }
}

void AmcParallelProcessor::runMix(int first, int count, int above, int rows, int thread) {
    const int cols = input->width();
    const PlaneView bayer = mosaicView(*input, first - above, rows);
    // The kernel works in its own ring of working rows and writes only the linear values of the
    // stripe's own rows, straight into the output image: the output rows of the context, which belong
    // to the neighbouring stripes, are bound (the planes have the mosaic's size) but never touched.
    const RgbViews out = rgbViewsOf(*output).sliceRows(first - above, rows);
    AmcParams params;
    params.inputDomain = 0;
    params.internalDomain = method == DebayerNodeBase::MethodAmcMix1C ? 0 : 1;
    params.outputDomain = 0;
    params.bits = 16;
    params.auxParameter = 2.0;
    const uint32_t limit = static_cast<uint32_t>(threshold < 0 ? 0 : threshold);
    amc_mix_lowmem& kernelObject = *mKernels[static_cast<size_t>(thread)];
    const bool reuse = kernelObject.isAllocated() && !kernelObject.paramsDiffer(params) &&
                       kernelObject.width() == cols && kernelObject.height() == rows &&
                       kernelObject.threshold() == limit;
    const bool ready = reuse ? kernelObject.reset(bayer, out.r, out.g, out.b) != 0
                             : kernelObject.init(bayer, out.r, out.g, out.b, params.inputDomain,
                                                 params.internalDomain, params.outputDomain, params.bits,
                                                 params.auxParameter, limit) != 0;
    if (!ready)
        throw ErrorValue("error initializing AMC-mix (lowmem)");
    switch (method) {
    case DebayerNodeBase::MethodAmcMix1A: kernelObject.estimatorMode = 0; break;
    case DebayerNodeBase::MethodAmcMix1B:
    case DebayerNodeBase::MethodAmcMix1C: kernelObject.estimatorMode = 1; break;
    default: throw ErrorValue("internal error: invalid AMC_mix %d", method);
    }
    // The samples reach 16 bits as they are scattered into the working rows.
    kernelObject.setInputShift(inputShift);
    kernelObject.setWorkingRows(true);
    if (!kernelObject.setLinearTarget(out.r.sliceRows(above, count), out.g.sliceRows(above, count),
                                      out.b.sliceRows(above, count), above, count))
        throw ErrorValue("internal error: output rows %d to %d out of the debayered image", first, first + count - 1);
    kernelObject.run(true, true);
}

void AmcParallelProcessor::runVerySimple(int first, int rows, Image16& out, int thread) {
    if (kernel == nullptr)
        throw ErrorValue("Error Debayering: mDeBayer not initialised!");
    const int cols = input->width();
    Image16& in = mInputStripes[static_cast<size_t>(thread)];
    in.adjust(1, rows, cols, kStripeAlignment, node->stripeAllocator());
    for (int r = 0; r < rows; ++r) copyRowTo16Bits(in[0].row(r), (*input)[0].row(first + r), cols, inputShift);
    // Stripes start on even rows with an even number of context rows (the node keeps the overlap
    // even), so the stripe's quads are the frame's quads: the result is the same on any stripes.
    throwIfError(kernel->DebayerVerySimple(out, in));
}

ErrorValue AmcParallelProcessor::finishStripeData(int first, int count, int above, int, int thread) {
    if (count <= 0)
        return ErrorValue();
    const Image16& stripe = mThreadImages[static_cast<size_t>(thread)];
    copyRows(*output, first, stripe, above, count, stripe.width());
    return ErrorValue();
}

// ---- HighSpeedA stripes ----

HighSpeedAParallelProcessor::HighSpeedAParallelProcessor(DebayerStripeNode* owner) : node(owner) {}

HighSpeedAParallelProcessor::~HighSpeedAParallelProcessor() {}

ErrorValue HighSpeedAParallelProcessor::processStripe(int first, int count) {
    if (count <= 0)
        return ErrorValue();
    try {
        if (first % 6 != 0)
            throw ErrorValue("internal error: input stripe [%d:%d] does not start on an multiple of 6 lines", first,
                             count);
        const int height = input->height();
        const int cols = input->width();
        const int overlap = overlapFor(node->highSpeedTaps());
        // Context above stays on the 6-row period, so the kernel's blocks line up with the frame's.
        const int above = first < overlap ? first : overlap;
        const int rest = height - first - count;
        const int below = rest < overlap ? rest : overlap;
        const int rows = above + count + below;

        std::unique_ptr<Debayer_HighSpeed_A> kernel(new Debayer_HighSpeed_A());
        if (!kernel->setSize(cols, rows))
            throw ErrorValue("failed to create Debayer_HighSpeed_A");
        kernel->setTaps(static_cast<uint16_t>(node->highSpeedTaps()));
        kernel->setSharpnessG(node->highSpeedSharpnessG());
        kernel->setSharpnessRB(node->highSpeedSharpnessRB());
        const PlaneView in = kernel->plane(0);
        for (int r = 0; r < rows; ++r)
            std::memcpy(in.row(r), (*input)[0].row(first - above + r), sizeof(uint16_t) * static_cast<size_t>(cols));
        if (!kernel->runStripe(above, count))
            throw ErrorValue("HighSpeedA debayering of input stripe [%d:%d] failed", first, count);
        // Output rows of this stripe: from 2 first / 3 up to the next stripe's first output row or
        // the end of the output.
        const int outFirst = 2 * first / 3;
        const int outEnd = rest > 0 ? 2 * (first + count) / 3 : output->height();
        const int outCols = output->width();
        for (int c = 0; c < 3; ++c) {
            const PlaneView plane = kernel->plane(c + 1);
            for (int r = outFirst; r < outEnd; ++r)
                std::memcpy((*output)[c].row(r), plane.row(r - outFirst), sizeof(uint16_t) * static_cast<size_t>(outCols));
        }
        return ErrorValue();
    } catch (const ErrorValue& e) {
        return e;
    }
}

} // namespace DebayerStripes
