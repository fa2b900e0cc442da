// The row kernels of the decoder's colour steps on one thread, called as the nodes' stripes call
// them: over a whole 2880 x 1620 frame (every pass goes through memory), and over one band of 16
// rows again and again (the band stays in the second-level cache, as when a chain of nodes runs
// stripe by stripe), each with the SIMD rows and with the scalar loops. The frame is picture-like:
// smooth, mostly weakly coloured areas with some strongly coloured patches, so that the adaptive
// matrix sees the mix of its weight-0, ramp and weight-1 pixels it sees in a decode (with the
// decoder's thresholds). The adaptive matrix runs on it and on a tinted form of it, where about half
// of the frame (every other 64 x 64 block of the grey areas) is weakly coloured so that its pixels
// lie on the ramp between the thresholds, as 44 % of a decoded scene's pixels do. A matrix and the
// curve after it run band by band, with the curve's own pass or its lookups in the matrix rows.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"
#include "plugins/colour/colormatrix/ColorMatrixKernel.h"
#include "plugins/curves/nodes/CurveLutKernel.h"

namespace {

const int kRows = 1620;
const int kCols = 2880;
const int kBandRows = 16;

// A linear-light frame after the debayering: a grey ramp with noise; every eighth 64 x 64 block
// a strongly coloured patch; tinted: every other grey block weakly coloured.
Orvik::img<unsigned short> rgbFrame(bool tinted = false) {
    Orvik::img<unsigned short> im(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    std::uint32_t noise = 12345;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const int base = 256 + (r * 13 + c * 7) % 30000;
            const bool patch = ((r / 64) * 7 + (c / 64)) % 8 == 0;
            const int grey = tinted && (r / 64 + c / 64) % 2 == 0 ? 4000 : 300;
            for (int p = 0; p < 3; ++p) {
                noise = noise * 1664525u + 1013904223u;
                const int tint = patch ? (p == (c / 64) % 3 ? 9000 : -4000) : (p - 1) * grey;
                const int v = base + tint + int(noise >> 24) - 128;
                im[p](r, c) = static_cast<unsigned short>(v < 0 ? 0 : v > 65535 ? 65535 : v);
            }
        }
    return im;
}

Orvik::img<unsigned short> bayerFrame() {
    Orvik::img<unsigned short> im(1, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            im[0](r, c) = static_cast<unsigned short>((r * 7919 + c * 6151 + r * c * 131) % 4096 + 200);
    return im;
}

// range(0): 1 = the SIMD rows, 0 = the scalar loops; range(1): 1 = one band of rows in the cache,
// 0 = the whole frame; range(2) of the adaptive matrix: 1 = the tinted frame; range(3): its data
// offset (0 in the decoder's graph).
// tinted: the tinted frame.
template <typename Kernel>
void run(benchmark::State& state, int planes, Kernel kernel, bool tinted = false) {
    const Orvik::img<unsigned short> in = planes == 3 ? rgbFrame(tinted) : bayerFrame();
    Orvik::img<unsigned short> out(planes, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    const bool simd = state.range(0) != 0;
    const bool band = state.range(1) != 0;
    int first = 0;
    for (auto _ : state) {
        if (band) {
            // The same band for 100 calls, so that the figure is that of rows in the cache.
            for (int i = 0; i < 100; ++i) kernel(in, out, first, first + kBandRows, simd);
        } else {
            kernel(in, out, 0, kRows, simd);
        }
        benchmark::ClobberMemory();
        first = (first + kBandRows * 7) % (kRows - kBandRows);
    }
    const std::int64_t rows = band ? 100 * kBandRows : kRows;
    state.SetItemsProcessed(state.iterations() * rows * kCols);
}

const colour::Matrix3 kCameraMatrix = {{{1.62, -0.41, -0.21}, {-0.27, 1.48, -0.21}, {0.03, -0.52, 1.49}}};

void BM_ColourMatrixRows(benchmark::State& state) {
    run(state, 3,
        [](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int first, int end, bool simd) {
            colour::applyColourMatrix(in, out, first, end, kCameraMatrix, 0, simd);
        });
}

void BM_AdaptiveMatrixRows(benchmark::State& state) {
    const int offset = static_cast<int>(state.range(3));
    run(
        state, 3,
        [offset](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int first, int end, bool simd) {
            colour::applyAdaptiveMatrix(in, out, first, end, kCameraMatrix, offset, 0.0052109, 0.0468877, 1.0, simd);
        },
        state.range(2) != 0);
}

void BM_BayerBalanceRows(benchmark::State& state) {
    colour::BayerFactors factors;
    colour::buildBayerFactors("GBRG", 1.9, 1.0, 1.4, factors);
    run(state, 1,
        [&](const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int first, int end, bool simd) {
            colour::applyBayerBalance(in, out, first, end, factors, 256, 16, simd);
        });
}

// A display curve's table: a power law with a small irregular part, so that no shortcut stands in
// for the lookups.
std::vector<std::uint16_t> curveTable() {
    std::vector<std::uint16_t> table(65536);
    for (int i = 0; i < 65536; ++i) {
        const double v = 65535.0 * std::pow(i / 65535.0, 0.45) + 37.0 * std::sin(i * 0.001);
        table[size_t(i)] = static_cast<std::uint16_t>(v < 0.0 ? 0.0 : v > 65535.0 ? 65535.0 : v);
    }
    return table;
}

// A matrix followed by a curve in place on the same rows, band by band over the whole frame as a
// chain of the two nodes runs them (the matrix reads from memory, the curve the rows the matrix just
// wrote): range(0): 1 = the adaptive matrix; range(1): 1 = the matrix rows look their results up in
// the curve's table, 0 = the curve's own pass after them.
void BM_MatrixThenCurveRows(benchmark::State& state) {
    const Orvik::img<unsigned short> in = rgbFrame();
    Orvik::img<unsigned short> out(3, kRows, kCols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    const std::vector<std::uint16_t> table = curveTable();
    const bool adaptive = state.range(0) != 0;
    const bool fused = state.range(1) != 0;
    const int bandRows = 8;
    for (auto _ : state) {
        for (int first = 0; first < kRows; first += bandRows) {
            const int end = first + bandRows < kRows ? first + bandRows : kRows;
            const std::uint16_t* rowTable = fused ? table.data() : nullptr;
            if (adaptive)
                colour::applyAdaptiveMatrix(in, out, first, end, kCameraMatrix, 0, 0.0052109, 0.0468877, 1.0, true,
                                            rowTable);
            else
                colour::applyColourMatrix(in, out, first, end, kCameraMatrix, 0, true, rowTable);
            if (!fused) curves::applyCurveTable(out, out, table.data(), 0, first, end, false);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

}  // namespace

BENCHMARK(BM_MatrixThenCurveRows)
    ->ArgNames({"adaptive", "lookedUp"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourMatrixRows)
    ->ArgNames({"simd", "band"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdaptiveMatrixRows)
    ->ArgNames({"simd", "band", "tinted", "offset"})
    ->ArgsProduct({{1, 0}, {1, 0}, {0, 1}, {256, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BayerBalanceRows)
    ->ArgNames({"simd", "band"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
