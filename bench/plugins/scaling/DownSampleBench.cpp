// Downsampling a 2880 x 1620 three-plane 16-bit frame by 3:2 (to 1920 x 1080), both directions,
// 7 taps at sharpness 100, on one thread and on all cores, by planes and by stripes.

#include <benchmark/benchmark.h>

#include <thread>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "plugins/scaling/DownSampleXtoY.h"

namespace {

// Times a 3:2 reduction of one synthetic frame, with the source built before the loop and reused
// by each pass. The BM_ functions are thin wrappers that choose the threading strategy, thread
// count, sharpness and direction, and downsample does the rest, so the variants differ in those
// four settings alone.
Orvik::img<unsigned short> frame()
{
    Orvik::img<unsigned short> im(3, 1620, 2880, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    // The largest sum, at the last row and column of plane 2, is about 641 million, so the int
    // arithmetic does not overflow before the modulo.
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 1620; ++r)
            for (int c = 0; c < 2880; ++c)
                im[p](r, c) = static_cast<unsigned short>((r * 7919 + c * 6151 + r * c * 131 + p * 1000) % 65536);
    return im;
}

void downsample(benchmark::State& state, const char* strategy, int threads, int sharpness, int direction = 0)
{
    const Orvik::img<unsigned short> src = frame();
    // Starts without dimensions and is handed to process on each pass; its plane 0 is read only
    // after a pass without an error.
    Orvik::img<unsigned short> dst;
    const Vexa::Memory::StandardMemAllocator heap;
    DownSampleXtoY<unsigned short, 3, 2> ds;
    ds.setThreadingModel("pthread-pool");
    ds.setThreadingStrategy(strategy);
    ds.setNumThreads(threads);
    for (auto _ : state) {
        const ErrorValue err = ds.process(src, dst, sharpness, 200, 7, direction, heap);
        if (err.isError()) {
            state.SkipWithError(err.getMsg().c_str());
            // SkipWithError does not leave a range-based loop by itself, so the break is needed;
            // it also keeps dst from being read after a failed pass.
            break;
        }
        benchmark::DoNotOptimize(dst[0].data());
    }
    // Items are source samples, 13,996,800 per pass, not the smaller output. The single-direction
    // runs use the same count.
    state.SetItemsProcessed(state.iterations() * 3LL * 2880 * 1620);
}

// hardware_concurrency may return 0 when the count is unknown; that becomes 1 thread. The 1u
// matches its unsigned type, as std::max needs.
int allCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void BM_DownSample3to2_OneThread(benchmark::State& s) { downsample(s, "stripes", 1, 100); }
// One thread for each of the three planes.
void BM_DownSample3to2_PlanesThreeThreads(benchmark::State& s) { downsample(s, "planes", 3, 100); }
void BM_DownSample3to2_StripesAllCores(benchmark::State& s) { downsample(s, "stripes", allCores(), 100); }
// Sharpness at the limit: the overshoot limiter runs on every interior sample.
void BM_DownSample3to2_LimiterOneThread(benchmark::State& s) { downsample(s, "stripes", 1, 200); }
void BM_DownSample3to2_LimiterStripesAllCores(benchmark::State& s) { downsample(s, "stripes", allCores(), 200); }

// One pass alone, to see where the time goes.
void BM_DownSample3to2_HorizontalOneThread(benchmark::State& s) { downsample(s, "stripes", 1, 100, 1); }
void BM_DownSample3to2_VerticalOneThread(benchmark::State& s) { downsample(s, "stripes", 1, 100, 2); }

}  // namespace

BENCHMARK(BM_DownSample3to2_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownSample3to2_PlanesThreeThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownSample3to2_StripesAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownSample3to2_LimiterOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownSample3to2_LimiterStripesAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownSample3to2_HorizontalOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownSample3to2_VerticalOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
