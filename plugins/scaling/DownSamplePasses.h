#pragma once
// The separable passes of the fixed-ratio downsamplers over 16-bit planes.
//
// Output sample j along the pass uses kernel row j mod Y and is centred on source sample
// s = floor(j X / Y). Its value is (sum of w[t] x[s - h + t]) >> 12 (arithmetic shift), clamped to
// 0 .. 65535, with h = filterSize / 2. Near the ends of a line the indices are clamped to the line
// (the edge sample repeats) and the overshoot limiter is never applied; inside, the limiter acts when
// sharpness >= sharpnessLimit. The vertical pass treats an output row as interior when
// h <= s < L - h, the horizontal pass an output column when h <= s < L - h - 1.

#include <cstdint>

#include "foundation/ErrorValue.h"
#include "imagelib/Matrix.h"
#include "plugins/scaling/FilterKernel.h"
#include "plugins/scaling/TapSums.h"

// The parameters a downsampler hands its passes: the ratio X:Y, the sharpness with the limit from
// which the overshoot limiter acts, the taps per kernel row (7 or 9) and the centring iteration limit
// (not used by the passes), and the widest SIMD form the sums and the limiter may use (every form
// gives the same samples).
struct DownSamplePassParams {
    int x = 1;
    int y = 1;
    int sharpness = 100;
    int sharpnessLimit = 200;
    int filterSize = 7;
    int maxIterations = 100;
    TapSums::Isa isa = TapSums::bestIsa();
    // A picker of the kernel set's rows (filter size taps, shift 12, form isa) that the horizontal
    // limiter uses instead of building its own; the kernel set must not change while it is in use.
    const TapSums::PositionPicker* picker = nullptr;
    // The vertical pass streams its rows past the cache (a frame's rows, which the next node reads
    // long after); false: stored as usual, for rows a later stage reads from the cache.
    bool streamOut = true;
    // The vertical pass stores every output sample s as table[s] (65536 entries); null: as it is.
    const uint16_t* table = nullptr;
};

// The overshoot limiter on a filtered value r (0 .. 65535) of a window of numTaps (7 or 9) samples:
// below the window's minimum mn, a = max(r, 7 mn / 8); above its maximum mx, a = min(r, 9 mx / 8);
// the result moves a towards mn or mx by the edge strength g = min(|Lsum - Rsum| / 4, 1023), Lsum
// and Rsum the sums of the samples left and right of the centre: ((1023 - g) a + g e) / 1023.
int limitOvershoot(int r, const uint16_t* window, int numTaps);

// The vertical pass for the columns firstCol .. firstCol + numCols - 1 of every output row. out must
// have in's columns and (in.rows * Y) / X rows. Errors (nothing written): a filter size other than
// 7 or 9, a kernel set that is not the filter size's Y-phase set of X:Y (taps, phases and steps),
// sizes or a column range that do not fit.
ErrorValue downsampleVerticalPass(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in,
                                  const FilterKernel& kernel, const DownSamplePassParams& params, int firstCol,
                                  int numCols);
// The horizontal pass for the rows firstRow .. firstRow + numRows - 1. out must have in's rows and
// (in.cols * Y) / X columns. Errors as for the vertical pass.
ErrorValue downsampleHorizontalPass(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& in,
                                    const FilterKernel& kernel, const DownSamplePassParams& params, int firstRow,
                                    int numRows);

// The input rows first .. last (clamped to the plane of L rows) that the vertical pass reads for the
// output rows firstRow .. firstRow + numRows - 1.
void verticalPassInputRows(int L, const DownSamplePassParams& params, int firstRow, int numRows, int& first,
                           int& last);
// The vertical pass for the output rows firstRow .. firstRow + numRows - 1, all columns, of a plane of
// L input rows, read from band, which holds the input rows from bandFirst on and must hold every row
// that verticalPassInputRows names. The same samples as downsampleVerticalPass for those rows.
ErrorValue downsampleVerticalPassRows(Orvik::matrix<uint16_t>& out, const Orvik::matrix<uint16_t>& band,
                                      int bandFirst, int L, const FilterKernel& kernel,
                                      const DownSamplePassParams& params, int firstRow, int numRows);
