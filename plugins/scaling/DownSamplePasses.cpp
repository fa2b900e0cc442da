#include "plugins/scaling/DownSamplePasses.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <type_traits>

#include "plugins/scaling/TapSums.h"

namespace {

template <int N>
inline int limitWindow(int r, const uint16_t* win)
{
    constexpr int H = N / 2;
    int mn = 65535;
    int mx = 0;
    for (int t = 0; t < N; ++t) {
        mn = std::min(mn, static_cast<int>(win[t]));
        mx = std::max(mx, static_cast<int>(win[t]));
    }
    if (mn <= r && r <= mx) return r;
    int lsum = 0;
    int rsum = 0;
    for (int t = 0; t < H; ++t) lsum += win[t];
    for (int t = H + 1; t < N; ++t) rsum += win[t];
    return TapSums::limitedSample(r, mn, mx, TapSums::edgeStrength(lsum, rsum));
}

template <typename Acc>
inline uint16_t shiftClamp(Acc acc)
{
    const Acc r = acc >> 12;
    return static_cast<uint16_t>(r < 0 ? 0 : (r > 65535 ? 65535 : r));
}

// Sum of |tap| of the largest row: with 16-bit samples a 32-bit accumulator cannot overflow while
// this times 65535 stays within the int range. Sharp kernels of some ratios exceed it.
bool needsWideAccumulator(const FilterKernel& kernel)
{
    long long worst = 0;
    for (int p = 0; p < kernel.getNumPhases(); ++p) {
        long long s = 0;
        const int* w = kernel.getRow(p);
        for (int t = 0; t < kernel.getNumTaps(); ++t) s += std::llabs(static_cast<long long>(w[t]));
        worst = std::max(worst, s);
    }
    return worst * 65535 > std::numeric_limits<int32_t>::max();
}

// Output rows j0 .. j1 - 1, columns c0 .. c1 - 1, of a plane of L input rows, of which in holds the
// rows from bandFirst on (every row the outputs read).
template <int N, bool Limit, typename Acc>
void verticalPass(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in, const FilterKernel& kernel, int X,
                  int Y, int c0, int c1, int j0, int j1, int L, int bandFirst, TapSums::Isa isa,
                  const TapSums::RowStore& store) {
    constexpr int H = N / 2;
    // The rows the SIMD forms do not cover are stored as usual, through the table where there is one.
    const auto mapped = [&store](uint16_t* o, int from, int to) {
        if (store.table != nullptr)
            for (int c = from; c < to; ++c) o[c] = store.table[o[c]];
    };
    const uint16_t* src[N];
    for (int j = j0; j < j1; ++j) {
        const long long s = (static_cast<long long>(X) * j) / Y;
        const int* w = kernel.getRow(j % Y);
        for (int t = 0; t < N; ++t) {
            long long idx = s - H + t;
            idx = idx < 0 ? 0 : (idx > L - 1 ? L - 1 : idx);
            src[t] = in.row(static_cast<int32_t>(idx - bandFirst));
        }
        uint16_t* o = out.row(j);
        const bool interior = H <= s && s < L - H;
        if (Limit && interior && std::is_same<Acc, int32_t>::value && isa != TapSums::Isa::Scalar) {
            // The same sums with the limiter fused, several columns at a time, stored as the store
            // says (a frame's rows, which the next node reads long after this one wrote its last, are
            // streamed).
            if (X == 1 && Y == 1 && j + 3 < j1 && s + 3 < L - H) {
                // Four rows whose windows start one row apart, all with the one kernel row.
                const uint16_t* rows[N + 3];
                for (int t = 0; t < N + 3; ++t) rows[t] = in.row(static_cast<int32_t>(s - H + t - bandFirst)) + c0;
                uint16_t* outs[4];
                for (int k = 0; k < 4; ++k) outs[k] = out.row(j + k) + c0;
                TapSums::limitedRowQuadTo(outs, rows, w, N, 12, c1 - c0, isa, store);
                j += 3;
                continue;
            }
            const long long s1 = (static_cast<long long>(X) * (j + 1)) / Y;
            if (j + 1 < j1 && s1 < L - H && s1 - s <= 2) {
                // This row and the next, whose windows share rows, in one go.
                const int step = static_cast<int>(s1 - s);
                const uint16_t* rows[N + 2];
                for (int t = 0; t < N + step; ++t) rows[t] = in.row(static_cast<int32_t>(s - H + t - bandFirst)) + c0;
                TapSums::limitedRowPairTo(o + c0, out.row(j + 1) + c0, rows, step, w, kernel.getRow((j + 1) % Y), N, 12,
                                          c1 - c0, isa, store);
                ++j;
                continue;
            }
            const uint16_t* rows[N];
            for (int t = 0; t < N; ++t) rows[t] = src[t] + c0;
            TapSums::limitedRowsTo(o + c0, rows, w, N, 12, c1 - c0, isa, store);
        } else if (Limit && interior) {
            uint16_t win[N];
            for (int c = c0; c < c1; ++c) {
                Acc acc = 0;
                for (int t = 0; t < N; ++t) {
                    win[t] = src[t][c];
                    acc += static_cast<Acc>(w[t]) * win[t];
                }
                o[c] = static_cast<uint16_t>(limitWindow<N>(shiftClamp(acc), win));
            }
            mapped(o, c0, c1);
        } else {
            // The border form reads clamped rows, which is what src holds; without the limiter the
            // interior form is the same sum.
            if (std::is_same<Acc, int32_t>::value && isa != TapSums::Isa::Scalar) {
                // The same 32-bit sums, several columns at a time.
                const uint16_t* rows[N];
                for (int t = 0; t < N; ++t) rows[t] = src[t] + c0;
                TapSums::weightedRowsTo(o + c0, rows, w, N, 12, c1 - c0, isa, TapSums::RowStore{false, store.table});
                continue;
            }
            for (int c = c0; c < c1; ++c) {
                Acc acc = 0;
                for (int t = 0; t < N; ++t) acc += static_cast<Acc>(w[t]) * src[t][c];
                o[c] = shiftClamp(acc);
            }
            mapped(o, c0, c1);
        }
    }
}

template <int N, typename Acc>
inline uint16_t borderSample(const uint16_t* x, int L, int s, const int* w)
{
    constexpr int H = N / 2;
    Acc acc = 0;
    for (int t = 0; t < N; ++t) {
        int idx = s - H + t;
        idx = idx < 0 ? 0 : (idx > L - 1 ? L - 1 : idx);
        acc += static_cast<Acc>(w[t]) * x[idx];
    }
    return shiftClamp(acc);
}

// Output j reads around source sample floor(j X / Y) (the sum of the kernel's steps of phases
// 0 .. j-1, checked by checkKernel). Border form while that is below H, interior form while it is below
// L - H - 1, then border form again; the output width bounds every zone, which matters only for lines
// shorter than the filter. The interior runs phase by phase: all outputs of one phase use one kernel
// row, kept in registers, and lie X source samples apart.
template <int N, bool Limit, typename Acc>
void horizontalPass(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in, const FilterKernel& kernel, int X,
                    int Y, int r0, int r1, TapSums::Isa isa, const TapSums::PositionPicker* prebuilt) {
    constexpr int H = N / 2;
    const long long L = in.cols();
    const int outCols = out.cols();
    const auto source = [X, Y](long long j) { return (j * X) / Y; };
    // The first output whose source sample is at least v: source(j) >= v exactly when j X >= v Y.
    const auto firstFrom = [X, Y, outCols](long long v) {
        return static_cast<int>(std::min<long long>(v <= 0 ? 0 : (v * Y + X - 1) / X, outCols));
    };
    const int j1 = firstFrom(H);
    const int j2 = std::max(j1, firstFrom(L - H - 1));
    if (std::is_same<Acc, int32_t>::value && isa != TapSums::Isa::Scalar) {
        // Without the limiter the border and interior forms are one sum over clamped indices; the
        // limiter then revisits the interior outputs j1 .. j2 - 1.
        const int* rows[TapSums::kMaxTaps * 4];
        const bool pairs = X == 3 && Y == 2;
        const bool fits = Y <= static_cast<int>(sizeof(rows) / sizeof(rows[0]));
        // Windows that lie in the line with room for the SIMD loads, between two border stretches.
        const int jA = j1;
        const int jB = std::max(jA, firstFrom(L + H - TapSums::windowLoad(N) + 1));
        if (pairs || fits) {
            if (!pairs)
                for (int p = 0; p < Y; ++p) rows[p] = kernel.getRow(p);
            // The limited interior outputs, sums and limiter in one go (X:Y other than 3:2 and 1:1).
            const bool gathered = Limit && !pairs && !(X == 1 && Y == 1);
            std::unique_ptr<TapSums::PositionPicker> own;
            if (gathered && !prebuilt) own = std::make_unique<TapSums::PositionPicker>(X, Y, isa, rows, N, 12);
            const TapSums::PositionPicker* limited = prebuilt ? prebuilt : own.get();
            for (int r = r0; r < r1; ++r) {
                const uint16_t* x = in.row(r);
                uint16_t* o = out.row(r);
                if (pairs) {
                    // Output 2m reads from 3m - H with row 0, output 2m + 1 from 3m + 1 - H with row 1.
                    // The limiter fused with the sums of the interior outputs.
                    TapSums::pairs3to2(o, outCols, x, static_cast<int>(L), kernel.getRow(0), -H, kernel.getRow(1),
                                       1 - H, N, 12, isa, Limit ? j1 : 0, Limit ? j2 : 0);
                    continue;
                }
                if (Limit && X == 1 && Y == 1) {
                    // One phase, windows one sample apart: the limiter fused with the interior sums.
                    for (int j = 0; j < j1; ++j)
                        o[j] = borderSample<N, Acc>(x, static_cast<int>(L), j, kernel.getRow(0));
                    if (j1 < j2) TapSums::limitedLine(o + j1, x + (j1 - H), kernel.getRow(0), N, 12, j2 - j1, isa);
                    for (int j = j2; j < outCols; ++j)
                        o[j] = borderSample<N, Acc>(x, static_cast<int>(L), j, kernel.getRow(0));
                    continue;
                }
                if (Limit) {
                    // Border outputs as clamped sums, the interior windows all lie in the line.
                    for (int j = 0; j < j1; ++j)
                        o[j] = borderSample<N, Acc>(x, static_cast<int>(L), static_cast<int>(source(j)),
                                                    kernel.getRow(j % Y));
                    if (j1 < j2) limited->limitedWindows(o + j1, x, static_cast<int>(L), j1, j2 - j1);
                    for (int j = std::max(j1, j2); j < outCols; ++j)
                        o[j] = borderSample<N, Acc>(x, static_cast<int>(L), static_cast<int>(source(j)),
                                                    kernel.getRow(j % Y));
                    continue;
                }
                for (int j = 0; j < jA; ++j)
                    o[j] = borderSample<N, Acc>(x, static_cast<int>(L), static_cast<int>(source(j)),
                                                kernel.getRow(j % Y));
                TapSums::polyphaseWindows(o + jA, x, jA, jB, X, Y, rows, N, H, 12, isa);
                for (int j = jB; j < outCols; ++j)
                    o[j] = borderSample<N, Acc>(x, static_cast<int>(L), static_cast<int>(source(j)),
                                                kernel.getRow(j % Y));
            }
            return;
        }
    }
    for (int r = r0; r < r1; ++r) {
        const uint16_t* x = in.row(r);
        uint16_t* o = out.row(r);
        for (int j = 0; j < j1; ++j)
            o[j] = borderSample<N, Acc>(x, static_cast<int>(L), static_cast<int>(source(j)), kernel.getRow(j % Y));
        for (int p = 0; p < Y; ++p) {
            int w[N];
            for (int t = 0; t < N; ++t) w[t] = kernel.getRow(p)[t];
            // The first output of phase p at or after j1.
            long long j = j1 + ((p - j1 % Y) + Y) % Y;
            for (long long s = source(j); j < j2; j += Y, s += X) {
                const uint16_t* win = x + (s - H);
                Acc acc = 0;
                for (int t = 0; t < N; ++t) acc += static_cast<Acc>(w[t]) * win[t];
                const uint16_t v = shiftClamp(acc);
                o[j] = Limit ? static_cast<uint16_t>(limitWindow<N>(v, win)) : v;
            }
        }
        for (int j = j2; j < outCols; ++j)
            o[j] = borderSample<N, Acc>(x, static_cast<int>(L), static_cast<int>(source(j)), kernel.getRow(j % Y));
    }
}

ErrorValue checkKernel(const FilterKernel& kernel, const DownSamplePassParams& params)
{
    if (params.filterSize != 7 && params.filterSize != 9)
        return ErrorValue("unsupported filter size %d (7 or 9 taps)", params.filterSize);
    if (params.x < 1 || params.y < 1) return ErrorValue("invalid downsampling ratio %d:%d", params.x, params.y);
    if (kernel.getNumTaps() != params.filterSize || kernel.getNumPhases() != params.y)
        return ErrorValue("filter kernel of %d taps and %d phases does not fit a %d-tap %d:%d pass",
                          kernel.getNumTaps(), kernel.getNumPhases(), params.filterSize, params.x, params.y);
    // The steps must lead output j to source sample floor(j X / Y), the position the passes use.
    for (int p = 0; p < params.y; ++p) {
        const long long want = (static_cast<long long>(p + 1) * params.x) / params.y -
                               (static_cast<long long>(p) * params.x) / params.y;
        if (kernel.getSteps()[p] != want)
            return ErrorValue("filter kernel steps do not fit the ratio %d:%d", params.x, params.y);
    }
    return ErrorValue();
}

long long scaledLength(int n, const DownSamplePassParams& params)
{
    return (static_cast<long long>(n) * params.y) / params.x;
}

// The rows of one vertical pass call: output rows j0 .. j1 - 1 of a plane of L input rows, of which
// the input matrix holds the rows from bandFirst on.
struct VerticalRows {
    int j0;
    int j1;
    int L;
    int bandFirst;
};

template <bool Limit, typename Acc>
void verticalBySize(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in, const FilterKernel& kernel,
                    const DownSamplePassParams& p, int c0, int c1, const VerticalRows& r)
{
    if (p.filterSize == 7)
        verticalPass<7, Limit, Acc>(out, in, kernel, p.x, p.y, c0, c1, r.j0, r.j1, r.L, r.bandFirst, p.isa,
                                    TapSums::RowStore{p.streamOut, p.table});
    else
        verticalPass<9, Limit, Acc>(out, in, kernel, p.x, p.y, c0, c1, r.j0, r.j1, r.L, r.bandFirst, p.isa,
                                    TapSums::RowStore{p.streamOut, p.table});
}

void runVertical(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in, const FilterKernel& kernel,
                 const DownSamplePassParams& params, int c0, int c1, const VerticalRows& rows)
{
    const bool limit = params.sharpness >= params.sharpnessLimit;
    const bool wide = needsWideAccumulator(kernel);
    if (limit) {
        if (wide)
            verticalBySize<true, int64_t>(out, in, kernel, params, c0, c1, rows);
        else
            verticalBySize<true, int32_t>(out, in, kernel, params, c0, c1, rows);
    } else {
        if (wide)
            verticalBySize<false, int64_t>(out, in, kernel, params, c0, c1, rows);
        else
            verticalBySize<false, int32_t>(out, in, kernel, params, c0, c1, rows);
    }
    // The streamed rows are complete before whatever hands them on.
    TapSums::storeFence();
}

template <bool Limit, typename Acc>
void horizontalBySize(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in,
                      const FilterKernel& kernel, const DownSamplePassParams& p, int r0, int r1)
{
    if (p.filterSize == 7)
        horizontalPass<7, Limit, Acc>(out, in, kernel, p.x, p.y, r0, r1, p.isa, p.picker);
    else
        horizontalPass<9, Limit, Acc>(out, in, kernel, p.x, p.y, r0, r1, p.isa, p.picker);
}

}  // namespace

int limitOvershoot(int r, const uint16_t* window, int numTaps)
{
    if (numTaps == 7) return limitWindow<7>(r, window);
    if (numTaps == 9) return limitWindow<9>(r, window);
    return r;
}

ErrorValue downsampleVerticalPass(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in,
                                  const FilterKernel& kernel, const DownSamplePassParams& params, int firstCol,
                                  int numCols)
{
    ErrorValue err = checkKernel(kernel, params);
    if (err.isError()) return err;
    // A plane of no rows or columns is an empty matrix whatever its other size.
    if (out.isEmpty() && (in.cols() == 0 || scaledLength(in.rows(), params) == 0)) return ErrorValue();
    if (out.cols() != in.cols() || out.rows() != scaledLength(in.rows(), params))
        return ErrorValue("output plane %dx%d does not fit the %d:%d vertical pass of a %dx%d plane", out.cols(),
                          out.rows(), params.x, params.y, in.cols(), in.rows());
    if (firstCol < 0 || numCols < 0 || static_cast<long long>(firstCol) + numCols > in.cols())
        return ErrorValue("columns %d+%d outside a plane of %d columns", firstCol, numCols, in.cols());
    runVertical(out, in, kernel, params, firstCol, firstCol + numCols, VerticalRows{0, out.rows(), in.rows(), 0});
    return ErrorValue();
}

void verticalPassInputRows(int L, const DownSamplePassParams& params, int firstRow, int numRows, int& first,
                           int& last)
{
    const int h = params.filterSize / 2;
    const long long s0 = (static_cast<long long>(params.x) * firstRow) / params.y;
    const long long s1 = (static_cast<long long>(params.x) * (firstRow + std::max(numRows, 1) - 1)) / params.y;
    first = static_cast<int>(std::min<long long>(std::max<long long>(s0 - h, 0), L - 1));
    last = static_cast<int>(std::min<long long>(std::max<long long>(s1 + h, 0), L - 1));
}

ErrorValue downsampleVerticalPassRows(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& band,
                                      int bandFirst, int L, const FilterKernel& kernel,
                                      const DownSamplePassParams& params, int firstRow, int numRows)
{
    ErrorValue err = checkKernel(kernel, params);
    if (err.isError()) return err;
    if (numRows == 0) return ErrorValue();
    if (out.cols() != band.cols() || out.rows() != scaledLength(L, params))
        return ErrorValue("output plane %dx%d does not fit the %d:%d vertical pass of %d rows of %d columns",
                          out.cols(), out.rows(), params.x, params.y, L, band.cols());
    if (firstRow < 0 || numRows < 0 || static_cast<long long>(firstRow) + numRows > out.rows())
        return ErrorValue("rows %d+%d outside a plane of %d rows", firstRow, numRows, out.rows());
    int first = 0;
    int last = 0;
    verticalPassInputRows(L, params, firstRow, numRows, first, last);
    if (first < bandFirst || last >= bandFirst + band.rows())
        return ErrorValue("rows %d .. %d are not in the band of rows %d+%d", first, last, bandFirst, band.rows());
    runVertical(out, band, kernel, params, 0, out.cols(), VerticalRows{firstRow, firstRow + numRows, L, bandFirst});
    return ErrorValue();
}

ErrorValue downsampleHorizontalPass(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in,
                                    const FilterKernel& kernel, const DownSamplePassParams& params, int firstRow,
                                    int numRows)
{
    ErrorValue err = checkKernel(kernel, params);
    if (err.isError()) return err;
    if (out.isEmpty() && (in.rows() == 0 || scaledLength(in.cols(), params) == 0)) return ErrorValue();
    if (out.rows() != in.rows() || out.cols() != scaledLength(in.cols(), params))
        return ErrorValue("output plane %dx%d does not fit the %d:%d horizontal pass of a %dx%d plane", out.cols(),
                          out.rows(), params.x, params.y, in.cols(), in.rows());
    if (firstRow < 0 || numRows < 0 || static_cast<long long>(firstRow) + numRows > in.rows())
        return ErrorValue("rows %d+%d outside a plane of %d rows", firstRow, numRows, in.rows());
    const int r1 = firstRow + numRows;
    const bool limit = params.sharpness >= params.sharpnessLimit;
    const bool wide = needsWideAccumulator(kernel);
    if (limit) {
        if (wide)
            horizontalBySize<true, int64_t>(out, in, kernel, params, firstRow, r1);
        else
            horizontalBySize<true, int32_t>(out, in, kernel, params, firstRow, r1);
    } else {
        if (wide)
            horizontalBySize<false, int64_t>(out, in, kernel, params, firstRow, r1);
        else
            horizontalBySize<false, int32_t>(out, in, kernel, params, firstRow, r1);
    }
    return ErrorValue();
}
