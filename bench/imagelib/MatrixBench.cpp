// Plane copies and fills of a frame-sized 16-bit image against memcpy/memset of the same bytes.

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"

namespace {

constexpr int kPlanes = 3;
constexpr int kRows = 1620;
constexpr int kCols = 2880;
// 3 x 1620 x 2880 x 2 = 27,993,600 bytes. The cast comes first so that the whole product is
// computed in size_t.
constexpr size_t kBytes = static_cast<size_t>(kPlanes) * kRows * kCols * sizeof(unsigned short);

using Image = Orvik::img<unsigned short>;

// Shared by every image in these benchmarks; at namespace scope it outlives them all.
const Vexa::Memory::StandardMemAllocator kHeap;

// Filling every plane also touches the pixels, so callers that build their images here pay for
// first-touch page faults before their timed loop.
Image makeFrame(unsigned short value) {
    Image image(kPlanes, kRows, kCols, Orvik::ImgAlignment(), kHeap);
    for (int p = 0; p < kPlanes; ++p)
        image[p].fill(value);
    return image;
}

void BM_MemcpyFrameBytes(benchmark::State& state) {
    // Both buffers are written on construction, so the loop measures copying alone. This is the
    // baseline for the two image copies below.
    std::vector<unsigned char> src(kBytes, 1), dst(kBytes, 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void BM_MatcopyFrame(benchmark::State& state) {
    const Image src = makeFrame(1);
    Image dst = makeFrame(2);
    for (auto _ : state) {
        // Source and destination have the same planes, rows and columns, so the copy moves the
        // same kBytes as the memcpy baseline.
        dst.copy(src);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

// Rows with padding (2882 columns allocated, 2880 viewed): the row-by-row path.
void BM_MatcopyFramePaddedRows(benchmark::State& state) {
    // Two extra columns of 2-byte samples leave a gap of at least 4 bytes after each viewed row of
    // 5760 bytes, so a plane cannot be copied as one block.
    Image srcFull(kPlanes, kRows, kCols + 2, Orvik::ImgAlignment(), kHeap);
    Image dstFull(kPlanes, kRows, kCols + 2, Orvik::ImgAlignment(), kHeap);
    for (int p = 0; p < kPlanes; ++p) {
        srcFull[p].fill(1);
        dstFull[p].fill(2);
    }
    // The bounds are start and end, with the end excluded: columns 0 to 2879 are viewed and 2880
    // and 2881 are left out.
    const Image src = srcFull.getAOI(Orvik::AOI(0, kRows, 0, kCols));
    Image dst = dstFull.getAOI(Orvik::AOI(0, kRows, 0, kCols));
    for (auto _ : state) {
        dst.copy(src);
        benchmark::ClobberMemory();
    }
    // Only viewed samples are counted, not the padding, which keeps the rate comparable with the
    // unpadded copy.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void BM_MemsetFrameBytes(benchmark::State& state) {
    std::vector<unsigned char> dst(kBytes, 2);
    // One repeated byte, so a 16-bit sample reads 0x1212. That is all memset can do, whereas a
    // fill with 0x1234 needs two different bytes per sample.
    int value = 0x12;
    for (auto _ : state) {
        std::memset(dst.data(), value, kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

// Argument: the fill value (0 takes the clearing path).
void BM_FillFrame(benchmark::State& state) {
    Image dst = makeFrame(2);
    const auto value = static_cast<unsigned short>(state.range(0));
    for (auto _ : state) {
        for (int p = 0; p < kPlanes; ++p)
            dst[p].fill(value);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

// The same fill on rows with a gap between them: it has to stop after 2880 columns and start again
// at the next row, so one run over the whole plane is not possible.
void BM_FillFramePaddedRows(benchmark::State& state) {
    Image full(kPlanes, kRows, kCols + 2, Orvik::ImgAlignment(), kHeap);
    Image dst = full.getAOI(Orvik::AOI(0, kRows, 0, kCols));
    const auto value = static_cast<unsigned short>(state.range(0));
    for (auto _ : state) {
        for (int p = 0; p < kPlanes; ++p)
            dst[p].fill(value);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

} // namespace

BENCHMARK(BM_MemcpyFrameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatcopyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatcopyFramePaddedRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemsetFrameBytes)->Unit(benchmark::kMillisecond);
// 0x1234 has unequal bytes and so needs a true 16-bit fill; 0 is the same in every byte. Comparing
// the two shows what the clearing path gains.
BENCHMARK(BM_FillFrame)->Arg(0x1234)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFramePaddedRows)->Arg(0x1234)->Unit(benchmark::kMillisecond);
