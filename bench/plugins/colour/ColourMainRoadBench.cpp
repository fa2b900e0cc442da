// The three colour steps on the decoder's main road over one 2880 x 1620 frame, through the nodes'
// own striped processors on one thread and on all cores: BayerColorBalance on one 16-bit Bayer
// plane, ColorMatrix and ColorMatrixAdaptive on three 16-bit planes. Beside them, in the same run, a
// memcpy of the same planes (striped the same way) and, when OpenCV is installed, cv::transform with
// a 3 x 3 matrix on the interleaved frame. Each result goes into a second image (the copying path).

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceCpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixCpuNode.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixCpuNode.h"

#ifdef KORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

// The row count sizes the images and is also the height given to the striped processors, so the
// stripes cover exactly the allocated rows.
const int kRows = 1620;
const int kCols = 2880;

Orvik::img<unsigned short> frame(int planes) {
    Orvik::img<unsigned short> im(planes, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    // Samples run from 200 to 4295, so some lie below the dataOffset of 256 that the colour
    // processors are given. The pattern depends only on position, so every benchmark with the same
    // plane count gets identical input.
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                im[p](r, c) = static_cast<unsigned short>((r * 7919 + c * 6151 + r * c * 131 + p * 1000) % 4096 + 200);
    return im;
}

// Destination images only; nothing here sets their pixels before the first run.
Orvik::img<unsigned short> blank(int planes) {
    return Orvik::img<unsigned short>(planes, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
}

// Argument 0 means all cores, and at least one thread if the core count is unknown; any other
// argument means one thread.
int threadsOf(const benchmark::State& state) {
    return state.range(0) == 0 ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) : 1;
}

// Takes the common base class, so the memcpy yardstick and the node processors run under the same
// threading model.
void setThreads(GenericParallelProcessor& processor, int threads) {
    processor.setThreadingModel("default");
    processor.setNumThreads(threads);
}

// Copies the rows of its stripes, plane by plane.
class CopyProcessor : public StripedParallelProcessor {
public:
    ErrorValue processStripe(int firstRow, int numRows) override {
        // Length of the visible samples of one row, 2880 x 2 = 5760 bytes. Copying row by row
        // through row() makes no assumption about padding between rows.
        const size_t bytes = static_cast<size_t>(input->width()) * sizeof(unsigned short);
        // Each stripe handles its rows in every plane. The row limit is clamped to the image: a
        // stripe of 40 rows from row 1600 would stop at row 1620.
        for (int p = 0; p < input->numPlanes(); ++p)
            for (int r = firstRow; r < std::min(firstRow + numRows, input->height()); ++r)
                std::memcpy((*output)[p].row(r), (*input)[p].row(r), bytes);
        return ErrorValue();
    }
    // Not owned, and null until runProcessor sets them. The names match the fields of the node
    // processors, because that template assigns input and output on whichever type it is given.
    const Orvik::img<unsigned short>* input = nullptr;
    Orvik::img<unsigned short>* output = nullptr;
};

// Callers must finish the settings specific to their processor, such as alignment, factors or
// matrix, before calling this; only the threads, height and images are set here. The processor
// keeps pointers to both images, so they must live until the loop ends.
template <typename Processor>
void runProcessor(benchmark::State& state, Processor& processor, const Orvik::img<unsigned short>& in,
                  Orvik::img<unsigned short>& out) {
    setThreads(processor, threadsOf(state));
    processor.setHeight(kRows);
    processor.input = &in;
    processor.output = &out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(processor.run());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
    // Counts the input side only, at two bytes per sample: 9,331,200 bytes per iteration for one
    // plane and 27,993,600 for three. The memcpy rates are counted the same way, so they compare
    // directly.
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kCols * in.numPlanes() * 2);
    state.SetLabel(std::to_string(threadsOf(state)) + " threads");
}

void BM_MemcpyBayerPlane(benchmark::State& state) {
    const Orvik::img<unsigned short> in = frame(1);
    Orvik::img<unsigned short> out = blank(1);
    CopyProcessor processor;
    runProcessor(state, processor, in, out);
}

void BM_MemcpyRgbPlanes(benchmark::State& state) {
    const Orvik::img<unsigned short> in = frame(3);
    Orvik::img<unsigned short> out = blank(3);
    CopyProcessor processor;
    runProcessor(state, processor, in, out);
}

void BM_BayerColorBalance(benchmark::State& state) {
    const Orvik::img<unsigned short> in = frame(1);
    Orvik::img<unsigned short> out = blank(1);
    BayerColorBalanceCpuNode::ParallelProcessor processor;
    // The Bayer pattern repeats every two rows, so stripes must start on even rows for each one to
    // begin at the same pattern row.
    processor.setStripeAlignment(2);
    processor.bitDepth = 12;
    processor.dataOffset = 256;
    // Built once before the timed loop, so the measurement covers applying the factors, not
    // computing them.
    colour::buildBayerFactors("RGGB", 1.9, 1.0, 1.4, processor.factors);
    runProcessor(state, processor, in, out);
}

// Each row sums to 1, so a pixel with three equal channels keeps its value under the plain matrix:
// 1000 gives 1600 - 400 - 200 = 1000 in the first row.
const double kMatrix[3][3] = {{1.6, -0.4, -0.2}, {-0.3, 1.5, -0.2}, {0.0, -0.5, 1.5}};

// Works for both matrix processors, since each has a matrix member with an m[row][column] array.
template <typename Processor>
void fillMatrix(Processor& processor) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            processor.matrix.m[r][c] = kMatrix[r][c];
}

void BM_ColorMatrix(benchmark::State& state) {
    const Orvik::img<unsigned short> in = frame(3);
    Orvik::img<unsigned short> out = blank(3);
    ColorMatrixCpuNode::ParallelProcessor processor;
    processor.dataOffset = 256;
    fillMatrix(processor);
    runProcessor(state, processor, in, out);
}

// Uses the same frame, matrix and dataOffset as BM_ColorMatrix, so the two timings can be set side
// by side.
void BM_ColorMatrixAdaptive(benchmark::State& state) {
    const Orvik::img<unsigned short> in = frame(3);
    Orvik::img<unsigned short> out = blank(3);
    AdaptiveColorMatrixCpuNode::ParallelProcessor processor;
    processor.dataOffset = 256;
    processor.lowThreshold = 0.5;
    processor.highThreshold = 0.75;
    processor.negativeValueGain = 1.0;
    fillMatrix(processor);
    runProcessor(state, processor, in, out);
}

#ifdef KORVANE_HAVE_OPENCV
void BM_OpenCvTransform(benchmark::State& state) {
    const int threads = threadsOf(state);
    // OpenCV keeps this setting for the whole process, so it is set on every entry; otherwise a
    // case would inherit the count of the one before it.
    cv::setNumThreads(threads);
    // The output already has the size and type that cv::transform produces, so it is reused and no
    // allocation falls inside the timed loop.
    cv::Mat in(kRows, kCols, CV_16UC3), out(kRows, kCols, CV_16UC3);
    // The upper bound is exclusive, so samples are 0 to 4095.
    cv::randu(in, 0, 4096);
    // Repeats kMatrix in single precision; the two must be changed together or the comparison no
    // longer uses the same transform.
    const cv::Matx33f m(1.6f, -0.4f, -0.2f, -0.3f, 1.5f, -0.2f, 0.0f, -0.5f, 1.5f);
    for (auto _ : state) {
        cv::transform(in, out, m);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kCols * 3 * 2);
    state.SetLabel(std::to_string(threads) + " threads");
}
#endif

} // namespace

// Argument 1: one thread; 0: all cores.
BENCHMARK(BM_MemcpyBayerPlane)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time makes the one-thread and all-core rows comparable, since work on other threads
// is missing from the main thread's CPU time.
BENCHMARK(BM_BayerColorBalance)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyRgbPlanes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorMatrix)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorMatrixAdaptive)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef KORVANE_HAVE_OPENCV
BENCHMARK(BM_OpenCvTransform)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
