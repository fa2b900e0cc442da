// Unpacking a 12-bit frame into 16-bit samples against memcpy of the 16-bit output size, on one
// thread and on all cores. The kernel reads 1.5 bytes and writes 2 bytes per pixel, memcpy reads and
// writes 2, so a memory-bound unpack can match memcpy. Arguments: width, height, threads (0 = all cores).

#include <cstdint>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/parallel/GenericParallelProcessor.h"
#include "rawformat/Unpacker.h"
#include "rawformat/UnpackerKernels.h"

namespace {

// The third benchmark argument is the thread count; 0 or less means all cores, and at least one.
int threadsOf(const benchmark::State& state)
{
    const int n = static_cast<int>(state.range(2));
    return n > 0 ? n : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The buffers of one benchmark run, all sized from the pixel count and filled before timing, so
// that first-touch page faults stay out of the loop.
struct Frame {
    Frame(int width, int height) : pixels(static_cast<std::size_t>(width) * height)
    {
        // 12 bits per pixel, rounded up to whole 32-bit words: 2880 x 1620 = 4,665,600 pixels are
        // 6,998,400 bytes or 1,749,600 words.
        packed.resize((pixels * 12 / 8 + 3) / 4);
        // The fixed seed gives each run the same input.
        std::mt19937 rng(7);
        for (auto& w : packed) w = rng();
        out.assign((pixels * 2 + 3) / 4, 0);
        copySource.assign(out.size(), 1);
    }
    std::size_t pixels;
    std::vector<std::uint32_t> packed;
    std::vector<std::uint32_t> out;
    std::vector<std::uint32_t> copySource;
};

// memcpy of the output size cut into one contiguous part per thread, on the same kind of pool.
class ParallelCopy : public GenericParallelProcessor {
public:
    // Both buffers are borrowed and must outlive the object.
    ParallelCopy(const void* s, void* d, std::size_t b) : src(s), dst(d), bytes(b) {}
    ErrorValue processThread(int index) override
    {
        const std::size_t n = static_cast<std::size_t>(std::max(1, getNumThreads()));
        // Neighbouring parts share their boundary, so nothing is left out or copied twice: 10
        // bytes on 3 threads give 0-3, 3-6 and 6-10, the last part taking the remainder.
        const std::size_t begin = bytes * index / n, end = bytes * (index + 1) / n;
        std::memcpy(static_cast<char*>(dst) + begin, static_cast<const char*>(src) + begin, end - begin);
        return ErrorValue();
    }
    const void* src;
    void* dst;
    std::size_t bytes;
};

void setThreads(GenericParallelProcessor& p, int threads)
{
    p.setThreadingModel("pthread-pool");
    p.setNumThreads(threads);
}

void BM_Memcpy16BitOutput(benchmark::State& state)
{
    Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Two bytes per pixel, exactly what an unpack of the same frame writes.
    ParallelCopy copy(f.copySource.data(), f.out.data(), f.pixels * 2);
    setThreads(copy, threadsOf(state));
    for (auto _ : state) {
        copy.run();
        // Makes the compiler assume that the written memory is read, so the copy cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Counts output bytes, as the unpack benchmarks do, so the rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.pixels * 2);
    state.counters["threads"] = threadsOf(state);
}

void BM_Unpack(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Frame f(width, height);
    KorvanePrivate::Unpacker unpacker;
    setThreads(unpacker, threadsOf(state));
    for (auto _ : state) {
        if (unpacker.unpack(f.packed.data(), f.out.data(), width, height).isError()) state.SkipWithError("unpack");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.pixels * 2);
    state.counters["threads"] = threadsOf(state);
    // Shows in the report which kernel this processor gets.
    state.SetLabel(KorvanePrivate::bestUnpack12BitKernelName());
}

// As a decoder meets it: the pool's workers have slept since the last frame (the host was away
// for idle_us), so the run starts with threads that still have to wake up.
void BM_UnpackAfterIdle(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Frame f(width, height);
    KorvanePrivate::Unpacker unpacker;
    setThreads(unpacker, threadsOf(state));
    for (auto _ : state) {
        // The sleep lies before t0 and so outside the measured time; range(3) is idle_us.
        std::this_thread::sleep_for(std::chrono::microseconds(state.range(3)));
        const auto t0 = std::chrono::steady_clock::now();
        if (unpacker.unpack(f.packed.data(), f.out.data(), width, height).isError()) state.SkipWithError("unpack");
        benchmark::ClobberMemory();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The reported time is this value, which takes effect through UseManualTime at the
        // registration.
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.pixels * 2);
    state.counters["threads"] = threadsOf(state);
}

template <int Kernel>
void BM_UnpackKernelOneThread(benchmark::State& state)
{
    // The order must match the template argument: 0 scalar, 1 SSSE3, 2 AVX2.
    const KorvanePrivate::Unpack12BitKernel kernels[] = {KorvanePrivate::unpack12BitGroupsScalar,
                                                         KorvanePrivate::unpack12BitGroupsSsse3,
                                                         KorvanePrivate::unpack12BitGroupsAvx2};
    // Checked before the loop, because a kernel the processor lacks would end the program with an
    // illegal instruction.
    if ((Kernel == 1 && !KorvanePrivate::cpuHasSsse3()) || (Kernel == 2 && !KorvanePrivate::cpuHasAvx2())) {
        state.SkipWithError("not supported on this processor");
        return;
    }
    Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // The kernel counts in groups of 8 pixels, 12 bytes in and 16 out. Both frame sizes divide
        // evenly: 4,665,600 / 8 = 583,200 and 13,771,008 / 8 = 1,721,376.
        kernels[Kernel](f.packed.data(), f.out.data(), f.pixels / 8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.pixels * 2);
}

// One thread first, then 0, which threadsOf turns into all cores.
void frameSizes(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, 0}) {
        b->Args({2880, 1620, threads});
        b->Args({4448, 3096, threads});
    }
}

void frameSizesOneThread(benchmark::internal::Benchmark* b)
{
    b->Args({2880, 1620, 1});
    b->Args({4448, 3096, 1});
}

}  // namespace

BENCHMARK(BM_Memcpy16BitOutput)->Apply(frameSizes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Unpack)->Apply(frameSizes)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Manual time keeps the 2000 microseconds of sleep out of the result.
BENCHMARK(BM_UnpackAfterIdle)
    ->ArgNames({"w", "h", "threads", "idle_us"})
    ->Args({2880, 1620, 1, 2000})
    ->Args({2880, 1620, 0, 2000})
    ->Args({4448, 3096, 0, 2000})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
// No UseRealTime here: the kernel runs on the calling thread, whose CPU time is the right measure.
BENCHMARK_TEMPLATE(BM_UnpackKernelOneThread, 0)->Name("BM_UnpackScalar")->Apply(frameSizesOneThread)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_UnpackKernelOneThread, 1)->Name("BM_UnpackSsse3")->Apply(frameSizesOneThread)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_UnpackKernelOneThread, 2)->Name("BM_UnpackAvx2")->Apply(frameSizesOneThread)->Unit(benchmark::kMicrosecond);
