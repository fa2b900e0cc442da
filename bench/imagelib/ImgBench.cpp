// Creating and destroying a frame-sized image from the managed allocator: the pixels are never touched,
// so after the first round (which fills the pool) a cycle costs a pool look-up per plane, not a pass
// over 28 MB. The touching variant shows what a pass over the pixels would cost.

#include <benchmark/benchmark.h>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"

namespace {

using Image = Orvik::img<unsigned short>;

void BM_CreateDestroyManagedFrame(benchmark::State& state) {
    const Vexa::Memory::ManagedMemAllocator managed;
    { Image warm(3, 1620, 2880, Orvik::ImgAlignment(), managed); }
    for (auto _ : state) {
        Image frame(3, 1620, 2880, Orvik::ImgAlignment(), managed);
        benchmark::DoNotOptimize(frame[0].data());
    }
    Vexa::Memory::MemoryManager::getInstance().freeUnusedMemory(false);
}

void BM_CreateFillDestroyManagedFrame(benchmark::State& state) {
    const Vexa::Memory::ManagedMemAllocator managed;
    { Image warm(3, 1620, 2880, Orvik::ImgAlignment(), managed); }
    for (auto _ : state) {
        Image frame(3, 1620, 2880, Orvik::ImgAlignment(), managed);
        for (int p = 0; p < 3; ++p)
            frame[p].fill(1);
        benchmark::ClobberMemory();
    }
    Vexa::Memory::MemoryManager::getInstance().freeUnusedMemory(false);
}

} // namespace

BENCHMARK(BM_CreateDestroyManagedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateFillDestroyManagedFrame)->Unit(benchmark::kMicrosecond);
