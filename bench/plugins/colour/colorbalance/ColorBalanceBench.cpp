// The colour balance stripes on one 2880 x 1620 three-plane 16-bit frame, on one thread and on all
// cores (the node's parallel processor, shared pool), beside a memcpy of the same three planes; and
// the single-threaded kernels of the colour temperature, monochrome, offset and highlight
// desaturation nodes on the same frame, all into a second image (the copying path of the nodes).

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "plugins/colour/colorbalance/ColorBalanceCpuNode.h"
#include "plugins/colour/colorbalance/ColorBalanceKernel.h"
#include "plugins/colour/coloroffset/ColorOffsetKernel.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationKernel.h"
#include "plugins/colour/monochrome/MonochromeKernel.h"

namespace {

// Times repeated passes from a source image into a second image that each pass overwrites. Every
// benchmark body builds its own Frames ahead of the timing loop, so allocation and filling stay
// out of the figures. The plain kernels share the loop in runKernel, while the memcpy and the
// striped processor have loops of their own. All of them end a pass in finish and count pixels
// rather than samples as items, so their rates compare directly.
const int kRows = 1620;
const int kCols = 2880;

struct Frames {
    Orvik::img<unsigned short> src;
    Orvik::img<unsigned short> dst;
    Frames()
        : src(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator()),
          dst(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator()) {
        // A pseudo-random pattern over the whole sample range, so that every clamp branch is taken.
        unsigned state = 12345u;
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < kRows; ++r) {
                unsigned short* row = src[p].row(r);
                for (int c = 0; c < kCols; ++c) {
                    // The unsigned product wraps modulo 2^32, which the generator relies on. The
                    // upper half is stored because the low bits of such a generator repeat after
                    // short periods. The first step gives 3554416254, so the first sample is
                    // 54236.
                    state = state * 1103515245u + 12345u;
                    row[c] = static_cast<unsigned short>(state >> 16);
                }
            }
    }
};

// Called inside the timed loop after each pass: it exposes the output's address and then marks
// memory as clobbered, so the compiler cannot drop the writes as unused.
void finish(benchmark::State& state, const Orvik::img<unsigned short>& out) {
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
    (void)state;
}

void BM_Memcpy3Planes(benchmark::State& state) {
    Frames f;
    // 2880 samples of 2 bytes are 5760 bytes. Copying row by row assumes nothing about the spacing
    // between rows.
    const size_t rowBytes = static_cast<size_t>(kCols) * sizeof(unsigned short);
    for (auto _ : state) {
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < kRows; ++r)
                std::memcpy(f.dst[p].row(r), f.src[p].row(r), rowBytes);
        finish(state, f.dst);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

// Argument: thread count (0 for all cores).
void BM_ColorBalanceStripes(benchmark::State& state) {
    Frames f;
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::thread::hardware_concurrency());
    ColorBalanceCpuNode::ParallelProcessor processor;
    // The thread count is set only if the model was accepted. A failure here leaves before the
    // timing loop starts.
    if (processor.setThreadingModel("pthread-pool").isError() || processor.setNumThreads(threads).isError()) {
        state.SkipWithError("thread set-up failed");
        return;
    }
    const double gains[3] = {1.8, 1.0, 1.4};
    processor.setHeight(kRows);
    // run() takes no arguments, so the height and this job are set once and each iteration repeats
    // them. The images are passed by address and must outlive the processor's use of them; f is
    // declared first and is destroyed last.
    processor.setRun(&f.src, &f.dst, gains, 256);
    for (auto _ : state) {
        const ErrorValue result = processor.run();
        if (result.isError())
            state.SkipWithError(result.getMsg().c_str());
        finish(state, f.dst);
    }
    // Reports the resolved count, so the run with argument 0 shows how many threads it asked for.
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

template <typename Kernel>
void runKernel(benchmark::State& state, Kernel kernel) {
    Frames f;
    for (auto _ : state) {
        kernel(f.src, f.dst);
        finish(state, f.dst);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

void BM_ChannelGains(benchmark::State& state) {
    const double factors[3] = {1.5386, 1.0, 2.951};
    runKernel(state, [&](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out) {
        colour::applyChannelGains(in, out, factors, 0, 0, kRows);
    });
}

void BM_Monochrome(benchmark::State& state) {
    // Worked out once before the loop, so only the application of the weights is timed.
    const colour::MonochromeWeights w = colour::effectiveMonochromeWeights(0.2126, 0.7152, 0.0722, true);
    runKernel(state, [&](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out) {
        colour::applyMonochrome(in, out, w);
    });
}

void BM_ColourOffsets(benchmark::State& state) {
    // Mixed signs push samples past both ends of the range: 50 - 100 is below 0, and 65400 + 300
    // is above 65535.
    const int offsets[3] = {-100, 50, 300};
    runKernel(state, [&](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out) {
        colour::applyColourOffsets(in, out, offsets);
    });
}

void BM_HighlightDesaturation(benchmark::State& state) {
    const colour::DesaturationSettings s = {0.0, 0.05, 0.85, 0.95, 0.299, 0.587, 0.114};
    runKernel(state, [&](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out) {
        colour::applyHighlightDesaturation(in, out, s);
    });
}

} // namespace

// Wall-clock time, because the CPU time of the calling thread would leave out work done by pool
// threads.
BENCHMARK(BM_Memcpy3Planes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorBalanceStripes)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelGains)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Monochrome)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourOffsets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighlightDesaturation)->Unit(benchmark::kMillisecond)->UseRealTime();
