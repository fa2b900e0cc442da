// A 16-bit curve table applied in place to one 2880 x 1620 three-plane frame, on one thread and on
// all cores (stripes of rows on a thread pool), beside a copy of the same frame split the same way
// and OpenCV's cv::LUT on an 8-bit frame of the same size.

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "foundation/MemoryManager.h"
#include "foundation/parallel/StripedParallelProcessor.h"
#include "imagelib/Img.h"
#include "plugins/curves/generators/CurveGeneratorsV3.h"
#include "plugins/curves/generators/QLutGenerator.h"
#include "plugins/curves/nodes/CurveLutKernel.h"

#ifdef KORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

const int kRows = 1620;
const int kCols = 2880;

// scattered: neighbouring samples far apart, so nearly every table read misses the first-level
// cache (the 128 KiB table does not fit it): the worst case. Otherwise a picture-like frame: smooth
// diagonal ramps with some noise, where neighbouring samples read neighbouring entries.
Orvik::img<unsigned short> frame(bool scattered = true) {
    Orvik::img<unsigned short> im(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    uint32_t noise = 12345;
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                noise = noise * 1664525u + 1013904223u;
                const int ramp = (r * 9 + c * 11 + p * 4000) % 65536;
                im[p](r, c) = scattered ? static_cast<unsigned short>((r * 7919 + c * 6151 + r * c * 131 + p * 1000) % 65536)
                                        : static_cast<unsigned short>((ramp + int(noise >> 26)) & 0xFFFF);
            }
    return im;
}

// Runs a row-band job over the frame on the given number of threads, as the curve nodes do.
class Bands : public StripedParallelProcessor {
public:
    explicit Bands(int threads) {
        setThreadingModel(threads > 1 ? "pthread-pool" : "default");
        setNumThreads(threads);
        setHeight(kRows);
    }
    std::function<void(int, int)> job;
    ErrorValue processStripe(int firstRow, int numRows) override {
        job(firstRow, firstRow + numRows);
        return ErrorValue();
    }
};

int threadsOf(const benchmark::State& state) {
    return state.range(0) == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
}

void BM_CurveTable16(benchmark::State& state) {
    GammaCurveV3Generator g;
    g.setColorSpace("ITU709", 65535);
    g.generate();
    const unsigned short* table = g.getLut()->channel(0);
    Orvik::img<unsigned short> im = frame(state.range(1) != 0);
    Bands bands(threadsOf(state));
    bands.job = [&](int first, int end) { curves::applyCurveTable(im, im, table, 0, first, end); };
    for (auto _ : state) {
        bands.run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kCols * 3 * 2);
}

// One band of 16 rows of the picture-like frame again and again on one thread, so that the rows stay
// in the second-level cache (as when a chain of nodes runs stripe by stripe): the kernel's own cost.
// range(0): the table's index shift (0 for the full-depth table, 4 for a 12-bit one).
void BM_CurveTable16Band(benchmark::State& state) {
    GammaCurveV3Generator g;
    g.setColorSpace("ITU709", 65535);
    g.generate();
    const unsigned short* table = g.getLut()->channel(0);
    const unsigned shift = static_cast<unsigned>(state.range(0));
    // Into a second image: in place, the table applied a hundred times would drive the samples
    // toward its fixed points.
    const Orvik::img<unsigned short> im = frame(false);
    Orvik::img<unsigned short> out(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    const int bandRows = 16;
    int first = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            curves::applyCurveTable(im, out, table, shift, first, first + bandRows, /*fromMemory=*/false);
        benchmark::ClobberMemory();
        first = (first + bandRows * 7) % (kRows - bandRows);
    }
    state.SetItemsProcessed(state.iterations() * 100 * int64_t(bandRows) * kCols * 3);
}

// A 12-bit mosaic's table with a mapping by cell composed into it, on one band of 16 rows of a
// one-plane picture-like frame on one thread, in the cache or from memory (range(0) = 1).
void BM_CellTablesBand(benchmark::State& state) {
    const bool fromMemory = state.range(0) != 0;
    Orvik::img<unsigned short> im(1, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    const Orvik::img<unsigned short> picture = frame(false);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) im[0](r, c) = picture[0](r, c) >> 4;
    Orvik::img<unsigned short> out(1, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    std::vector<std::uint16_t> entries(4 * 4096);
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<std::uint16_t>(i * 40503u);
    curves::CellTables tables;
    for (int cell = 0; cell < 4; ++cell) tables.cells[cell / 2][cell % 2] = entries.data() + 4096 * cell;
    tables.limit = 4096;
    tables.fallback = [](const void*, unsigned index, int, int) { return static_cast<std::uint16_t>(index); };
    const int bandRows = 16;
    int first = 0;
    for (auto _ : state) {
        if (fromMemory) {
            curves::applyCellTables(im[0], out[0], tables, 0, kRows, true);
        } else {
            for (int i = 0; i < 100; ++i)
                curves::applyCellTables(im[0], out[0], tables, first, first + bandRows, false);
            first = (first + bandRows * 7) % (kRows - bandRows);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (fromMemory ? int64_t(kRows) : 100 * int64_t(bandRows)) * kCols);
}

// A QLut's expanding table (segments of whole blocks of 512 codes) on a one-plane 12-bit mosaic of
// the frame's size, in place on one thread or all cores (range(0) as BM_CurveTable16): looked up
// (range(1) = 0) or computed from its block-linear form in AVX-512 (1, where the processor has it).
void BM_QLutTable(benchmark::State& state) {
    const bool computed = state.range(1) != 0;
    if (computed && !curves::blockLinearHasAvx512()) {
        state.SkipWithError("no AVX-512 BW here");
        return;
    }
    QLutGenerator g;
    g.setParameters({1023, 2047, 4095, 8191, 16383, 32767, 65535}, {}, false);
    g.generate();
    const unsigned short* table = g.getLut()->channel(0);
    curves::BlockLinearTable form;
    if (!curves::findBlockLinear(table, form)) {
        state.SkipWithError("the table has no block-linear form");
        return;
    }
    Orvik::img<unsigned short> im(1, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    const Orvik::img<unsigned short> picture = frame(false);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) im[0](r, c) = picture[0](r, c) >> 4;
    // In place, the table applied again and again would take the samples out of 12 bits: the
    // samples are put back from a copy between runs, outside the timing (so that the frame's 9 MB
    // come from the last-level cache, as after the unpack).
    const Orvik::img<unsigned short> original = [&] {
        Orvik::img<unsigned short> copy(1, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
        for (int r = 0; r < kRows; ++r) std::memcpy(copy[0].row(r), im[0].row(r), size_t(kCols) * 2);
        return copy;
    }();
    Bands bands(threadsOf(state));
    bands.job = [&](int first, int end) {
        if (computed)
            curves::applyBlockLinear(im, im, form, first, end);
        else
            curves::applyCurveTable(im, im, table, 0, first, end);
    };
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < kRows; ++r) std::memcpy(im[0].row(r), original[0].row(r), size_t(kCols) * 2);
        state.ResumeTiming();
        bands.run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kCols * 2);
}

void BM_Memcpy16(benchmark::State& state) {
    Orvik::img<unsigned short> src = frame();
    Orvik::img<unsigned short> dst(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    Bands bands(threadsOf(state));
    bands.job = [&](int first, int end) {
        for (int p = 0; p < 3; ++p)
            for (int r = first; r < end; ++r) std::memcpy(dst[p].row(r), src[p].row(r), size_t(kCols) * 2);
    };
    for (auto _ : state) {
        bands.run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kCols * 3 * 2);
}

// range(0): 1 = one thread, 0 = all cores; range(1) of the curve: 1 = scattered samples, 0 = picture-like.
BENCHMARK(BM_CurveTable16)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CurveTable16Band)->ArgName("shift")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellTablesBand)->ArgName("fromMemory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// range(0): 1 = one thread, 0 = all cores; range(1): 0 = looked up, 1 = computed.
BENCHMARK(BM_QLutTable)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Memcpy16)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KORVANE_HAVE_OPENCV
void BM_OpenCvLut8(benchmark::State& state) {
    cv::setNumThreads(threadsOf(state));
    cv::Mat src(kRows, kCols, CV_8UC3);
    cv::randu(src, 0, 256);
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) table.at<unsigned char>(i) = static_cast<unsigned char>(255 - i);
    cv::Mat dst;
    for (auto _ : state) {
        cv::LUT(src, table, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRows) * kCols * 3);
    cv::setNumThreads(-1);
}
BENCHMARK(BM_OpenCvLut8)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
