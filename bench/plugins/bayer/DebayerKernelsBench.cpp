// One frame (2880 x 1620) through the debayer kernels on one thread. The in-place debayers need a fresh
// mosaic in all three planes each time: the copy runs with the timer paused.

#include <cstdint>

#include <benchmark/benchmark.h>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "plugins/bayer/kernels/DeBayer.h"
#include "plugins/bayer/kernels/NearestRel12Bit.h"

namespace {

// Both dimensions are even, so the half-size output of BM_DebayerBilinear (810 x 1440) has one
// pixel for each 2 x 2 cell of the mosaic.
constexpr int kRows = 1620;
constexpr int kCols = 2880;

using Image = Orvik::img<unsigned short>;
const Vexa::Memory::StandardMemAllocator kHeap;

// A mosaic with edges and texture, so the direction choices take all their branches.
Image makeMosaic(int planes, int maxValue) {
    // Only plane 0 is filled below, whatever the plane count; the callers here ask for one plane.
    Image image(planes, kRows, kCols, Orvik::ImgAlignment(), kHeap);
    uint32_t state = 12345;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
            state = state * 1664525u + 1013904223u;
            // maxValue must be at least 4, or the second modulo divides by zero. With 4095 the
            // checkerboard adds 0 or 2047, the gradient at most 1022 and the noise at most 255, so
            // the sum peaks at 3324 and the final modulo does not wrap.
            const int ramp = ((x / 64 + y / 48) % 2) * (maxValue / 2) + (x * 7 + y * 3) % (maxValue / 4);
            image[0](y, x) = static_cast<unsigned short>((ramp + (state >> 24)) % (maxValue + 1));
        }
    return image;
}

template <typename Run>
void runFullSize(benchmark::State& state, int maxValue, Run run) {
    DeBayer<16> kernel;
    const Image mosaic = makeMosaic(1, maxValue);
    Image work(3, kRows, kCols, Orvik::ImgAlignment(), kHeap);
    for (auto _ : state) {
        state.PauseTiming();
        // The order matters: the mosaic has one plane, so it is restored in plane 0 first and
        // CopyBayerToRGB then spreads it to the others. Without this, the second iteration would
        // debayer the result of the first.
        Orvik::matcopy(work[0], mosaic[0]);
        kernel.CopyBayerToRGB(work);
        state.ResumeTiming();
        run(kernel, work);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows * kCols);
}

void BM_DebayerNearestRel(benchmark::State& state) {
    runFullSize(state, 65535, [](DeBayer<16>& k, Image& im) { k.DebayerNearestRel(im, 128); });
}
void BM_DebayerNearestRelFast(benchmark::State& state) {
    runFullSize(state, 65535, [](DeBayer<16>& k, Image& im) { k.DebayerNearestRelFast(im, 128); });
}
void BM_DebayerK30(benchmark::State& state) {
    runFullSize(state, 65535, [](DeBayer<16>& k, Image& im) { k.DebayerK30(im, 128, false); });
}
void BM_DebayerNearestRel12BitOrig(benchmark::State& state) {
    // A free function, so the lambda ignores the kernel object, which still does the untimed
    // refill. The limit of 4095 keeps the samples within 12 bits.
    runFullSize(state, 4095, [](DeBayer<16>&, Image& im) { DebayerNearestRel12BitOrig(im, 128); });
}

// This kernel writes to a separate image and leaves its const mosaic alone, so no refill or timer
// pause is needed. The rate counts input samples, four for each output pixel.
void BM_DebayerBilinear(benchmark::State& state) {
    DeBayer<16> kernel;
    const Image mosaic = makeMosaic(1, 65535);
    Image out(3, kRows / 2, kCols / 2, Orvik::ImgAlignment(), kHeap);
    const double gains[3] = {1.8, 1.0, 1.4};
    for (auto _ : state) {
        kernel.DebayerBilinear(out, mosaic, gains, 256);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows * kCols);
}

} // namespace

BENCHMARK(BM_DebayerNearestRel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DebayerNearestRelFast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DebayerK30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DebayerNearestRel12BitOrig)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DebayerBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();
