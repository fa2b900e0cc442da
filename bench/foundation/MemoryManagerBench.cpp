// Request and release of frame-sized blocks from the memory manager's pool, against plain
// malloc/free and against touching the block once with memset.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "foundation/MemoryManager.h"

namespace {

// 2880 x 1620 and 4448 x 3096 frames of 16-bit samples.
constexpr size_t kFrameA = 2880ull * 1620ull * 2ull;
constexpr size_t kFrameB = 4448ull * 3096ull * 2ull;

void frameSizes(benchmark::internal::Benchmark* b) {
    b->Arg(static_cast<int64_t>(kFrameA))->Arg(static_cast<int64_t>(kFrameB));
    b->ThreadRange(1, 1);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores > 1) {
        b->Threads(cores);
    }
    b->UseRealTime();
}

void BM_PoolRequestRelease(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    Vexa::Memory::ManagedMemAllocator allocator;
    // The first request of each thread allocates; every later one comes from the pool.
    void* warm = nullptr;
    allocator.allocate(&warm, bytes);
    allocator.free(&warm, bytes);
    for (auto _ : state) {
        void* block = nullptr;
        ErrorValue e = allocator.allocate(&block, bytes);
        benchmark::DoNotOptimize(block);
        allocator.free(&block, bytes);
        if (e.isError()) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        state.counters["pool_blocks"] = static_cast<double>(Vexa::Memory::MemoryManager::getInstance().getNumBlocks());
    }
}
BENCHMARK(BM_PoolRequestRelease)->Apply(frameSizes);

void BM_MallocFree(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* block = std::malloc(bytes);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocFree)->Apply(frameSizes);

void BM_MemsetBlock(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    void* block = std::malloc(bytes);
    std::memset(block, 0, bytes);  // fault the pages in outside the timing
    int value = 0;
    for (auto _ : state) {
        std::memset(block, value++ & 0xff, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.SetItemsProcessed(state.iterations());
    std::free(block);
}
BENCHMARK(BM_MemsetBlock)->Apply(frameSizes);

}  // namespace
