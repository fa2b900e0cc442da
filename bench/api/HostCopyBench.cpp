// The copy of a developed frame into the host's 16-bit RGB image, by row kernel: the scalar forms
// (what runs with SIMD turned off), the AVX2 forms with cached stores, and the AVX2 forms with
// streaming stores, which the copy takes for large images. Before each copy the source planes are
// written again, as the graph's last node writes them just before the copy, so that the caches hold
// what they hold in a decode. args: width, height, layout (0 planar, 1 interleaved RGB), form (0
// scalar, 1 avx2, 2 avx2 streaming), threads (0: all cores).
#include <cstring>

#include <benchmark/benchmark.h>

#include <korvane/Korvane.h>

#include "api/frontend/CopyImageData.h"
#include "api/frontend/InterleaveKernels.h"
#include "bench/api/BenchFrames.h"
#include "foundation/MemoryManager.h"
#include "foundation/platform/CpuFeatures.h"

namespace {

void BM_HostCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool planar = state.range(2) == 0;
    const int form = static_cast<int>(state.range(3));
    const int threads = state.range(4) == 0 ? KorvaneBench::allCores() : static_cast<int>(state.range(4));
    if (form > 0 && !Vexa::Platform::cpuFeatures().avx2) {
        state.SkipWithError("no AVX2");
        return;
    }
    using namespace KorvanePrivate;
    const InterleaveRowKernel interleave[] = {interleaveRowScalar, interleaveRowAvx2, interleaveRowStreamAvx2};
    const CopyRowKernel copy[] = {copyRowScalar, copyRowScalar, copyRowStreamAvx2};
    Orvik::img<unsigned short> src(3, height, width, Orvik::ImgAlignment(64, 16, 0, 8, 1),
                                   Vexa::Memory::StandardMemAllocator());
    Korvane::RgbImageData dst;
    const Korvane::ErrorValue err =
        planar ? dst.allocPlanarImage(height, width, 0) : dst.allocInterleavedImage(height, width, "RGB", 0);
    if (err.isError()) {
        state.SkipWithError("alloc");
        return;
    }
    RowStripes stripes;
    stripes.setThreadingModel("pthread-pool");
    stripes.setNumThreads(threads);
    auto rows = [&](int first, int count) {
        for (int r = first; r < first + count; ++r) {
            if (planar) {
                for (int p = 0; p < 3; ++p) copy[form](&dst.pix(p, r, 0), src.plane(p).row(r), width);
            } else {
                interleave[form](&dst.pix(0, r, 0), src.plane(0).row(r), src.plane(1).row(r), src.plane(2).row(r),
                                 width);
            }
        }
        if (form == 2) streamFenceAvx2();
    };
    auto refill = [&](int first, int count) {
        for (int p = 0; p < 3; ++p)
            for (int r = first; r < first + count; ++r)
                std::memset(src.plane(p).row(r), p + 1, static_cast<size_t>(width) * 2);
    };
    for (auto _ : state) {
        state.PauseTiming();
        stripes.runRows(height, refill);
        state.ResumeTiming();
        if (threads == 1)
            rows(0, height);
        else
            stripes.runRows(height, rows);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 6);
    state.counters["threads"] = threads;
}

// The default development's output (2048 x 1152) in both layouts, and factor 1.0's (2880 x 1620)
// interleaved.
void cases(benchmark::internal::Benchmark* b) {
    const int sizes[][3] = {{2048, 1152, 1}, {2048, 1152, 0}, {2880, 1620, 1}};
    for (const auto& size : sizes)
        for (int threads : {1, 0})
            for (int form : {0, 1, 2}) {
                if (size[2] == 0 && form == 1) continue;  // cached planar copy is the scalar memcpy
                b->Args({size[0], size[1], size[2], form, threads});
            }
}

}  // namespace

BENCHMARK(BM_HostCopy)
    ->ArgNames({"w", "h", "layout", "form", "threads"})
    ->Apply(cases)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
