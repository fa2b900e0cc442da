// The AMC debayers and HighSpeedA on a 2880 x 1620 and a 4448 x 3096 GRBG frame, on one thread and on all
// cores, beside OpenCV's edge-aware 16-bit demosaic when OpenCV is installed.
//
// All-core runs cut the frame into one stripe per core on the project's parallel framework, as the
// debayer node does: the AMC methods get 12 rows of context above and below and a private output
// stripe per worker whose inner rows are copied back; HighSpeedA gets stripes of a multiple of 6 rows
// with their filter reach as context. The whole-image methods (1A, 1B, hw, sharp) are striped the same
// way here for comparison; the node runs them on one thread. hw and sharp also run on their scalar
// stages (the "_scalar" cases) beside their AVX2 ones.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/parallel/StripedOverlapParallelProcessor.h"
#include "foundation/parallel/StripedParallelProcessor.h"
#include "plugins/bayer/kernels/AmcHw.h"
#include "plugins/bayer/kernels/AmcLowmem.h"
#include "plugins/bayer/kernels/AmcSharp.h"
#include "plugins/bayer/kernels/HighSpeedA.h"

#ifdef KORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace BayerKernels;

struct Plane {
    int rows = 0, cols = 0;
    std::vector<uint16_t> data;
    Plane() = default;
    Plane(int r, int c) : rows(r), cols(c), data(size_t(r) * size_t(c), 0) {}
    PlaneView view(int first = 0, int count = -1) {
        return PlaneView{data.data() + size_t(first) * size_t(cols), ptrdiff_t(cols) * 2, count < 0 ? rows - first : count,
                         cols};
    }
};

// A mosaic with edges, texture and colour, so the direction choices take all their branches.
const Plane& mosaic(int rows, int cols) {
    static Plane small, large;
    Plane& p = rows == 1620 ? small : large;
    if (p.rows != rows) {
        p = Plane(rows, cols);
        uint32_t state = 12345;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                state = state * 1664525u + 1013904223u;
                const int colour = (y % 2 == 0 && x % 2 == 1) ? 3 : ((y % 2 == 1 && x % 2 == 0) ? 1 : 2);
                const int ramp = ((x / 64 + y / 48) % 2) * 20000 + (x * 7 + y * 3) % 9000;
                p.data[size_t(y) * size_t(cols) + size_t(x)] = uint16_t((ramp * colour / 2 + (state >> 22)) % 65536);
            }
    }
    return p;
}

enum class Method { Vexa1A, Vexa1B, Mix1A, Mix1B, Mix1C, Hw, Sharp };

// One kernel object of a method, set up on four planes and run once.
struct Amc {
    Method method;
    std::unique_ptr<amc_lowmem> lowmem;
    uint32_t threshold = 128;
    bool simd = true; // false: the whole-image methods take their scalar stages

    explicit Amc(Method m) : method(m) {
        if (m == Method::Vexa1A || m == Method::Vexa1B) lowmem.reset(new amc_lowmem);
        if (m == Method::Mix1A || m == Method::Mix1B || m == Method::Mix1C) lowmem.reset(new amc_mix_lowmem);
    }
    uint8_t domain() const { return method == Method::Mix1C ? 0 : 1; }
    void run(const PlaneView& in, const PlaneView& r, const PlaneView& g, const PlaneView& b) {
        if (lowmem) {
            // Reused across frames as the node does: reset when nothing changed, else init.
            const AmcParams params{0, domain(), 0, 16, 2.0};
            if (!(lowmem->isAllocated() && !lowmem->paramsDiffer(params) && lowmem->width() == in.cols &&
                  lowmem->height() == in.rows && lowmem->reset(in, r, g, b)))
                lowmem->init(in, r, g, b, 0, domain(), 0, 16, 2.0, threshold);
            lowmem->estimatorMode = (method == Method::Vexa1A || method == Method::Mix1A) ? 0 : 1;
            lowmem->run(true, true);
        } else if (method == Method::Hw) {
            amc_hw k;
            k.setSimdAllowed(simd);
            if (k.init(in, r, g, b, 0, 1, 0, 16, 2.0, threshold)) k.run(true, true);
        } else {
            amc_sharp k;
            k.setSimdAllowed(simd);
            if (k.init(in, r, g, b, 0, 1, 0, 16, 2.0, threshold)) k.run(true, true);
        }
    }
};

// Stripes with 12 rows of context; each worker has its own kernel object and output stripe.
class AmcStripes : public StripedOverlapParallelProcessor {
public:
    AmcStripes(Method m, int threads, Plane* in, Plane out[3]) : StripedOverlapParallelProcessor(12, 2), mIn(in), mOut(out) {
        setThreadingModel("pthread-pool");
        setNumThreads(threads);
        setHeight(in->rows);
        for (int i = 0; i < threads; ++i) {
            mKernels.emplace_back(new Amc(m));
            mStripes.emplace_back(3);
        }
    }
    ErrorValue prepareStripeData(int, int numRows, int above, int below, int t) override {
        for (Plane& p : mStripes[size_t(t)])
            if (p.rows != above + numRows + below || p.cols != mIn->cols) p = Plane(above + numRows + below, mIn->cols);
        return ErrorValue();
    }
    ErrorValue finishStripeData(int, int, int, int, int) override { return ErrorValue(); }
    ErrorValue processStripe(int first, int numRows, int above, int below, int t) override {
        std::vector<Plane>& s = mStripes[size_t(t)];
        if (numRows == 0) return ErrorValue();
        mKernels[size_t(t)]->run(mIn->view(first - above, above + numRows + below), s[0].view(), s[1].view(), s[2].view());
        for (int c = 0; c < 3; ++c)
            std::copy_n(s[size_t(c)].data.data() + size_t(above) * size_t(mIn->cols), size_t(numRows) * size_t(mIn->cols),
                        mOut[c].data.data() + size_t(first) * size_t(mIn->cols));
        return ErrorValue();
    }

private:
    Plane* mIn;
    Plane* mOut;
    std::vector<std::unique_ptr<Amc>> mKernels;
    std::vector<std::vector<Plane>> mStripes;
};

int allCores() { return std::max(1, int(std::thread::hardware_concurrency())); }

void BM_Amc(benchmark::State& state, Method m, bool parallel, bool simd = true) {
    const int rows = int(state.range(0)), cols = int(state.range(1));
    Plane in = mosaic(rows, cols);
    Plane out[3] = {Plane(rows, cols), Plane(rows, cols), Plane(rows, cols)};
    Amc single(m);
    single.simd = simd;
    std::unique_ptr<AmcStripes> stripes(parallel ? new AmcStripes(m, allCores(), &in, out) : nullptr);
    for (auto _ : state) {
        if (stripes)
            stripes->run();
        else
            single.run(in.view(), out[0].view(), out[1].view(), out[2].view());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rows * cols);
}

// HighSpeedA as the node runs it: one object per stripe (or for the frame), mosaic rows copied in,
// output rows copied out.
ErrorValue highSpeedStripe(const Plane& in, Plane out[3], int first, int count) {
    const int overlap = ((8 + 11) / 6) * 6;
    const int above = std::min(overlap, first), below = std::min(overlap, in.rows - first - count);
    Debayer_HighSpeed_A k;
    if (!k.setSize(in.cols, above + count + below)) return ErrorValue("failed to create Debayer_HighSpeed_A");
    k.setTaps(8);
    PlaneView m = k.plane(0);
    for (int y = 0; y < m.rows; ++y)
        std::copy_n(in.data.data() + size_t(first - above + y) * size_t(in.cols), size_t(in.cols), m.row(y));
    k.runStripe(above, count);
    const int outFirst = 2 * first / 3, outRows = std::min(2 * count / 3, out[0].rows - outFirst);
    for (int c = 0; c < 3; ++c) {
        const PlaneView p = k.plane(c + 1);
        for (int y = 0; y < outRows; ++y)
            std::copy_n(p.row(y), size_t(out[c].cols), out[c].data.data() + size_t(outFirst + y) * size_t(out[c].cols));
    }
    return ErrorValue();
}

class HighSpeedStripes : public StripedParallelProcessor {
public:
    HighSpeedStripes(int threads, const Plane* in, Plane out[3]) : mIn(in), mOut(out) {
        setThreadingModel("pthread-pool");
        setNumThreads(threads);
        setHeight(in->rows);
        setStripeAlignment(6);
    }
    ErrorValue processStripe(int first, int count) override {
        return count > 0 ? highSpeedStripe(*mIn, mOut, first, count) : ErrorValue();
    }

private:
    const Plane* mIn;
    Plane* mOut;
};

void BM_HighSpeedA(benchmark::State& state, bool parallel) {
    const int rows = int(state.range(0)), cols = int(state.range(1));
    const Plane& in = mosaic(rows, cols);
    Plane out[3] = {Plane(2 * rows / 3, 2 * cols / 3), Plane(2 * rows / 3, 2 * cols / 3), Plane(2 * rows / 3, 2 * cols / 3)};
    HighSpeedStripes stripes(parallel ? allCores() : 1, &in, out);
    for (auto _ : state) {
        if (parallel)
            stripes.run();
        else
            highSpeedStripe(in, out, 0, rows);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rows * cols);
}

#ifdef KORVANE_HAVE_OPENCV
// Our layout (green at (0, 0), red at (0, 1)) is OpenCV's BayerGB: its code names start at the second row.
void BM_OpenCvEdgeAware(benchmark::State& state, bool parallel) {
    const int rows = int(state.range(0)), cols = int(state.range(1));
    const Plane& in = mosaic(rows, cols);
    const cv::Mat src(rows, cols, CV_16UC1, const_cast<uint16_t*>(in.data.data()));
    cv::Mat dst;
    {
        // The code must turn a uniform-colour mosaic into its own colours, red first.
        cv::Mat probe(8, 8, CV_16UC1), rgb;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                probe.at<uint16_t>(y, x) = uint16_t((y % 2 == 0 && x % 2 == 1) ? 1000 : ((y % 2 == 1 && x % 2 == 0) ? 3000 : 2000));
        cv::cvtColor(probe, rgb, cv::COLOR_BayerGB2RGB_EA);
        const cv::Vec<uint16_t, 3> p = rgb.at<cv::Vec<uint16_t, 3>>(4, 4);
        if (p[0] != 1000 || p[1] != 2000 || p[2] != 3000) {
            state.SkipWithError("COLOR_BayerGB2RGB_EA does not match the GRBG layout");
            return;
        }
    }
    cv::setNumThreads(parallel ? allCores() : 1);
    for (auto _ : state) {
        cv::cvtColor(src, dst, cv::COLOR_BayerGB2RGB_EA);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(-1);
    state.SetItemsProcessed(int64_t(state.iterations()) * rows * cols);
}
#endif

void frames(benchmark::internal::Benchmark* b) {
    b->Args({1620, 2880})->Args({3096, 4448})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

#define AMC_BENCH(name, method)                                                    \
    BENCHMARK_CAPTURE(BM_Amc, name##_1thread, Method::method, false)->Apply(frames); \
    BENCHMARK_CAPTURE(BM_Amc, name##_allcores, Method::method, true)->Apply(frames);

AMC_BENCH(VEXA_1A, Vexa1A)
AMC_BENCH(VEXA_1B, Vexa1B)
AMC_BENCH(VEXA_mix_1A, Mix1A)
AMC_BENCH(VEXA_mix_1B, Mix1B)
AMC_BENCH(VEXA_mix_1C, Mix1C)
AMC_BENCH(VEXA_hw, Hw)
AMC_BENCH(VEXA_sharp, Sharp)
// The whole-image methods on their scalar stages, as the yardstick of their AVX2 stages.
BENCHMARK_CAPTURE(BM_Amc, VEXA_hw_scalar_1thread, Method::Hw, false, false)->Apply(frames);
BENCHMARK_CAPTURE(BM_Amc, VEXA_sharp_scalar_1thread, Method::Sharp, false, false)->Apply(frames);
BENCHMARK_CAPTURE(BM_HighSpeedA, 1thread, false)->Apply(frames);
BENCHMARK_CAPTURE(BM_HighSpeedA, allcores, true)->Apply(frames);
#ifdef KORVANE_HAVE_OPENCV
BENCHMARK_CAPTURE(BM_OpenCvEdgeAware, 1thread, false)->Apply(frames);
BENCHMARK_CAPTURE(BM_OpenCvEdgeAware, allcores, true)->Apply(frames);
#endif
