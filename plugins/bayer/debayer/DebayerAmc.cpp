#include "plugins/bayer/debayer/DebayerAmc.h"

#include <cstring>

#include "plugins/bayer/BayerNodeSupport.h"
#include "plugins/bayer/kernels/AmcHw.h"
#include "plugins/bayer/kernels/AmcSharp.h"

using namespace BayerKernels;
using bayernode::throwIfError;

namespace {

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

} // namespace

// ---- whole-image adaptive methods and dispatch of 8 to 10 and 13 ----

void NodeImgProcDeBayering::runAdaptive(const Image16& mosaic) {
    const int method = mMethod;
    const int rows = mosaic.height(), cols = mosaic.width();
    int outRows = 0, outCols = 0;
    outputSize(method, rows, cols, outRows, outCols);
    if (outRows < 1 || outCols < 1)
        throw ErrorValue("cannot debayer: image size %dx%d is too small", cols, rows);
    if (method != MethodHighSpeedA) {
        // The AMC kernels work on whole 2 x 2 blocks; the streaming ones need 8 rows. Refused here, so
        // that no size fails on some thread counts only.
        const int minRows = (method == MethodAmcSharp || method == MethodAmcHw) ? 4 : 8;
        if (rows % 2 != 0 || cols % 2 != 0 || cols < 4 || rows < minRows || rows > 65534 || cols > 65534)
            throw ErrorValue("cannot debayer with %s: image size %dx%d must be even, at least 4x%d", methodName(method),
                             cols, rows, minRows);
    }
    mOutput->adjust(3, outRows, outCols, outputAlignment(), getAllocator());

    if (method == MethodAmcMix1A || method == MethodAmcMix1B || method == MethodAmcMix1C) {
        AmcParallelProcessor& p = *mAmcProcessor;
        p.input = &mosaic;
        p.output = mOutput;
        p.threshold = mThreshold;
        p.method = method;
        p.setNumThreads(numThreads());
        p.setHeight(rows);
        p.setOverlap(AmcParallelProcessor::kOverlap);
        p.setStripeAlignment(2);
        throwIfError(p.run());
        outPort().setImage(*mOutput);
        return;
    }

    if (method == MethodHighSpeedA) {
        if (numThreads() > 1) {
            HighSpeedAParallelProcessor& p = *mHighSpeedAProcessor;
            p.input = &mosaic;
            p.output = mOutput;
            p.setNumThreads(numThreads());
            p.setHeight(rows);
            p.setStripeAlignment(6);
            throwIfError(p.run());
        } else {
            // One pass over the whole image; the kernel sizes its planes from the mosaic.
            std::unique_ptr<Debayer_HighSpeed_A> kernel(new Debayer_HighSpeed_A());
            if (!kernel->setSize(cols, rows))
                throw ErrorValue("failed to create Debayer_HighSpeed_A");
            kernel->setTaps(static_cast<uint16_t>(mHighSpeedTabs));
            kernel->setSharpnessG(mHighSpeedSharpnessG);
            kernel->setSharpnessRB(mHighSpeedSharpnessRB);
            const PlaneView in = kernel->plane(0);
            for (int r = 0; r < rows; ++r)
                std::memcpy(in.row(r), mosaic[0].row(r), sizeof(uint16_t) * static_cast<size_t>(cols));
            if (!kernel->runImage())
                throw ErrorValue("HighSpeedA debayering failed");
            for (int c = 0; c < 3; ++c) {
                const PlaneView plane = kernel->plane(c + 1);
                for (int r = 0; r < outRows; ++r)
                    std::memcpy((*mOutput)[c].row(r), plane.row(r), sizeof(uint16_t) * static_cast<size_t>(outCols));
            }
        }
        outPort().setImage(*mOutput);
        return;
    }

    // Methods 6, 7, 11, 12: one kernel object for this call, on the samples brought to 16 bits.
    const RgbViews out = rgbViewsOf(*mOutput);
    const PlaneView bayer = mosaicView(mosaic, 0, rows);
    const uint32_t threshold = static_cast<uint32_t>(mThreshold < 0 ? 0 : mThreshold);
    switch (method) {
    case MethodAmc1A:
    case MethodAmc1B: {
        amc_lowmem kernel;
        if (!kernel.init(bayer, out.r, out.g, out.b, 0, 1, 0, 16, 2.0, threshold))
            throw ErrorValue("error initializing AMC (lowmem)");
        kernel.estimatorMode = method == MethodAmc1B ? 1 : 0;
        kernel.run(true, true);
        break;
    }
    case MethodAmcSharp: {
        amc_sharp kernel;
        if (!kernel.init(bayer, out.r, out.g, out.b, 0, 1, 0, 16, 2.0, threshold))
            throw ErrorValue("error initializing AMC-sharp");
        kernel.run(true, true);
        break;
    }
    case MethodAmcHw: {
        amc_hw kernel;
        if (!kernel.init(bayer, out.r, out.g, out.b, 0, 1, 0, 16, 2.0, threshold))
            throw ErrorValue("error initializing AMC-hw");
        kernel.run(true, true);
        break;
    }
    default: throw ErrorValue("internal error: unhandled AMC debayer method %d", method);
    }
    outPort().setImage(*mOutput);
}

// ---- AMC mix stripes ----

NodeImgProcDeBayering::AmcParallelProcessor::AmcParallelProcessor(NodeImgProcDeBayering* owner)
    : StripedOverlapImageProcessor<Image16>(0, 1), node(owner) {}

NodeImgProcDeBayering::AmcParallelProcessor::~AmcParallelProcessor() {}

void NodeImgProcDeBayering::AmcParallelProcessor::prepareStripes() {
    StripedOverlapImageProcessor<Image16>::prepareStripes();
    const size_t n = static_cast<size_t>(getNumThreads());
    if (mKernels.size() != n) {
        mKernels.clear();
        mKernels.resize(n);
        for (auto& k : mKernels)
            k.reset(new amc_mix_lowmem());
    }
}

const amc_mix_lowmem* NodeImgProcDeBayering::AmcParallelProcessor::kernelOf(int thread) const {
    return thread >= 0 && thread < static_cast<int>(mKernels.size()) ? mKernels[static_cast<size_t>(thread)].get()
                                                                       : nullptr;
}

ErrorValue NodeImgProcDeBayering::AmcParallelProcessor::processStripe(int first, int count, int above, int below,
                                                                      int thread) {
    if (count <= 0)
        return ErrorValue();
    try {
        const int rows = above + count + below;
        const int cols = input->width();
        Image16& stripe = mThreadImages[static_cast<size_t>(thread)];
        stripe.adjust(3, rows, cols, Orvik::ImgAlignment(64, 16, 0, 8, 1), node->getAllocator());
        const PlaneView bayer = mosaicView(*input, first - above, rows);
        const RgbViews out = rgbViewsOf(stripe);
        // The stripes work on the 16-bit samples the node scaled them to.
        AmcParams params;
        params.inputDomain = 0;
        params.internalDomain = method == MethodAmcMix1C ? 0 : 1;
        params.outputDomain = 0;
        params.bits = 16;
        params.auxParameter = 2.0;
        amc_mix_lowmem& kernel = *mKernels[static_cast<size_t>(thread)];
        const bool reuse = kernel.isAllocated() && !kernel.paramsDiffer(params) && kernel.width() == cols &&
                           kernel.height() == rows &&
                           kernel.threshold() == static_cast<uint32_t>(threshold < 0 ? 0 : threshold);
        const bool ready = reuse ? kernel.reset(bayer, out.r, out.g, out.b) != 0
                                 : kernel.init(bayer, out.r, out.g, out.b, params.inputDomain, params.internalDomain,
                                               params.outputDomain, params.bits, params.auxParameter,
                                               static_cast<uint32_t>(threshold < 0 ? 0 : threshold)) != 0;
        if (!ready)
            throw ErrorValue("error initializing AMC-mix (lowmem)");
        switch (method) {
        case MethodAmcMix1A: kernel.estimatorMode = 0; break;
        case MethodAmcMix1B:
        case MethodAmcMix1C: kernel.estimatorMode = 1; break;
        default: throw ErrorValue("internal error: invalid AMC_mix %d", method);
        }
        kernel.run(true, true);
        return finishStripeData(first, count, above, below, thread);
    } catch (const ErrorValue& e) {
        node->logDebug("NodeImgProcDeBayering::ParallelProcessor::processStripe got error: %s", e.getMsg().c_str());
        return e;
    }
}

ErrorValue NodeImgProcDeBayering::AmcParallelProcessor::finishStripeData(int first, int count, int above, int,
                                                                         int thread) {
    if (count <= 0)
        return ErrorValue();
    const Image16& stripe = mThreadImages[static_cast<size_t>(thread)];
    copyRows(*output, first, stripe, above, count, stripe.width());
    return ErrorValue();
}

// ---- HighSpeedA stripes ----

NodeImgProcDeBayering::HighSpeedAParallelProcessor::HighSpeedAParallelProcessor(NodeImgProcDeBayering* owner)
    : node(owner) {}

NodeImgProcDeBayering::HighSpeedAParallelProcessor::~HighSpeedAParallelProcessor() {}

ErrorValue NodeImgProcDeBayering::HighSpeedAParallelProcessor::processStripe(int first, int count) {
    if (count <= 0)
        return ErrorValue();
    try {
        if (first % 6 != 0)
            throw ErrorValue("internal error: input stripe [%d:%d] does not start on an multiple of 6 lines", first,
                             count);
        const int height = input->height();
        const int cols = input->width();
        const int overlap = overlapFor(node->mHighSpeedTabs);
        // Context above stays on the 6-row period, so the kernel's blocks line up with the frame's.
        const int above = first < overlap ? first : overlap;
        const int rest = height - first - count;
        const int below = rest < overlap ? rest : overlap;
        const int rows = above + count + below;

        std::unique_ptr<Debayer_HighSpeed_A> kernel(new Debayer_HighSpeed_A());
        if (!kernel->setSize(cols, rows))
            throw ErrorValue("failed to create Debayer_HighSpeed_A");
        kernel->setTaps(static_cast<uint16_t>(node->mHighSpeedTabs));
        kernel->setSharpnessG(node->mHighSpeedSharpnessG);
        kernel->setSharpnessRB(node->mHighSpeedSharpnessRB);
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
