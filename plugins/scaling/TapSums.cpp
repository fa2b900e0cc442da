/*
 * Computes 16-bit samples as integer weighted sums of neighbouring samples, optionally adjusted by
 * the minimum, maximum and edge strength of the same window. Most entry points pick a vector form
 * from the requested instruction set, capped by what the CPU offers, and fall back to scalar loops
 * when the weights or tap count do not suit it. Rows are passed as pointer arrays, so the same
 * code filters vertically over lines or horizontally over one line shifted by a sample per tap.
 * The 3:2 path splits a line into three phases to reuse those row functions, while PositionPicker
 * prepares per-phase tables for general ratios once and then runs wide, narrow and scalar stages
 * in turn.
 */
#include "plugins/scaling/TapSums.h"
#include "plugins/scaling/TapSumsInternal.h"

#include "foundation/platform/CpuFeatures.h"
#include "imagelib/LutLookUp.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace TapSums {

namespace {

// Tested from widest to narrowest. The top level needs both AVX-512 features; a CPU with only one
// of them drops to the AVX2 test.
Isa detectIsa()
{
    const Vexa::Platform::CpuFeatures& cpu = Vexa::Platform::cpuFeatures();
    if (cpu.avx512bw && cpu.avx512vnni) return Isa::Avx512;
    if (cpu.avx2) return Isa::Avx2;
    if (cpu.sse41) return Isa::Sse41;
    return Isa::Scalar;
}

// Lines split into phases in chunks of this many outputs of one phase, on the stack.
constexpr int kChunk = 512;
// Phase samples kept on either side of a chunk: offsets -8 .. 8 + kMaxTaps reach 3 (and 9) lines.
constexpr int kGuard = 4;
// A chunk fills at most kChunk + kGuard + (8 + kMaxTaps) / 3 + 1 entries per phase, which is no
// more than kChunk + 8 + kMaxTaps / 3, so two entries stay spare. Changing kGuard or the accepted
// offsets means redoing this sum.
constexpr int kPhaseLen = kChunk + 2 * kGuard + kMaxTaps / 3 + 2;

// Floor division by 3 of small signed values.
inline int floorDiv3(int d) { return d >= 0 ? d / 3 : -((-d + 2) / 3); }

}  // namespace

Isa bestIsa()
{
    // The local static runs the detection once, on the first call, and its initialisation is
    // thread-safe.
    static const Isa best = detectIsa();
    return best;
}

// Relies on the Isa values rising from narrow to wide. A request above the CPU's level is lowered,
// while a lower request is kept, so a caller can force a narrower form.
Isa usableIsa(Isa wanted) { return static_cast<int>(wanted) > static_cast<int>(bestIsa()) ? bestIsa() : wanted; }

// Tells whether the vector forms can add up these weights in 32 bits without overflow, for any
// 16-bit samples. A false result sends the dispatchers to the scalar loops.
bool simdExact(const int* w, int n)
{
    if (n < 1 || n > kMaxTaps) return false;
    long long absSum = 0;
    long long sum = 0;
    for (int t = 0; t < n; ++t) {
        // Each weight must fit a signed 16-bit lane; -32768 is left out too, so the range is
        // symmetric.
        if (w[t] < -32767 || w[t] > 32767) return false;
        absSum += std::llabs(static_cast<long long>(w[t]));
        sum += w[t];
    }
    // The shifted sum of pairs: |w| times 32768 per tap; the bias 32768 times the sum; the true sum
    // |w| times 65535.
    const long long limit = std::numeric_limits<int32_t>::max();
    // The first bound works out to a sum of absolute weights of at most 32768, as 32768 * 65535 =
    // 2147450880 still fits. Weights -1000, 18384, -1000 (absolute sum 20384) pass; -9000, 30000,
    // -9000 (48000) do not, although their plain sum is small.
    return absSum * 65535 <= limit && std::llabs(sum) * 32768 <= limit;
}

// Column c of the output is the sum over t of w[t] * rows[t][c], so rows must hold n pointers with
// at least count readable samples each.
void weightedRowsScalar(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    for (int c = 0; c < count; ++c) {
        int32_t acc = 0;
        for (int t = 0; t < n; ++t) acc += w[t] * static_cast<int32_t>(rows[t][c]);
        out[c] = clampShift(acc, shift);
    }
}

namespace {

// Sends s[3i + r] to phase r for count triples. One SSSE3 form serves all vector levels, as CPUs
// with SSE4.1 or more have it too.
void deinterleave3(const uint16_t* s, uint16_t* p0, uint16_t* p1, uint16_t* p2, int count, Isa isa)
{
    if (usableIsa(isa) != Isa::Scalar) {
        detail::deinterleave3Ssse3(s, p0, p1, p2, count);
        return;
    }
    deinterleave3Scalar(s, p0, p1, p2, count);
}

// The inverse step for two streams: count pairs, e going to the even and d to the odd positions of
// o.
void interleave2(const uint16_t* e, const uint16_t* d, uint16_t* o, int count, Isa isa)
{
    if (usableIsa(isa) != Isa::Scalar) {
        detail::interleave2Sse2(e, d, o, count);
        return;
    }
    interleave2Scalar(e, d, o, count);
}

}  // namespace

// The weights are tested before any vector form is chosen, since those forms depend on the
// simdExact bounds. The AVX-512 level shares the AVX2 form here.
void weightedRows(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa wanted)
{
    const Isa isa = usableIsa(wanted);
    if (isa == Isa::Scalar || !simdExact(w, n)) {
        weightedRowsScalar(out, rows, w, n, shift, count);
    } else if (isa >= Isa::Avx2) {
        weightedRowsAvx2(out, rows, w, n, shift, count);
    } else {
        weightedRowsSse41(out, rows, w, n, shift, count);
    }
}

// Every two outputs advance the source by three samples: output 2m starts at 3m + a0 with w0,
// output 2m + 1 at 3m + a1 with w1. For j = 5, a1 = 0 and n = 5 the taps want x[6] .. x[10]; with
// L = 9 the last two read x[8] instead.
void pairs3to2Scalar(uint16_t* out, int outCount, const uint16_t* x, int L, const int* w0, int a0, const int* w1,
                     int a1, int n, int shift)
{
    for (int j = 0; j < outCount; ++j) {
        const int m = j / 2;
        const int* w = (j & 1) ? w1 : w0;
        const int first = 3 * m + ((j & 1) ? a1 : a0);
        int32_t acc = 0;
        for (int t = 0; t < n; ++t) {
            const int i = std::min(std::max(first + t, 0), L - 1);
            acc += w[t] * static_cast<int32_t>(x[i]);
        }
        out[j] = clampShift(acc, shift);
    }
}

// Produces the same kind of output as the scalar form, but first splits the line into three
// phases. Outputs of equal parity then read consecutive entries of one phase per tap, which turns
// the job into the row functions. Outputs limitFrom .. limitTo - 1 are limited as well.
void pairs3to2(uint16_t* out, int outCount, const uint16_t* x, int L, const int* w0, int a0, const int* w1, int a1,
               int n, int shift, Isa isa, int limitFrom, int limitTo)
{
    limitFrom = std::max(limitFrom, 0);
    limitTo = std::min(limitTo, outCount);
    // Offsets beyond 8 either way would leave the guard entries of the phase arrays, and the
    // vector limiters need n below kMaxTaps, so such calls take the scalar route.
    if (usableIsa(isa) == Isa::Scalar || !simdExact(w0, n) || !simdExact(w1, n) || n > kMaxTaps ||
        (limitFrom < limitTo && n >= kMaxTaps) || a0 < -8 || a0 > 8 || a1 < -8 || a1 > 8) {
        pairs3to2Scalar(out, outCount, x, L, w0, a0, w1, a1, n, shift);
        // This reads x without clamping, so the limited range must contain only outputs whose
        // whole window lies inside the line.
        for (int j = limitFrom; j < limitTo; ++j) {
            uint16_t mn, mx, g;
            windowStatsScalar(&mn, &mx, &g, x + (3 * (j / 2) + ((j & 1) ? a1 : a0)), n, 1);
            out[j] = static_cast<uint16_t>(limitedSample(out[j], mn, mx, g));
        }
        return;
    }
    // Pairs whose even (odd) output is limited.
    const int evenFrom = (limitFrom + 1) / 2;
    // Outputs 3 .. 7 (limitFrom 3, limitTo 8) give even pairs 2 .. 3, that is outputs 4 and 6, and
    // odd pairs 1 .. 3, that is outputs 3, 5 and 7.
    const int evenTo = (limitTo + 1) / 2;
    const int oddFrom = limitFrom / 2;
    const int oddTo = limitTo / 2;
    const int pairsTotal = (outCount + 1) / 2;
    // Phase r holds x[3i + r], i from m0 - kGuard on (clamped to the line).
    uint16_t phase[3][kPhaseLen];
    // Both parities are computed for all pairs of a chunk, even when the last pair has only its
    // even output; the surplus sample stays in this buffer and does not reach out.
    uint16_t even[kChunk];
    uint16_t odd[kChunk];
    for (int m0 = 0; m0 < pairsTotal; m0 += kChunk) {
        const int pairs = std::min(kChunk, pairsTotal - m0);
        const int first = m0 - kGuard;
        // Enough entries for the guard before the chunk and for the furthest tap after its last
        // pair, at offset 8 with kMaxTaps taps.
        const int span = pairs + kGuard + (8 + kMaxTaps) / 3 + 1;
        // Triples that lie wholly inside the line are copied straight, the others clamped.
        const int kBegin = std::min(std::max(-first, 0), span);
        // Triple i is whole when i < L / 3. With m0 = 0 and L = 100, first is -4, so entries 4 ..
        // 36 are copied and entry 37 (triple 33) is clamped to x[99] throughout. The outer max
        // keeps the copied count from going negative when a chunk starts past the line's last
        // triple.
        const int kEnd = std::max(std::min(L / 3 - first, span), kBegin);
        const auto clamped = [&](int k) {
            for (int r = 0; r < 3; ++r) phase[r][k] = x[std::min(std::max(3 * (first + k) + r, 0), L - 1)];
        };
        for (int k = 0; k < kBegin; ++k) clamped(k);
        deinterleave3(x + 3 * (first + kBegin), phase[0] + kBegin, phase[1] + kBegin, phase[2] + kBegin,
                      kEnd - kBegin, isa);
        for (int k = kEnd; k < span; ++k) clamped(k);
        const uint16_t* rows[kMaxTaps];
        // Tap t of an output of pair m reads x[3m + a + t] = phase[r][m + q - first] with
        // a + t = 3q + r.
        const auto setRows = [&](int a) {
            for (int t = 0; t < n; ++t) {
                const int d = a + t;
                // Floor division keeps the phase index in 0 .. 2 for negative offsets: d = -2
                // gives q = -1 and phase 1, and x[3(m - 1) + 1] is x[3m - 2]. Truncating division
                // would give a negative phase.
                const int q = floorDiv3(d);
                rows[t] = phase[d - 3 * q] + (m0 + q - first);
            }
        };
        // Pairs m0 .. m0 + pairs - 1: plain sums before from and from to, limited ones between.
        const auto sums = [&](uint16_t* dst, const int* w, int from, int to) {
            const int end = m0 + pairs;
            // Clamping keeps m0 <= a <= b <= end, so the three counts are never negative and add
            // up to pairs. For m0 = 512, pairs = 512 and a range 2 .. 600 this gives 0 plain, 88
            // limited and 424 plain sums.
            const int a = std::min(std::max(from, m0), end);
            const int b = std::min(std::max(to, a), end);
            weightedRows(dst, rows, w, n, shift, a - m0, isa);
            const uint16_t* shifted[kMaxTaps];
            for (int t = 0; t < n; ++t) shifted[t] = rows[t] + (a - m0);
            limitedRows(dst + (a - m0), shifted, w, n, shift, b - a, isa);
            for (int t = 0; t < n; ++t) shifted[t] = rows[t] + (b - m0);
            weightedRows(dst + (b - m0), shifted, w, n, shift, end - b, isa);
        };
        // Both parities share the rows array, so each setRows must be followed by its own sums
        // before the next one overwrites it.
        setRows(a0);
        sums(even, w0, evenFrom, evenTo);
        setRows(a1);
        sums(odd, w1, oddFrom, oddTo);
        uint16_t* o = out + 2 * m0;
        const int outHere = std::min(2 * pairs, outCount - 2 * m0);
        interleave2(even, odd, o, outHere / 2, isa);
        // An odd output count ends on an even output without a partner. With 7 outputs, 3 pairs
        // are interleaved and o[6] takes even[3].
        if (outHere & 1) o[outHere - 1] = even[outHere / 2];
    }
}

// Output j uses row j mod Y, and its window starts h samples before floor(j * X / Y). Indices are
// not clamped, so all windows of j0 .. j1 - 1 must lie inside the readable samples; out starts at
// output j0.
void polyphaseWindowsScalar(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                            int n, int h, int shift)
{
    for (int j = j0; j < j1; ++j) {
        const long long s = static_cast<long long>(j) * X / Y;
        const int* w = rows[j % Y];
        const uint16_t* win = x + (s - h);
        int32_t acc = 0;
        for (int t = 0; t < n; ++t) acc += w[t] * static_cast<int32_t>(win[t]);
        out[j - j0] = clampShift(acc, shift);
    }
}

void polyphaseWindows(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows, int n,
                      int h, int shift, Isa isa)
{
    const Isa form = usableIsa(isa);
    bool exact = form != Isa::Scalar;
    // One vector form handles all phases of the range, so a single row that fails simdExact sends
    // the whole call to the scalar loop.
    for (int p = 0; p < Y && exact; ++p) exact = simdExact(rows[p], n);
    if (exact && form >= Isa::Avx2)
        polyphaseWindowsAvx2(out, x, j0, j1, X, Y, rows, n, h, shift);
    else if (exact)
        polyphaseWindowsSse41(out, x, j0, j1, X, Y, rows, n, h, shift);
    else
        polyphaseWindowsScalar(out, x, j0, j1, X, Y, rows, n, h, shift);
}

namespace {

// Minimum, maximum and edge strength of the column c of rows[0] .. rows[n - 1].
inline void columnStats(const uint16_t* const* rows, int n, int c, int& mn, int& mx, int& g)
{
    const int h = n / 2;
    mn = 65535;
    mx = 0;
    int lsum = 0;
    int rsum = 0;
    for (int t = 0; t < n; ++t) {
        const int v = rows[t][c];
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        // The middle tap counts for neither side. Five taps compare rows 0 and 1 with rows 3 and
        // 4; the sides have equal size only for odd n.
        if (t < h) lsum += v;
        if (t > h) rsum += v;
    }
    g = edgeStrength(lsum, rsum);
}

}  // namespace

// The sum is shifted and clamped to a sample first, and only then limited against the statistics
// of the very samples it was built from.
void limitedRowsScalar(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count)
{
    for (int c = 0; c < count; ++c) {
        int32_t acc = 0;
        for (int t = 0; t < n; ++t) acc += w[t] * static_cast<int32_t>(rows[t][c]);
        int mn, mx, g;
        columnStats(rows, n, c, mn, mx, g);
        out[c] = static_cast<uint16_t>(limitedSample(clampShift(acc, shift), mn, mx, g));
    }
}

void windowStatsScalar(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x, int n, int count)
{
    const uint16_t* rows[kMaxTaps];
    // Treats the line as n rows, each shifted by one sample, so column i is the window x[i] .. x[i
    // + n - 1]. This reads count + n - 1 samples and needs n <= kMaxTaps.
    for (int t = 0; t < n; ++t) rows[t] = x + t;
    for (int i = 0; i < count; ++i) {
        int a, b, e;
        columnStats(rows, n, i, a, b, e);
        mn[i] = static_cast<uint16_t>(a);
        mx[i] = static_cast<uint16_t>(b);
        g[i] = static_cast<uint16_t>(e);
    }
}

void limitSamplesScalar(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                        int count)
{
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(limitedSample(r[i], mn[i], mx[i], g[i]));
}

// Stricter than weightedRows: n must stay below kMaxTaps, and there is no SSE4.1 form, so that
// level runs the scalar loop.
void limitedRows(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa isa)
{
    const Isa form = usableIsa(isa);
    if (form == Isa::Avx512 && simdExact(w, n) && n < kMaxTaps)
        limitedRowsAvx512(out, rows, w, n, shift, count);
    else if (form == Isa::Avx2 && simdExact(w, n) && n < kMaxTaps)
        limitedRowsAvx2(out, rows, w, n, shift, count);
    else
        limitedRowsScalar(out, rows, w, n, shift, count);
}

// Horizontal counterpart of limitedRows: output c uses x[c] .. x[c + n - 1], unclamped, so the
// caller shifts x to the first window and keeps count + n - 1 samples readable.
void limitedLine(uint16_t* out, const uint16_t* x, const int* w, int n, int shift, int count, Isa isa) {
    if (usableIsa(isa) == Isa::Avx512 && simdExact(w, n) && n < kMaxTaps) {
        limitedLineAvx512(out, x, w, n, shift, count);
        return;
    }
    const uint16_t* rows[kMaxTaps];
    for (int t = 0; t < n; ++t) rows[t] = x + t;
    limitedRows(out, rows, w, n, shift, count, isa);
}

void limitedRowsStreamed(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count,
                         Isa isa) {
    limitedRowsTo(out, rows, w, n, shift, count, isa, RowStore{});
}

void limitedRowPairStreamed(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                            const int* w1, int n, int shift, int count, Isa isa) {
    limitedRowPairTo(out0, out1, rows, step, w0, w1, n, shift, count, isa, RowStore{});
}

void limitedRowQuadStreamed(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n, int shift,
                            int count, Isa isa) {
    limitedRowQuadTo(out, rows, w, n, shift, count, isa, RowStore{});
}

namespace detail {

// Replaces samples in place by their table entries; a null table leaves the row as it is. The
// table needs an entry for each value that can occur. With the eight-wide form, 19 samples go as
// two groups of eight and three single ones.
void lookUpRow(uint16_t* p, int count, const uint16_t* table) {
    if (table == nullptr) return;
    int c = 0;
#ifdef ORVIK_LUT_LOOKUP_EIGHT
    for (; c + 8 <= count; c += 8) Orvik::lookUpEight(p + c, p + c, table);
#endif
    for (; c < count; ++c) p[c] = table[p[c]];
}

}  // namespace detail

// Only the AVX-512 forms stream; the narrower ones store as usual and then look the row up.
void limitedRowsTo(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa isa,
                   const RowStore& store) {
    if (usableIsa(isa) == Isa::Avx512 && simdExact(w, n) && n < kMaxTaps) {
        detail::limitedRowsToAvx512(out, rows, w, n, shift, count, store);
        return;
    }
    limitedRows(out, rows, w, n, shift, count, isa);
    // The table comes last because the limiter compares the sum with source samples, which are
    // still unmapped values.
    detail::lookUpRow(out, count, store.table);
}

// The second output's window starts step rows after the first's, so rows must hold step + n
// pointers.
void limitedRowPairTo(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                      const int* w1, int n, int shift, int count, Isa isa, const RowStore& store) {
    if (usableIsa(isa) == Isa::Avx512 && simdExact(w0, n) && simdExact(w1, n) && n < kMaxTaps) {
        detail::limitedRowPairToAvx512(out0, out1, rows, step, w0, w1, n, shift, count, store);
        return;
    }
    // The first row is finished, lookup included, before the second reads its sources, so out0
    // must not be one of the rows used for out1.
    limitedRowsTo(out0, rows, w0, n, shift, count, isa, store);
    limitedRowsTo(out1, rows + step, w1, n, shift, count, isa, store);
}

void limitedRowQuadTo(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n, int shift, int count,
                      Isa isa, const RowStore& store) {
    if (usableIsa(isa) == Isa::Avx512 && simdExact(w, n) && n < kMaxTaps) {
        detail::limitedRowQuadToAvx512(out, rows, w, n, shift, count, store);
        return;
    }
    // Output k uses the window starting at row k with the same weights, so rows must hold n + 3
    // pointers.
    for (int k = 0; k < 4; ++k) limitedRowsTo(out[k], rows + k, w, n, shift, count, isa, store);
}

void weightedRowsTo(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa isa,
                    const RowStore& store) {
    weightedRows(out, rows, w, n, shift, count, isa);
    detail::lookUpRow(out, count, store.table);
}

// No weights are involved, so only the instruction level and the tap count decide.
void windowStats(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x, int n, int count, Isa isa)
{
    if (usableIsa(isa) >= Isa::Avx2 && n < kMaxTaps)
        windowStatsAvx2(mn, mx, g, x, n, count);
    else
        windowStatsScalar(mn, mx, g, x, n, count);
}

void limitSamples(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                  int count, Isa isa)
{
    const Isa form = usableIsa(isa);
    if (form == Isa::Avx512)
        limitSamplesAvx512(out, r, mn, mx, g, count);
    else if (form == Isa::Avx2)
        limitSamplesAvx2(out, r, mn, mx, g, count);
    else
        limitSamplesScalar(out, r, mn, mx, g, count);
}

// Builds the tables that let limitedWindows pick samples and weights for whole blocks of outputs.
// The rows pointer is kept for the scalar stage, so the array and its weights must outlive this
// object.
PositionPicker::PositionPicker(int X, int Y, Isa isa, const int* const* rows, int n, int shift)
    : mX(X),
      mY(Y),
      mN(n),
      mShift(shift),
      mShuffle(usableIsa(isa) >= Isa::Avx2 && X >= 1 && Y >= 1 && X <= 2 * Y && Y <= kMaxPhases && n >= 1 &&
               n < kMaxTaps && (n & 1) != 0),
      mRows(rows) {
    for (int r = 0; r < Y && mShuffle; ++r) mShuffle = simdExact(rows[r], n);
    // The wide tables further down are built from the same tap pairs, so the conditions for the
    // narrow form apply to them too.
    if (!mShuffle) return;
    mPairs.assign(static_cast<size_t>(Y) * kMaxPairs * 16, 0);
    mBias.assign(static_cast<size_t>(Y) * 16, 0);
    const int pairs = (n + 1) / 2;
    int32_t phasePairs[kMaxPhases][kMaxPairs];
    int32_t phaseBias[kMaxPhases];
    // Pair p < n / 2 takes taps p and n - 1 - p, pair n / 2 the centre tap and a zero.
    for (int r = 0; r < Y; ++r) {
        for (int p = 0; p < n / 2; ++p) {
            // Five taps give the pairs (0, 4), (1, 3) and the centre tap 2 with a zero, which is
            // why n has to be odd.
            const int mirrored[2] = {rows[r][p], rows[r][n - 1 - p]};
            phasePairs[r][p] = tapPair(mirrored, 2, 0);
        }
        phasePairs[r][n / 2] = tapPair(rows[r] + n / 2, 1, 0);
        phaseBias[r] = offsetBias(rows[r], n);
    }
    for (int r = 0; r < Y; ++r) {
        // Y outputs advance the source by exactly X samples, so positions relative to this base
        // depend only on the phase r. That is why one table row per phase covers a line of any
        // length.
        const long long base = static_cast<long long>(r) * X / Y;
        for (int i = 0; i < 8; ++i) {
            // Eight outputs span at most 2 * 7 + 1 source positions: the low or the high vector.
            const int o = static_cast<int>(static_cast<long long>(r + i) * X / Y - base);
            // Each 16-bit sample takes two mask bytes, and -1 makes a byte shuffle write zero.
            // Offset 9 gives -1, -1 in the low mask and 2, 3 in the high one, so exactly one of
            // the two vectors supplies the sample.
            for (int b = 0; b < 2; ++b) {
                mMasks[r][0][2 * i + b] = static_cast<int8_t>(o < 8 ? 2 * o + b : -1);
                mMasks[r][1][2 * i + b] = static_cast<int8_t>(o < 8 ? -1 : 2 * (o - 8) + b);
            }
        }
        // For 3:2 and r = 1 the base is 1 and output 9 sits at 13, so the source advances by 12
        // and the next phase is again 1.
        mAdvance[r] = static_cast<uint8_t>(static_cast<long long>(r + 8) * X / Y - base);
        mNext[r] = static_cast<uint8_t>((r + 8) % Y);
        for (int half = 0; half < 2; ++half) {
            for (int lane = 0; lane < 8; ++lane) {
                // Half 0 holds outputs 0 .. 3 and 8 .. 11, half 1 holds 4 .. 7 and 12 .. 15: the
                // order in which 256-bit unpack instructions, working within 128-bit lanes, split
                // 16 outputs.
                const int i = (lane < 4 ? lane : lane + 4) + 4 * half;
                const int phase = (r + i) % Y;
                for (int p = 0; p < pairs; ++p)
                    mPairs[static_cast<size_t>(((r * kMaxPairs + p) * 2 + half) * 8 + lane)] = phasePairs[phase][p];
                mBias[static_cast<size_t>((2 * r + half) * 8 + lane)] = phaseBias[phase];
            }
        }
    }
    // The AVX-512 form reads the windows of 32 outputs from the 64 samples after the first one's start.
    constexpr int kWideBlock = 32;
    mWide = usableIsa(isa) == Isa::Avx512;
    for (int r = 0; r < Y && mWide; ++r) {
        const long long base = static_cast<long long>(r) * X / Y;
        // At 3:2 with 5 taps, output 31 of phase 0 starts at 46 and its window ends after 51
        // samples, which fits. At 2:1 it starts at 62, so 5 taps would need 67 samples and the
        // wide form stays off.
        mWide = static_cast<long long>(r + kWideBlock - 1) * X / Y - base + n <= 64;
    }
    if (!mWide) return;
    mWideStarts.assign(static_cast<size_t>(Y) * kWideBlock, 0);
    mWideAdvance.assign(static_cast<size_t>(Y), 0);
    mWideNext.assign(static_cast<size_t>(Y), 0);
    mWidePairs.assign(static_cast<size_t>(Y) * pairs * 2 * 16, 0);
    mWideBias.assign(static_cast<size_t>(Y) * 2 * 16, 0);
    for (int r = 0; r < Y; ++r) {
        const long long base = static_cast<long long>(r) * X / Y;
        for (int i = 0; i < kWideBlock; ++i)
            mWideStarts[static_cast<size_t>(r * kWideBlock + i)] =
                static_cast<int16_t>(static_cast<long long>(r + i) * X / Y - base);
        mWideAdvance[static_cast<size_t>(r)] =
            static_cast<int32_t>(static_cast<long long>(r + kWideBlock) * X / Y - base);
        mWideNext[static_cast<size_t>(r)] = (r + kWideBlock) % Y;
        for (int half = 0; half < 2; ++half) {
            for (int lane = 0; lane < 16; ++lane) {
                // The same lane order for 512-bit vectors: in half 1, lane 5 belongs to output 8 +
                // 4 + 1 = 13.
                const int i = (lane / 4) * 8 + 4 * half + lane % 4;
                const int phase = (r + i) % Y;
                // Phases are packed with a stride of pairs here, while mPairs uses the fixed
                // stride kMaxPairs.
                for (int p = 0; p < pairs; ++p)
                    mWidePairs[static_cast<size_t>(((r * pairs + p) * 2 + half) * 16 + lane)] = phasePairs[phase][p];
                mWideBias[static_cast<size_t>((2 * r + half) * 16 + lane)] = phaseBias[phase];
            }
        }
    }
}

void PositionPicker::limitedWindowsScalar(uint16_t* out, const uint16_t* x, int X, int Y, const int* const* rows,
                                          int n, int shift, int j0, int count)
{
    const int h = n / 2;
    // All sums are written first and then limited in place, so out must not overlap x: the second
    // loop reads the source windows again.
    polyphaseWindowsScalar(out, x, j0, j0 + count, X, Y, rows, n, h, shift);
    for (int i = 0; i < count; ++i) {
        const long long s = static_cast<long long>(j0 + i) * X / Y;
        uint16_t mn, mx, g;
        windowStatsScalar(&mn, &mx, &g, x + (s - h), n, 1);
        out[i] = static_cast<uint16_t>(limitedSample(out[i], mn, mx, g));
    }
}

// Runs up to three stages, widest first. Each vector stage returns how many outputs it produced
// and the next one continues there, so the scalar loop finishes whatever is left.
void PositionPicker::limitedWindows(uint16_t* out, const uint16_t* x, int L, int j0, int count) const
{
    int i = 0;
    if (mWide) {
        const detail::WideTables tab{mWideStarts.data(), mWideAdvance.data(), mWideNext.data(), mWidePairs.data(),
                                     mWideBias.data()};
        const int r = j0 % mY;
        // Start of the first window: the source position of output j0 minus half the taps.
        const long long b = static_cast<long long>(j0) * mX / mY - mN / 2;
        i = detail::limitedPermutedAvx512(out, x, L, tab, mN, mShift, r, b, count);
    }
    if (mShuffle && i < count) {
        const detail::ShuffleTables tab{mMasks, mAdvance, mNext, mPairs.data(), mBias.data(), kMaxPairs};
        // Phase and window start follow from the absolute output index, so they are derived anew
        // after the wide stage. At 3:2 with 5 taps, j0 = 4 and 32 outputs done, j is 36, r is 0
        // and b is 54 - 2 = 52.
        const int j = j0 + i;
        const int r = j % mY;
        const long long b = static_cast<long long>(j) * mX / mY - mN / 2;
        i += detail::limitedShuffledAvx2(out + i, x, L, tab, mN, mShift, r, b, count - i);
    }
    if (i < count) limitedWindowsScalar(out + i, x, mX, mY, mRows, mN, mShift, j0 + i, count - i);
}

}  // namespace TapSums
