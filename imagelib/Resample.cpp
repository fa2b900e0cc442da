/*
 * Maps each destination pixel back to a source position, measured from the two image centres, and
 * blends the four samples there in integer arithmetic. prepare() does the horizontal half once and
 * fills per-column tables; run() works out the vertical half per row and picks a traced, SSE2 or
 * scalar walk over those tables. The scalar and SSE2 walks share walkRows(), so they differ just
 * in how the columns from firstX to lastX - 1 are filled. run() reads the plan without changing
 * it, so prepare() must be finished before it starts and must not run again meanwhile. The
 * Resample() functions do both steps for a whole plane.
 */
#include "imagelib/Resample.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/Logger.h"
#include "foundation/StopWatch.h"
#include "foundation/platform/CpuFeatures.h"
#include "imagelib/Matrix.h"

namespace Orvik {

namespace {

Vexa::DummyLogReplacement sLog;

// Strides are in bytes, so the step is made on a char pointer; adding bps to a uint16_t pointer
// would go twice as far. With bps = 2048, row 3 starts 6144 bytes after base.
inline const uint16_t* rowAt(const uint16_t* base, long bps, long y) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(base) + bps * y);
}
inline uint16_t* rowAt(uint16_t* base, long bps, long y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(base) + bps * y);
}

// One bilinear sample from the 2x2 neighbourhood at (sx1, sx1 + 1) of row1 and row2; all weights are
// 16-bit fractions (65535 = 1), each weight product is taken down to 16 bits before it scales a sample.
inline uint16_t bilinear(const uint16_t* row1, const uint16_t* row2, long sx1, uint32_t wx2, uint32_t wy1,
                         uint32_t wy2) {
    const long sx2 = sx1 + 1;
    const uint32_t wx1 = 65535u - wx2;
    // The arithmetic has to stay unsigned: 65535 * 65535 fits 32 bits but not a signed int.
    // Weights add up to 65535 and each shift truncates, so results lean slightly low: exactly on a
    // sample of 65535, the weight becomes (65535 * 65535) >> 16 = 65534 and the output (65534 *
    // 65535) >> 16 = 65533. The SSE2 path has to reproduce this rounding.
    const uint32_t v = (((wx2 * wy1) >> 16) * row1[sx2] + ((wx1 * wy2) >> 16) * row2[sx1] +
                        ((wx2 * wy2) >> 16) * row2[sx2] + ((wx1 * wy1) >> 16) * row1[sx1]) >>
                       16;
    return static_cast<uint16_t>(v);
}

// The last column falling on the source: both horizontal weights land on sx1, since sx1 + 1 may lie
// past the source's last column.
inline uint16_t bilinearLastColumn(const uint16_t* row1, const uint16_t* row2, long sx1, uint32_t wx2, uint32_t wy1,
                                   uint32_t wy2) {
    const uint32_t wx1 = 65535u - wx2;
    // Gives what bilinear() would give if the sample at sx1 + 1 equalled the one at sx1. The
    // products are shifted one by one before they are added, as there; adding first and shifting
    // once could make a weight one higher.
    const uint32_t v = ((((wx1 * wy2) >> 16) + ((wx2 * wy2) >> 16)) * row2[sx1] +
                        (((wx1 * wy1) >> 16) + ((wx2 * wy1) >> 16)) * row1[sx1]) >>
                       16;
    return static_cast<uint16_t>(v);
}

// The two source rows around destination row y and their 16-bit vertical weights.
struct SourceRows {
    const uint16_t* row1;
    const uint16_t* row2;
    uint32_t wy1;
    uint32_t wy2;
};

// False when the row's source position lies outside the source (NaN included): the row is all 0.
inline bool sourceRowsAt(long y, double sCenterY, double dCenterY, double scaleY, long sMaxY, const uint16_t* src,
                         long srcBps, SourceRows& rows) {
    const double sPosY = sCenterY - (dCenterY - y) / scaleY;
    // The accepted range runs up to, but not including, one row past sMaxY, whereas prepare() ends
    // the columns at sMaxX. With 4 source rows, 3.25 is inside and 4.0 is not. The test has to
    // come before the cast below, because converting NaN or an out-of-range double to an integer
    // is undefined.
    if (!(sPosY >= 0.0) || sPosY >= static_cast<double>(sMaxY) + 1.0) return false;
    const long sy1 = static_cast<long>(sPosY);
    // Position 2.25 gives sy1 = 2, wy2 = 16383 (0.25 * 65535, truncated) and wy1 = 49152.
    rows.wy2 = static_cast<uint32_t>((sPosY - sy1) * 65535.0);
    rows.wy1 = 65535u - rows.wy2;
    // On the last source row both pointers name the same row, so the blend repeats it instead of
    // reading past the plane.
    const long sy2 = sy1 == sMaxY ? sy1 : sy1 + 1;
    rows.row1 = rowAt(src, srcBps, sy1);
    rows.row2 = rowAt(src, srcBps, sy2);
    return true;
}

// What the row walk of a prepared plan reads.
struct RowWalk {
    double sCenterY, dCenterY, scaleY;
    long sMaxY, firstX, lastX, dstCols;
    const int32_t* col;
    const uint32_t* wxTab;
};

// Writes rows rowBegin..rowEnd - 1: a row off the source is all 0; on a row that falls on it, the
// columns before firstX and after lastX are 0, interior(d, rows) fills firstX .. lastX - 1 and the
// last column is sampled on its own.
template <typename Interior>
inline void walkRows(const RowWalk& w, uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin,
                     long rowEnd, Interior interior) {
    const long firstX = w.firstX, lastX = w.lastX, dstCols = w.dstCols;
    // y counts from the top of the whole destination, so dst and src must point at row 0 of their
    // planes even when a thread is given rows 100 to 199.
    for (long y = rowBegin; y < rowEnd; ++y) {
        uint16_t* d = rowAt(dst, dstBps, y);
        SourceRows rows;
        if (!sourceRowsAt(y, w.sCenterY, w.dCenterY, w.scaleY, w.sMaxY, src, srcBps, rows)) {
            std::memset(d, 0, sizeof(uint16_t) * dstCols);
            continue;
        }
        for (long x = 0; x < firstX; ++x) d[x] = 0;
        interior(d, rows);
        // After CodeNoOverlap, firstX is dstCols and lastX is dstCols - 1: the loop above has then
        // cleared the whole row, and this test keeps the tables from being read.
        if (lastX >= firstX && lastX >= 0)
            d[lastX] = bilinearLastColumn(rows.row1, rows.row2, w.col[lastX], w.wxTab[lastX], rows.wy1, rows.wy2);
        for (long x = lastX + 1; x < dstCols; ++x) d[x] = 0;
    }
}

#if defined(__SSE2__)
// Low 16 bits of each 32-bit lane of lo (lanes 0..3) and hi (lanes 4..7) as eight 16-bit values.
inline __m128i lowHalves(__m128i lo, __m128i hi) {
    // 0xD8 puts elements in the order 0, 2, 1, 3. Applied to words and then to 32-bit lanes, it
    // collects the four low halves in the lower 64 bits, and the unpack joins the two registers.
    // The 32 to 16 bit pack of SSE2 saturates as signed and would turn 40000 into 32767.
    lo = _mm_shufflelo_epi16(lo, 0xD8);
    lo = _mm_shufflehi_epi16(lo, 0xD8);
    lo = _mm_shuffle_epi32(lo, 0xD8);
    hi = _mm_shufflelo_epi16(hi, 0xD8);
    hi = _mm_shufflehi_epi16(hi, 0xD8);
    hi = _mm_shuffle_epi32(hi, 0xD8);
    return _mm_unpacklo_epi64(lo, hi);
}
// High 16 bits likewise.
inline __m128i highHalves(__m128i lo, __m128i hi) { return lowHalves(_mm_srli_epi32(lo, 16), _mm_srli_epi32(hi, 16)); }

// Reads p[0] and p[1] together, so it fits just those columns whose right neighbour exists. memcpy
// permits an address that is not a multiple of 4; on little-endian x86 p[0] lands in the low half,
// which is where lowHalves() picks it up.
inline uint32_t loadPair(const uint16_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Adds w * p (16 x 16 -> 32 bits, unsigned) to the two 32-bit accumulators.
inline void mulAdd(__m128i w, __m128i p, __m128i& accLo, __m128i& accHi) {
    // The two halves of each product come from separate instructions; interleaving them rebuilds
    // the 32-bit products, columns 0..3 for accLo and 4..7 for accHi.
    const __m128i lo = _mm_mullo_epi16(w, p), hi = _mm_mulhi_epu16(w, p);
    accLo = _mm_add_epi32(accLo, _mm_unpacklo_epi16(lo, hi));
    accHi = _mm_add_epi32(accHi, _mm_unpackhi_epi16(lo, hi));
}
#endif

} // namespace

// The offsets are not range checked: a NaN or very large one simply leaves no column, or no row,
// on the source. The vertical geometry is only stored here and is evaluated row by row in run().
ErrorValue ResamplePlan::prepare(long srcRows, long srcCols, long dstRows, long dstCols, double scaleY, double scaleX,
                                 double offsY, double offsX, int dbgLvl) {
    // Cleared first, so that an early error return leaves run() doing nothing even if the same
    // plan had been prepared successfully before.
    mValid = false;
    mNoOverlap = false;
#if defined(__SSE2__)
    mSimd = Vexa::Platform::cpuFeatures().sse2;
#endif
    if (dbgLvl < 0 || dbgLvl > 6) {
        sLog.logDebug("Resample() DbgLvl=%ld ouf of range [0..6], set to 2", static_cast<long>(dbgLvl));
        dbgLvl = 2;
    }
    mDbgLvl = dbgLvl;
    if (dbgLvl >= 2)
        sLog.logDebug("Resample() ScaleY=%1.3f, ScaleX=%1.3f, OffsY=%1.3f, OffsX=%1.3f", scaleY, scaleX, offsY, offsX);

    // Written as "inside" tests so that NaN fails them.
    if (!(scaleY >= 0.01 && scaleY <= 100.0 && scaleX >= 0.01 && scaleX <= 100.0))
        return ErrorValue(CodeScaleRange, "ScaleY=%1.3f, ScaleX=%1.3f out of range [0.01 .. 100]", scaleY, scaleX);

    const long sMaxY = srcRows - 1, sMaxX = srcCols - 1, dMaxY = dstRows - 1, dMaxX = dstCols - 1;
    // Centres are half indexes, so that the middles of both images meet: 4 source columns have
    // theirs at 1.5. A positive offset lowers the source centre, so the destination shows a part
    // nearer the source's first row or column.
    const double sCenterY = sMaxY * 0.5 - offsY, sCenterX = sMaxX * 0.5 - offsX;
    const double dCenterY = dMaxY * 0.5, dCenterX = dMaxX * 0.5;
    if (dbgLvl >= 2) {
        sLog.logDebug("Resample() SMaxY=%ld, SMaxX=%ld, DMaxY=%ld, DMaxX=%ld", sMaxY, sMaxX, dMaxY, dMaxX);
        sLog.logDebug("Resample() SCenterY=%1.3f, SCenterX=%1.3f, DCenterY=%1.3f, DCenterX=%1.3f", sCenterY,
                      sCenterX, dCenterY, dCenterX);
    }
    if (dstCols > kMaxLineLength)
        return ErrorValue(CodeLineTooLong, "Destination image line lenght=%ld to large, Linit is %ld", dstCols,
                          kMaxLineLength);

    mSrcRows = srcRows;
    mSrcCols = srcCols;
    mDstRows = dstRows;
    mDstCols = dstCols;
    mScaleY = scaleY;
    mSCenterY = sCenterY;
    mDCenterY = dCenterY;
    // assign() also wipes what an earlier prepare() left. Entries outside firstX..lastX stay 0 and
    // are not read by the row walks.
    mCol.assign(dstCols > 0 ? dstCols : 0, 0);
    mWx.assign(dstCols > 0 ? dstCols : 0, 0);
    mWx16.assign(dstCols > 0 ? dstCols : 0, 0);
    // Starts as an empty range, so that a destination without columns, a source without columns
    // and a NaN offset all end with firstX > lastX.
    long firstX = 0, lastX = -1;
    for (long x = 0; x < dstCols; ++x) {
        // Positions rise with x because scaleX is positive, so one pass finds the range. For 4
        // columns enlarged to 8 at scale 2, the centres are 1.5 and 3.5: x = 0 gives -0.25, so
        // firstX becomes 1; x = 1 gives 0.25, that is column 0 with weight 16383; x = 6 gives
        // 2.75; x = 7 gives 3.25, past sMaxX = 3, so lastX stays 6.
        const double sPosX = sCenterX - (dCenterX - x) / scaleX;
        // The position is range checked before it is converted, so that no out-of-range double
        // reaches an integer conversion.
        if (dbgLvl >= 3)
            sLog.logDebug("Resample-precalc x=%ld, SPosX=%1.3f, sx=%ld", x, sPosX,
                          (sPosX >= 0.0 && sPosX <= sMaxX) ? static_cast<long>(sPosX) : -1L);
        if (sPosX < 0.0) {
            firstX = x + 1;
            if (dbgLvl >= 3) sLog.logDebug("                outside image, just increment FirstX");
        } else if (sPosX <= static_cast<double>(sMaxX)) {
            const long sx = static_cast<long>(sPosX);
            // The fraction is at least 0 and below 1, so the weight also fits the 16-bit copy
            // without loss.
            const uint32_t wx = static_cast<uint32_t>((sPosX - sx) * 65535.0);
            lastX = x;
            mCol[x] = static_cast<int32_t>(sx);
            mWx[x] = wx;
            mWx16[x] = static_cast<uint16_t>(wx);
            if (dbgLvl >= 3)
                sLog.logDebug("                 LastX=%ld, wx=%u, Precalc[%ld]=%8.8x", lastX, wx, x,
                              static_cast<uint32_t>(sx) * 65536u + wx);
        } else if (dbgLvl >= 3) {
            sLog.logDebug("                outside image, do nothing");
        }
    }
    mFirstX = firstX;
    mLastX = lastX;
    if (dbgLvl >= 2) sLog.logDebug("Resample() FirstX=%ld, LastX=%ld", firstX, lastX);

    // Set before the overlap test, because a plan without overlap is still one that run() accepts
    // in order to clear the rows.
    mValid = true;
    // This also happens when the source falls between two destination positions: 1 source column
    // and 2 destination columns at scale 1 give -0.5 and 0.5, neither within 0..0.
    if (firstX > lastX) {
        mFirstX = dstCols;  // run() writes zeros only
        mLastX = dstCols - 1;
        mNoOverlap = true;
        return ErrorValue(CodeNoOverlap,
                          "Resample(): no destination column falls on the source (source %ldx%ld, destination "
                          "%ldx%ld, ScaleX=%1.3f, OffsX=%1.3f)",
                          srcCols, srcRows, dstCols, dstRows, scaleX, offsX);
    }
    if (dbgLvl >= 1) {
        // The table is monotonic, so checking it once stands for the per-pixel check.
        for (long x = firstX; x < lastX; ++x) {
            // Columns before lastX read both sx1 and sx1 + 1, in bilinear() as well as in
            // loadPair(), so both must exist.
            const long sx1 = mCol[x];
            if (sx1 + 1 > sMaxX) {
                mValid = false;
                return ErrorValue(CodeInternalRange, "internal error sx1=%ld, sx2=%ld -> out of range", sx1, sx1 + 1);
            }
        }
        // The last column reads sx1 alone, so sMaxX itself is allowed here. lastX is at least 0,
        // since an empty range has already returned.
        if (mCol[lastX] > sMaxX) {
            mValid = false;
            return ErrorValue(CodeInternalRange, "internal error sx1=%ld, sx2=%ld -> out of range",
                              static_cast<long>(mCol[lastX]), static_cast<long>(mCol[lastX]));
        }
    }
    return ErrorValue();
}

// dst and src must not share memory, since a row written early could be a source row for a later
// one. With a plan that is unprepared or failed its checks, dst is left untouched.
void ResamplePlan::run(uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin,
                       long rowEnd) const {
    if (!mValid) return;
    // Tracing is tested before the SIMD choice, because runTraced() is the one path that logs
    // pixels.
    if (mDbgLvl >= 3) {
        runTraced(dst, dstBps, src, srcBps, rowBegin, rowEnd);
        return;
    }
    if (mSimd)
        runSimd(dst, dstBps, src, srcBps, rowBegin, rowEnd);
    else
        runScalar(dst, dstBps, src, srcBps, rowBegin, rowEnd);
}

void ResamplePlan::runScalar(uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin,
                             long rowEnd) const {
    if (!mValid) return;
    const RowWalk walk{mSCenterY, mDCenterY, mScaleY, mSrcRows - 1, mFirstX, mLastX, mDstCols, mCol.data(), mWx.data()};
    const long firstX = mFirstX, lastX = mLastX;
    const int32_t* col = mCol.data();
    const uint32_t* wxTab = mWx.data();
    // The lambda holds raw pointers into the plan's tables, which stay valid as long as no
    // prepare() reallocates them during the walk.
    walkRows(walk, dst, dstBps, src, srcBps, rowBegin, rowEnd, [=](uint16_t* d, const SourceRows& rows) {
        for (long x = firstX; x < lastX; ++x) d[x] = bilinear(rows.row1, rows.row2, col[x], wxTab[x], rows.wy1, rows.wy2);
    });
}

// The scalar algorithm of runScalar, eight columns at a time: (wx * wy) >> 16 of two 16-bit weights is
// exactly the unsigned 16-bit multiply-high, the sample products are formed in 32 bits, and their
// sum (below 2^32, since the four weights sum to less than 65536) is shifted down by 16.
void ResamplePlan::runSimd(uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin,
                           long rowEnd) const {
#if defined(__SSE2__)
    if (!mValid) return;
    const RowWalk walk{mSCenterY, mDCenterY, mScaleY, mSrcRows - 1, mFirstX, mLastX, mDstCols, mCol.data(), mWx.data()};
    const long firstX = mFirstX, lastX = mLastX;
    const int32_t* col = mCol.data();
    const uint32_t* wxTab = mWx.data();
    const uint16_t* wx16 = mWx16.data();
    const __m128i ones = _mm_set1_epi16(-1);
    walkRows(walk, dst, dstBps, src, srcBps, rowBegin, rowEnd, [=](uint16_t* d, const SourceRows& rows) {
        const uint16_t* const row1 = rows.row1;
        const uint16_t* const row2 = rows.row2;
        const uint32_t wy1 = rows.wy1, wy2 = rows.wy2;
        // The cast to short keeps the bits: a weight above 32767 looks negative there, but
        // _mm_mulhi_epu16 reads it as unsigned.
        const __m128i vwy1 = _mm_set1_epi16(static_cast<short>(wy1));
        const __m128i vwy2 = _mm_set1_epi16(static_cast<short>(wy2));
        long x = firstX;
        // A block must end before lastX, whose right neighbour may not exist. With firstX = 1 and
        // lastX = 20, blocks start at 1 and 9, the loop below takes 17 to 19, and walkRows()
        // samples column 20.
        for (; x + 8 <= lastX; x += 8) {
            const int32_t* c = col + x;
            // Each pair load holds the samples at sx1 (low half) and sx1 + 1 (high half).
            const __m128i r1lo = _mm_set_epi32(static_cast<int>(loadPair(row1 + c[3])), static_cast<int>(loadPair(row1 + c[2])),
                                               static_cast<int>(loadPair(row1 + c[1])), static_cast<int>(loadPair(row1 + c[0])));
            const __m128i r1hi = _mm_set_epi32(static_cast<int>(loadPair(row1 + c[7])), static_cast<int>(loadPair(row1 + c[6])),
                                               static_cast<int>(loadPair(row1 + c[5])), static_cast<int>(loadPair(row1 + c[4])));
            const __m128i r2lo = _mm_set_epi32(static_cast<int>(loadPair(row2 + c[3])), static_cast<int>(loadPair(row2 + c[2])),
                                               static_cast<int>(loadPair(row2 + c[1])), static_cast<int>(loadPair(row2 + c[0])));
            const __m128i r2hi = _mm_set_epi32(static_cast<int>(loadPair(row2 + c[7])), static_cast<int>(loadPair(row2 + c[6])),
                                               static_cast<int>(loadPair(row2 + c[5])), static_cast<int>(loadPair(row2 + c[4])));
            // p11 and p12 are the left and right samples of row1, p21 and p22 those of row2, each
            // with column x in lane 0.
            const __m128i p11 = lowHalves(r1lo, r1hi), p12 = highHalves(r1lo, r1hi);
            const __m128i p21 = lowHalves(r2lo, r2hi), p22 = highHalves(r2lo, r2hi);
            const __m128i wx2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wx16 + x));
            const __m128i wx1 = _mm_xor_si128(wx2, ones);  // 65535 - wx2
            __m128i accLo = _mm_setzero_si128(), accHi = _mm_setzero_si128();
            // The pairing follows bilinear(): wx2 goes with the right-hand samples and wy2 with
            // row2. The multiply-high truncates each weight product before it meets the sample,
            // which keeps both paths equal bit for bit.
            mulAdd(_mm_mulhi_epu16(wx2, vwy1), p12, accLo, accHi);
            mulAdd(_mm_mulhi_epu16(wx1, vwy2), p21, accLo, accHi);
            mulAdd(_mm_mulhi_epu16(wx2, vwy2), p22, accLo, accHi);
            mulAdd(_mm_mulhi_epu16(wx1, vwy1), p11, accLo, accHi);
            const __m128i v = lowHalves(_mm_srli_epi32(accLo, 16), _mm_srli_epi32(accHi, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), v);
        }
        for (; x < lastX; ++x) d[x] = bilinear(row1, row2, col[x], wxTab[x], wy1, wy2);
    });
#else
    runScalar(dst, dstBps, src, srcBps, rowBegin, rowEnd);
#endif
}

// Repeats the steps of sourceRowsAt() and walkRows() with logging in between instead of calling
// them. A change to the position, weight or margin rules there has to be made here too, or
// switching on tracing would change the picture.
void ResamplePlan::runTraced(uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin,
                             long rowEnd) const {
    const long sMaxY = mSrcRows - 1;
    const long firstX = mFirstX, lastX = mLastX, dstCols = mDstCols;
    for (long y = rowBegin; y < rowEnd; ++y) {
        uint16_t* d = rowAt(dst, dstBps, y);
        const double sPosY = mSCenterY - (mDCenterY - y) / mScaleY;
        const bool inside = sPosY >= 0.0 && sPosY < static_cast<double>(sMaxY) + 1.0;
        // The -1 shows up just in the log line; the row is cleared and skipped before it could
        // serve as an index.
        const long sy1 = inside ? static_cast<long>(sPosY) : -1;
        const uint32_t wy2 = inside ? static_cast<uint32_t>((sPosY - sy1) * 65535.0) : 0u;
        const uint32_t wy1 = 65535u - wy2;
        const long sy2 = !inside ? -1 : (sy1 == sMaxY ? sy1 : sy1 + 1);
        sLog.logDebug("Resample y=%ld, SPosY=%1.2f, sy1=%ld, sy2=%ld, wy1=%u, wy2=%u", y, sPosY, sy1, sy2, wy1, wy2);
        if (!inside) {
            sLog.logDebug("Resample writing line %ld with 0 data", y);
            std::memset(d, 0, sizeof(uint16_t) * dstCols);
            continue;
        }
        const uint16_t* row1 = rowAt(src, srcBps, sy1);
        const uint16_t* row2 = rowAt(src, srcBps, sy2);
        for (long x = 0; x < firstX && x < dstCols; ++x) {
            sLog.logDebug("Resample [%ld][%ld]: --> 0 ", y, x);
            d[x] = 0;
        }
        for (long x = firstX; x < lastX; ++x) {
            const long sx1 = mCol[x], sx2 = sx1 + 1;
            const uint32_t wx2 = mWx[x];
            const uint32_t wx1 = 65535u - wx2;
            const uint16_t v = bilinear(row1, row2, sx1, wx2, wy1, wy2);
            sLog.logDebug("Resample [%ld][%ld]: sx1=%ld, sx2=%ld, wx1=%d, wx2=%d, [%5.5d][%5.5d]", y, x, sx1, sx2,
                          static_cast<int>(wx1), static_cast<int>(wx2), row1[sx1], row1[sx2]);
            sLog.logDebug("                 sy1=%ld, sy2=%ld, wy1=%d, wy2=%d, [%5.5d][%5.5d] --> %d", sy1, sy2,
                          static_cast<int>(wy1), static_cast<int>(wy2), row2[sx1], row2[sx2], static_cast<int>(v));
            d[x] = v;
        }
        if (lastX >= firstX && lastX >= 0) {
            const long sx1 = mCol[lastX];
            const uint32_t wx2 = mWx[lastX];
            const uint32_t wx1 = 65535u - wx2;
            const uint16_t v = bilinearLastColumn(row1, row2, sx1, wx2, wy1, wy2);
            sLog.logDebug("Resample [%ld][%ld]: sx1=%ld, sx2=%ld, wx1=%d, wx2=%d", y, lastX, sx1, sx1,
                          static_cast<int>(wx1), static_cast<int>(wx2));
            d[lastX] = v;
        }
        for (long x = lastX + 1; x < dstCols; ++x) d[x] = 0;
    }
}

ErrorValue Resample(uint16_t* dst, long dstBps, long dstRows, long dstCols, const uint16_t* src, long srcBps,
                    long srcRows, long srcCols, double scaleY, double scaleX, double offsY, double offsX,
                    int dbgLvl) {
    const StopWatch watch;
    ResamplePlan plan;
    ErrorValue res = plan.prepare(srcRows, srcCols, dstRows, dstCols, scaleY, scaleX, offsY, offsX, dbgLvl);
    // The error code cannot separate the cases, since CodeScaleRange and CodeNoOverlap are both 4,
    // so the plan's flag is asked. Other errors return with dst untouched.
    if (res.isError() && !plan.noOverlap()) return res;
    if (res.isError()) {
        // No column falls on the source: the whole destination is 0.
        for (long y = 0; y < dstRows; ++y) std::memset(rowAt(dst, dstBps, y), 0, sizeof(uint16_t) * dstCols);
        return res;
    }
    plan.run(dst, dstBps, src, srcBps, 0, dstRows);
    // Uses the level that prepare() settled on, not the argument: a dbgLvl of 9 has become 2, so
    // the time is logged.
    if (plan.debugLevel() >= 1) {
        sLog.logDebug("time for Resample(): %1.1f ms", watch.elapsed() * 1000.0);
    }
    return ErrorValue();
}

// dst supplies the target size and must already have it; the scales do not alter it. A scale too
// large for that size crops the source, one too small leaves a border of zeros.
ErrorValue Resample(matrix<unsigned short>& dst, const matrix<unsigned short>& src, double scaleY, double scaleX,
                    double offsY, double offsX, int dbgLvl) {
    return Resample(dst.data(), dst.bps(), dst.rows(), dst.cols(), src.data(), src.bps(), src.rows(), src.cols(),
                    scaleY, scaleX, offsY, offsX, dbgLvl);
}

} // namespace Orvik
