#pragma once
// Bilinear scaling of 16-bit planes with 16-bit fixed-point weights, a free scale per axis and an
// offset of the source centre.

#include <cstdint>
#include <vector>

#include "foundation/ErrorValue.h"

namespace Orvik {

template <typename T>
class matrix;

// One scaling job, cut into two steps so that callers can hand rows to several threads: prepare
// checks the parameters and computes the source column and weight of every destination column once;
// run writes a range of destination rows and may be called concurrently for disjoint ranges.
class ResamplePlan {
public:
    // Longest destination line the column table accepts.
    static constexpr long kMaxLineLength = 16384;

    // Codes of the errors that prepare returns.
    enum Code {
        CodeLineTooLong = 2,   // destination wider than kMaxLineLength
        CodeScaleRange = 4,    // a scale outside 0.01..100 (NaN included)
        CodeNoOverlap = 4,     // no destination column falls on the source
        CodeInternalRange = 6  // a source column outside the source (table check)
    };

    // dbgLvl 0..6: from 1 the table is range checked and the time logged, from 2 the geometry is
    // logged, from 3 every column and pixel is traced. Other levels are logged and become 2.
    // After an error other than CodeNoOverlap run() must not be called; after CodeNoOverlap run()
    // writes zeros.
    ErrorValue prepare(long srcRows, long srcCols, long dstRows, long dstCols, double scaleY, double scaleX,
                       double offsY, double offsX, int dbgLvl);

    // Writes destination rows [rowBegin, rowEnd). Strides in bytes. Takes the SIMD path where the
    // processor has one (bit-identical to the scalar path), the traced scalar path from level 3.
    void run(uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin, long rowEnd) const;
    // The scalar path, and its SIMD twin (the scalar path where there is none); run() picks one.
    void runScalar(uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin, long rowEnd) const;
    void runSimd(uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin, long rowEnd) const;

    int debugLevel() const { return mDbgLvl; }
    // True when run() takes the SIMD path: the processor has SSE2 and SIMD is not turned off
    // (foundation/platform/CpuFeatures.h). Decided once, when the plan is made.
    bool usesSimd() const { return mSimd; }
    // True after prepare found no destination column on the source.
    bool noOverlap() const { return mNoOverlap; }
    long firstX() const { return mFirstX; }
    long lastX() const { return mLastX; }

private:
    void runTraced(uint16_t* dst, long dstBps, const uint16_t* src, long srcBps, long rowBegin, long rowEnd) const;

    long mSrcRows = 0, mSrcCols = 0, mDstRows = 0, mDstCols = 0;
    double mScaleY = 1.0;
    double mSCenterY = 0.0, mDCenterY = 0.0;
    long mFirstX = 0, mLastX = -1;
    int mDbgLvl = 2;
    bool mValid = false;
    bool mNoOverlap = false;
    bool mSimd = false;
    // Per destination column: source column and fractional weight 0..65535 (valid for
    // mFirstX..mLastX). Kept apart rather than packed into 16+16 bits so that sources wider than
    // 65536 columns stay exact.
    std::vector<int32_t> mCol;
    std::vector<uint32_t> mWx;
    // The same weights as 16-bit values, for the SIMD path.
    std::vector<uint16_t> mWx16;
};

// Scales src into dst (both sizes are those of the matrices' views); scales are destination over
// source size, offsets shift the source centre. Destination pixels that fall outside the source
// become 0. Returns the errors of ResamplePlan::prepare; on CodeNoOverlap dst is zero-filled.
ErrorValue Resample(matrix<unsigned short>& dst, const matrix<unsigned short>& src, double scaleY, double scaleX,
                    double offsY, double offsX, int dbgLvl);

// The same on plain memory (strides in bytes).
ErrorValue Resample(uint16_t* dst, long dstBps, long dstRows, long dstCols, const uint16_t* src, long srcBps,
                    long srcRows, long srcCols, double scaleY, double scaleX, double offsY, double offsX,
                    int dbgLvl);

} // namespace Orvik
