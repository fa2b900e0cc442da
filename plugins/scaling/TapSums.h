#pragma once
// Fixed-tap integer filter sums over 16-bit samples, the inner loops of the downsamplers.
//
// weightedRows: out[c] = clamp((sum_t w[t] rows[t][c]) >> shift) for c in [0, count), the sum in
// 32-bit signed integers, ">>" arithmetic, clamp to 0 .. 65535. A vertical filter pass is one call
// per output row with the clamped source rows; a horizontal pass runs the same sum over the phase
// lines of a row (see pairs3to2).
//
// The scalar form is the definition. The SSE4.1, AVX2 and AVX-512 forms compute the same values bit for bit:
// they take the samples as x - 32768 (signed 16 bits) into 16-bit multiply-adds of tap pairs and add
// 32768 times the sum of the taps back, exact in 32 bits whenever simdExact(w, n) holds; callers take
// the scalar form otherwise. Each call names the form it may use (the downsamplers hand on their own,
// bestIsa() unless a test or benchmark lowered it), so no setting is shared between callers.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace TapSums {

// Avx512: AVX-512 F, BW and VNNI (512-bit vectors); only the limiter forms have one, the other sums
// take their AVX2 form under it.
enum class Isa { Scalar = 0, Sse41 = 1, Avx2 = 2, Avx512 = 3 };

// The best form this processor runs, Scalar while SIMD is turned off (foundation/platform/CpuFeatures.h).
Isa bestIsa();
// The form wanted, lowered to the best this processor has.
Isa usableIsa(Isa wanted);

// Taps of 16 bits whose |sum| times 65535 (and 32768 times the sum) stays in 32-bit range.
bool simdExact(const int* w, int n);

constexpr int kMaxTaps = 16;

void weightedRowsScalar(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count);
void weightedRowsSse41(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count);
void weightedRowsAvx2(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count);
// The form isa when simdExact(w, n), else the scalar one. n <= kMaxTaps.
void weightedRows(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa isa);

// One line of a 3:2 horizontal pass with two phases: for j in [0, outCount)
//   j = 2m:     out[j] = clamp((sum_t w0[t] x[clampL(3m + a0 + t)]) >> shift)
//   j = 2m + 1: out[j] = clamp((sum_t w1[t] x[clampL(3m + a1 + t)]) >> shift)
// with clampL(i) = min(max(i, 0), L - 1) (the edge sample repeats). L >= 1; a0, a1 in -8 .. 8.
// The line is split into its three sample phases (x[3i], x[3i + 1], x[3i + 2]) so that the taps of
// consecutive outputs of one phase read consecutive samples; the sums then run through weightedRows.
// With limitFrom < limitTo the outputs limitFrom .. limitTo - 1, whose windows must lie in the line
// and be centred (a = -(n / 2) for their phase), also go through the overshoot limiter (limitedRows,
// fused with their sums).
void pairs3to2(uint16_t* out, int outCount, const uint16_t* x, int L, const int* w0, int a0, const int* w1, int a1,
               int n, int shift, Isa isa, int limitFrom = 0, int limitTo = 0);
// The definition of pairs3to2, tap by tap.
void pairs3to2Scalar(uint16_t* out, int outCount, const uint16_t* x, int L, const int* w0, int a0, const int* w1,
                     int a1, int n, int shift);

// One stretch of a polyphase horizontal pass of ratio X:Y: for j in [j0, j1), with s = (j X) / Y and
// p = j mod Y, out[j - j0] = clamp((sum_t rows[p][t] x[s - h + t]) >> shift). Every window must lie
// in the line with room to spare: s - h >= 0 and s - h + windowLoad(n) <= L. n <= kMaxTaps.
void polyphaseWindowsScalar(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                            int n, int h, int shift);
void polyphaseWindowsSse41(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                           int n, int h, int shift);
void polyphaseWindowsAvx2(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows,
                          int n, int h, int shift);
// A SIMD form up to isa when every row is simdExact, else the scalar one.
void polyphaseWindows(uint16_t* out, const uint16_t* x, int j0, int j1, int X, int Y, const int* const* rows, int n,
                      int h, int shift, Isa isa);
// Samples the SIMD form reads from a window start: n rounded up to a multiple of 8.
inline int windowLoad(int n) { return (n + 7) / 8 * 8; }

// The overshoot limiter of a filtered value r (0 .. 65535) from the statistics of its window: the
// smallest sample mn, the largest mx and the edge strength g (edgeStrength of the sums of the samples
// left and right of the centre). Below mn, a = max(r, 7 mn / 8) is moved towards mn, above mx,
// a = min(r, 9 mx / 8) towards mx, by ((1023 - g) a + g e) / 1023; inside the range r stays.
inline int edgeStrength(int lsum, int rsum) { return std::min(std::abs(lsum - rsum) / 4, 1023); }
inline int limitedSample(int r, int mn, int mx, int g)
{
    int a;
    int e;
    if (r < mn) {
        a = std::max(r, (7 * mn) / 8);
        e = mn;
    } else if (r > mx) {
        a = std::min(r, (9 * mx) / 8);
        e = mx;
    } else {
        return r;
    }
    return ((1023 - g) * a + g * e) / 1023;
}

// The vertical pass with the limiter: out[c] = limitedSample(r, mn, mx, g) with r the weighted sum
// of weightedRows and mn, mx, g the statistics of the column rows[0][c] .. rows[n - 1][c] (centre
// row n / 2). n odd, n < kMaxTaps. The SIMD forms take the same x - 32768 sums (also for
// Lsum - Rsum, whose offsets cancel) and the limiter in 16-bit lanes with the division by 1023 done
// exactly by shifts; limitedRows takes them only when simdExact(w, n).
// out must not overlap the rows.
void limitedRowsScalar(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count);
void limitedRowsAvx2(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count);
void limitedRowsAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count);
void limitedRows(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa isa);
// limitedRows for the windows of a line one sample apart: rows[t] = x + t, the windows x[i] ..
// x[i + n - 1] for i in [0, count), reading x[0] .. x[count + n - 2]. The AVX-512 form of nine taps
// sums the even and the odd outputs from the line's adjacent sample pairs as loaded and takes each
// window's Lsum - Rsum from sums of four neighbours that two windows share.
void limitedLineAvx512(uint16_t* out, const uint16_t* x, const int* w, int n, int shift, int count);
void limitedLine(uint16_t* out, const uint16_t* x, const int* w, int n, int shift, int count, Isa isa);
// limitedRows for outputs that are not read again soon (a frame's output rows): where the AVX-512
// form runs, the stores bypass the cache, which spares the memory traffic of reading the lines in
// before writing them. The outputs are visible to other threads only after storeFence on this thread.
void limitedRowsStreamedAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count);
void limitedRowsStreamed(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count,
                         Isa isa);
// limitedRowsStreamed for two output rows of a vertical pass whose windows start step rows apart:
// out0 from rows[0] .. rows[n - 1] with w0, out1 from rows[step] .. rows[step + n - 1] with w1 (the
// same samples as two calls). The AVX-512 form (n 7 or 9, step 1 or 2, count >= 32, both outputs
// 64-byte aligned, both rows simdExact) loads each input row once for both and takes the extremes
// of the rows both windows hold once. Neither output may overlap the rows.
void limitedRowPairStreamedAvx512(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                                  const int* w1, int n, int shift, int count);
void limitedRowPairStreamed(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                            const int* w1, int n, int shift, int count, Isa isa);
// limitedRowsStreamed for four output rows of a vertical pass whose windows start one row apart and
// share the taps w: out[k] from rows[k] .. rows[k + n - 1] (the same samples as four calls). The
// AVX-512 form (n 7 or 9, count >= 32, every output 64-byte aligned, w simdExact) loads each input
// row once for the four, takes the extremes of the rows all windows hold once and each window's
// Lsum - Rsum from the one before. No output may overlap the rows.
void limitedRowQuadStreamedAvx512(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n, int shift,
                                  int count);
void limitedRowQuadStreamed(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n, int shift,
                            int count, Isa isa);
// Orders this thread's streamed stores before its later stores (a no-op where nothing streams).
void storeFence();

// Where a vertical pass's rows go: streamed past the cache (a frame's rows that the next node reads
// long after), or stored as usual (rows a later stage reads from the cache); with a table (65536
// entries), every output sample s is stored as table[s]. Rows with a table are looked up in the
// cache where they were just stored, so those are stored as usual whatever streamed says.
struct RowStore {
    bool streamed = true;
    const uint16_t* table = nullptr;
};
// limitedRowQuadStreamed, limitedRowPairStreamed, limitedRowsStreamed and weightedRows (the same
// arguments and samples) stored as store asks. After streamed stores, storeFence as above.
void limitedRowQuadTo(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n, int shift, int count,
                      Isa isa, const RowStore& store);
void limitedRowPairTo(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                      const int* w1, int n, int shift, int count, Isa isa, const RowStore& store);
void limitedRowsTo(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa isa,
                   const RowStore& store);
void weightedRowsTo(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count, Isa isa,
                    const RowStore& store);

// The statistics of the windows x[i] .. x[i + n - 1] for i in [0, count): minimum, maximum and edge
// strength (centre x[i + n / 2]). Reads x[0] .. x[count + n - 2] only. n odd, n < kMaxTaps.
void windowStatsScalar(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x, int n, int count);
void windowStatsAvx2(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x, int n, int count);
void windowStats(uint16_t* mn, uint16_t* mx, uint16_t* g, const uint16_t* x, int n, int count, Isa isa);

// out[i] = limitedSample(r[i], mn[i], mx[i], g[i]) for i in [0, count); out may be r. g <= 1023.
void limitSamplesScalar(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                        int count);
void limitSamplesAvx2(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                      int count);
void limitSamplesAvx512(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                        int count);
void limitSamples(uint16_t* out, const uint16_t* r, const uint16_t* mn, const uint16_t* mx, const uint16_t* g,
                  int count, Isa isa);

// The interior of a polyphase horizontal pass of ratio X:Y with the overshoot limiter: for i in
// [0, count), with j = j0 + i, s(j) = floor(j X / Y) and the window x[s(j) - n / 2] ..
// x[s(j) - n / 2 + n - 1], out[i] = limitedSample(r, mn, mx, g) with r the sum of
// polyphaseWindowsScalar (kernel row j mod Y, h = n / 2) and mn, mx, g the window's statistics.
// Every window must lie in the line x[0] .. x[L - 1]. n odd, n < kMaxTaps; rows (an array of Y rows)
// and its rows must outlive the picker. The AVX2 form (X <= 2 Y, Y <= 64, every row simdExact) takes sixteen outputs
// at a time: it gathers each tap of their windows straight from the line with byte shuffles whose
// masks depend only on the phase j mod Y, sums them against per-output tap pairs and takes the
// statistics from the same vectors; masks and tap tables are built once per picker. Near the end
// of the line, where its loads would pass x[L - 1], it leaves the outputs to the scalar form. The
// AVX-512 form (every phase's 32 consecutive windows within 64 samples) takes 32 outputs at a time,
// each tap of their windows picked from two 32-sample loads by one word permutation, and leaves the
// rest to the AVX2 form.
class PositionPicker {
public:
    PositionPicker(int X, int Y, Isa isa, const int* const* rows, int n, int shift);
    void limitedWindows(uint16_t* out, const uint16_t* x, int L, int j0, int count) const;
    // The scalar form, the definition.
    static void limitedWindowsScalar(uint16_t* out, const uint16_t* x, int X, int Y, const int* const* rows, int n,
                                     int shift, int j0, int count);

private:
    static constexpr int kMaxPhases = 64;
    static constexpr int kMaxPairs = kMaxTaps / 2;
    int mX;
    int mY;
    int mN;
    int mShift;
    bool mShuffle;
    const int* const* mRows;
    alignas(16) int8_t mMasks[kMaxPhases][2][16];
    uint8_t mAdvance[kMaxPhases];
    uint8_t mNext[kMaxPhases];
    // For the sixteen outputs from phase r, 32-bit lanes in the order of the multiply-adds (outputs
    // 0 .. 3 | 8 .. 11, then 4 .. 7 | 12 .. 15): the taps p and n - 1 - p (p < n / 2; the centre tap
    // and a zero for p = n / 2) and 32768 times the tap sums.
    // Eight lanes for [r][p][half] at ((r kMaxPairs + p) 2 + half) 8, for [r][half] at (2 r + half) 8.
    std::vector<int32_t> mPairs;
    std::vector<int32_t> mBias;
    // The AVX-512 tables, for the 32 outputs from phase r: the window start of output i relative to
    // that of output 0 at [r][i]; the source advance and the phase of the next 32; in 32-bit lanes in
    // the order of the 512-bit multiply-adds (output 8k + i at lane 4k + i of the low half, 8k + 4 + i
    // of the high half, k the 128-bit lane, i < 4) the tap pairs at ((r (n / 2 + 1) + p) 2 + half) 16
    // and 32768 times the tap sums at (2 r + half) 16.
    bool mWide = false;
    std::vector<int16_t> mWideStarts;
    std::vector<int32_t> mWideAdvance;
    std::vector<int32_t> mWideNext;
    std::vector<int32_t> mWidePairs;
    std::vector<int32_t> mWideBias;
};

}  // namespace TapSums
