// The limiter sums on their own, on lines that stay in the core's cache: what one output costs in
// arithmetic, without the memory traffic of a frame. Nine taps of the decoder's kernels (sharpness
// 90): a vertical pass's output row from nine rows, a 1:1 horizontal line (windows one sample apart)
// and a 45:32 horizontal line, 2880 samples each, AVX-512 (where there is one) and scalar. The 1:1
// quad stored as usual, with and without a tone table after it: the table looked up in a pass of its
// own over the four rows, and looked up by the quad's loop behind the columns it computes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "imagelib/LutLookUp.h"

#include "plugins/scaling/FilterKernel.h"
#include "plugins/scaling/TapSums.h"

namespace {

constexpr int kTaps = 9;
constexpr int kLine = 2880;

std::vector<uint16_t> noise(int count, int seed) {
    std::vector<uint16_t> v(static_cast<size_t>(count));
    uint32_t s = 2463534242u + static_cast<uint32_t>(seed);
    for (auto& x : v) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        x = static_cast<uint16_t>(s);
    }
    return v;
}

struct Kernel {
    FilterKernel k;
    Kernel(int X, int Y) {
        k.setIterationLimits(100, -1);
        k.build(kTaps, X, Y, 90, 0);
    }
};

void rows(benchmark::State& state, bool horizontal, TapSums::Isa isa) {
    const Kernel kernel(1, 1);
    std::vector<std::vector<uint16_t>> lines;
    for (int t = 0; t < kTaps; ++t) lines.push_back(noise(kLine + 64, t));
    const uint16_t* src[kTaps];
    for (int t = 0; t < kTaps; ++t) src[t] = horizontal ? lines[0].data() + t : lines[static_cast<size_t>(t)].data();
    std::vector<uint16_t> out(kLine);
    for (auto _ : state) {
        if (horizontal)
            TapSums::limitedLine(out.data(), src[0], kernel.k.getRow(0), kTaps, 12, kLine, isa);
        else
            TapSums::limitedRows(out.data(), src, kernel.k.getRow(0), kTaps, 12, kLine, isa);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLine);
}

void windows45to32(benchmark::State& state, TapSums::Isa isa) {
    const Kernel kernel(45, 32);
    std::vector<const int*> phaseRows;
    for (int p = 0; p < 32; ++p) phaseRows.push_back(kernel.k.getRow(p));
    const std::vector<uint16_t> line = noise(kLine, 1);
    const int outputs = kLine * 32 / 45 - 16;
    std::vector<uint16_t> out(static_cast<size_t>(outputs));
    const TapSums::PositionPicker picker(45, 32, isa, phaseRows.data(), kTaps, 12);
    for (auto _ : state) {
        picker.limitedWindows(out.data(), line.data(), kLine, 8, outputs);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * outputs);
}

// Output rows of a 1:1 vertical pass two and four at a time (windows one row apart), per output
// row; the outputs 64-byte aligned, as the pass's rows are.
// The rows a 1:1 vertical pass reads for four output rows (noise), its kernel row, and the four output
// rows, 64-byte aligned as the pass's rows are.
struct QuadRows {
    struct alignas(64) Row {
        uint16_t v[kLine];
    };
    QuadRows() {
        for (int t = 0; t < kTaps + 3; ++t) lines.push_back(noise(kLine, t));
        for (int t = 0; t < kTaps + 3; ++t) src[t] = lines[static_cast<size_t>(t)].data();
        for (int k = 0; k < 4; ++k) outs[k] = out[static_cast<size_t>(k)].v;
    }
    const Kernel kernel{1, 1};
    std::vector<std::vector<uint16_t>> lines;
    const uint16_t* src[kTaps + 3];
    std::vector<Row> out = std::vector<Row>(4);
    uint16_t* outs[4];
    const int* w = kernel.k.getRow(0);
};

void rowGroups(benchmark::State& state, int group) {
    QuadRows q;
    const uint16_t* const* src = q.src;
    uint16_t* const* outs = q.outs;
    const int* w = q.w;
    std::vector<QuadRows::Row>& out = q.out;
    for (auto _ : state) {
        if (group == 4) {
            TapSums::limitedRowQuadStreamed(outs, src, w, kTaps, 12, kLine, TapSums::bestIsa());
        } else {
            TapSums::limitedRowPairStreamed(outs[0], outs[1], src, 1, w, w, kTaps, 12, kLine, TapSums::bestIsa());
            TapSums::limitedRowPairStreamed(outs[2], outs[3], src + 2, 1, w, w, kTaps, 12, kLine, TapSums::bestIsa());
        }
        TapSums::storeFence();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4 * kLine);
}

// A smooth but irregular curve, as a tone table is.
std::vector<uint16_t> toneTable() {
    std::vector<uint16_t> t(65536);
    for (int v = 0; v < 65536; ++v) {
        const double x = v / 65535.0;
        t[static_cast<size_t>(v)] = static_cast<uint16_t>(65535.0 * std::pow(x, 0.45) * (1.0 - 0.1 * x * (1.0 - x)));
    }
    return t;
}

enum class QuadTable { None, Pass, Fused };

void rowQuadsStored(benchmark::State& state, QuadTable mode) {
    const std::vector<uint16_t> table = toneTable();
    QuadRows q;
    const uint16_t* const* src = q.src;
    uint16_t* const* outs = q.outs;
    const int* w = q.w;
    std::vector<QuadRows::Row>& out = q.out;
    const TapSums::RowStore store{false, mode == QuadTable::Fused ? table.data() : nullptr};
    for (auto _ : state) {
        TapSums::limitedRowQuadTo(outs, src, w, kTaps, 12, kLine, TapSums::bestIsa(), store);
        if (mode == QuadTable::Pass) {
            for (uint16_t* o : q.outs) {
                int c = 0;
#ifdef ORVIK_LUT_LOOKUP_EIGHT
                for (; c + 8 <= kLine; c += 8) Orvik::lookUpEight(o + c, o + c, table.data());
#endif
                for (; c < kLine; ++c) o[c] = table[o[c]];
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4 * kLine);
}

void BM_LimitedRowsVertical(benchmark::State& s) {
    rows(s, false, TapSums::bestIsa());
}
void BM_LimitedRowPairsVertical1to1(benchmark::State& s) {
    rowGroups(s, 2);
}
void BM_LimitedRowQuadsVertical1to1(benchmark::State& s) {
    rowGroups(s, 4);
}
void BM_LimitedRowQuadsStored1to1(benchmark::State& s) {
    rowQuadsStored(s, QuadTable::None);
}
void BM_LimitedRowQuadsStoredThenLookedUp1to1(benchmark::State& s) {
    rowQuadsStored(s, QuadTable::Pass);
}
void BM_LimitedRowQuadsLookedUpBehind1to1(benchmark::State& s) {
    rowQuadsStored(s, QuadTable::Fused);
}
void BM_LimitedRowsVerticalScalar(benchmark::State& s) {
    rows(s, false, TapSums::Isa::Scalar);
}
void BM_LimitedRowsHorizontal1to1(benchmark::State& s) {
    rows(s, true, TapSums::bestIsa());
}
void BM_LimitedWindows45to32(benchmark::State& s) {
    windows45to32(s, TapSums::bestIsa());
}
void BM_LimitedWindows45to32Scalar(benchmark::State& s) {
    windows45to32(s, TapSums::Isa::Scalar);
}

}  // namespace

BENCHMARK(BM_LimitedRowsVertical);
BENCHMARK(BM_LimitedRowsVerticalScalar);
BENCHMARK(BM_LimitedRowPairsVertical1to1);
BENCHMARK(BM_LimitedRowQuadsVertical1to1);
BENCHMARK(BM_LimitedRowQuadsStored1to1);
BENCHMARK(BM_LimitedRowQuadsStoredThenLookedUp1to1);
BENCHMARK(BM_LimitedRowQuadsLookedUpBehind1to1);
BENCHMARK(BM_LimitedRowsHorizontal1to1);
BENCHMARK(BM_LimitedWindows45to32);
BENCHMARK(BM_LimitedWindows45to32Scalar);
