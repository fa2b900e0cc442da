// Fixed-point Resample of a 2880 x 1620 16-bit plane by 1/2 and 2/3, on one thread and on all cores
// (rows cut into one stripe per thread), beside OpenCV's cv::resize (INTER_CUBIC, INTER_AREA) on the
// same plane when OpenCV is installed.

#include <benchmark/benchmark.h>

#include <omp.h>

#include <cstdint>
#include <vector>

#include "imagelib/Resample.h"

#if KORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr long kSrcRows = 1620, kSrcCols = 2880;

struct Frame {
    Frame() : src(kSrcRows * kSrcCols) {
        uint32_t s = 12345;
        for (auto& v : src) {
            s = s * 1664525u + 1013904223u;
            v = static_cast<uint16_t>(s >> 16);
        }
    }
    std::vector<uint16_t> src;
};

const Frame& frame() {
    static const Frame f;
    return f;
}

// Scale index 0: 1/2 (1440 x 810), 1: 2/3 (1920 x 1080).
double scaleOf(int64_t i) { return i == 0 ? 0.5 : 2.0 / 3.0; }
long dstRows(int64_t i) { return i == 0 ? 810 : 1080; }
long dstCols(int64_t i) { return i == 0 ? 1440 : 1920; }
int threadsOf(int64_t t) { return t == 0 ? omp_get_num_procs() : static_cast<int>(t); }

void BM_Resample(benchmark::State& state) {
    const double scale = scaleOf(state.range(0));
    const long rows = dstRows(state.range(0)), cols = dstCols(state.range(0));
    const int threads = threadsOf(state.range(1));
    std::vector<uint16_t> dst(rows * cols);
    const uint16_t* src = frame().src.data();
    for (auto _ : state) {
        Orvik::ResamplePlan plan;
        const ErrorValue e = plan.prepare(kSrcRows, kSrcCols, rows, cols, scale, scale, 0.0, 0.0, 0);
        if (e.isError()) state.SkipWithError(e.getMsg().c_str());
#pragma omp parallel for num_threads(threads) schedule(static)
        for (int t = 0; t < threads; ++t) {
            const long y0 = rows * t / threads, y1 = rows * (t + 1) / threads;
            plan.run(dst.data(), cols * 2, src, kSrcCols * 2, y0, y1);
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rows * cols);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_Resample)
    ->ArgNames({"scale", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if KORVANE_HAVE_OPENCV
void cvResize(benchmark::State& state, int interpolation) {
    const long rows = dstRows(state.range(0)), cols = dstCols(state.range(0));
    const int threads = threadsOf(state.range(1));
    cv::setNumThreads(threads);
    const cv::Mat src(kSrcRows, kSrcCols, CV_16UC1, const_cast<uint16_t*>(frame().src.data()));
    cv::Mat dst(rows, cols, CV_16UC1);
    for (auto _ : state) {
        cv::resize(src, dst, cv::Size(cols, rows), 0, 0, interpolation);
        benchmark::DoNotOptimize(dst.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rows * cols);
    state.counters["threads"] = threads;
}
void BM_CvResizeCubic(benchmark::State& state) { cvResize(state, cv::INTER_CUBIC); }
void BM_CvResizeArea(benchmark::State& state) { cvResize(state, cv::INTER_AREA); }
BENCHMARK(BM_CvResizeCubic)
    ->ArgNames({"scale", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CvResizeArea)
    ->ArgNames({"scale", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
