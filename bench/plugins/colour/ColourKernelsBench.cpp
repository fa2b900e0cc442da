// The single-threaded colour kernels over one 2880 x 1620 three-plane 16-bit frame, written into a
// second image (the copying path of the nodes) and, for brightness and gain, over the frame itself
// (the in-place path).

#include <benchmark/benchmark.h>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "plugins/colour/brightness/BrightnessKernel.h"
#include "plugins/colour/gain/GainKernel.h"
#include "plugins/colour/saturation/SaturationKernel.h"

namespace {

const int kRows = 1620;
const int kCols = 2880;

// The planes differ by 1000 before the modulo, so pixels are coloured: the first one is 0, 1000,
// 2000. The largest sum is about 641 million, so the int arithmetic does not overflow at this
// frame size.
Orvik::img<unsigned short> frame() {
    Orvik::img<unsigned short> im(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                im[p](r, c) = static_cast<unsigned short>((r * 7919 + c * 6151 + r * c * 131 + p * 1000) % 65536);
    return im;
}

template <typename Kernel>
void run(benchmark::State& state, bool inPlace, Kernel kernel) {
    Orvik::img<unsigned short> src = frame();
    Orvik::img<unsigned short> dst(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    // With inPlace set, both kernel arguments refer to the same image. It is not restored between
    // iterations, so each pass reads what the previous one wrote.
    Orvik::img<unsigned short>& out = inPlace ? src : dst;
    for (auto _ : state) {
        kernel(src, out);
        // Exposing the data pointer makes the pixels reachable from outside, so the ClobberMemory
        // that follows forces the kernel's writes to be kept.
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

void BM_Brightness(benchmark::State& state) {
    run(state, state.range(0) != 0, [](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out) {
        colour::applyBrightness(in, out, 3, 1.0, 256);
    });
}

void BM_Gain(benchmark::State& state) {
    run(state, state.range(0) != 0, [](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out) {
        colour::applyGain(in, out, 3, 1.0, 256);
    });
}

// Registered without an argument, so state.range(0) must not be read here; the copying path is
// fixed instead.
void BM_Saturation(benchmark::State& state) {
    run(state, false, [](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out) {
        colour::applySaturation(in, out, 0.8);
    });
}

} // namespace

// Argument 0 writes into the second image, 1 over the source.
BENCHMARK(BM_Brightness)->ArgName("inPlace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gain)->ArgName("inPlace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Saturation)->Unit(benchmark::kMillisecond);
