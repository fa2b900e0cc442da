/*
 * Halves a 16-bit image with a four-tap cubic filter, applied along rows and then along columns.
 * resample() insists on the fixed scale, and reduceBy2() derives the taps from B and C, checks
 * that they keep full white unchanged and passes them to reduceBy2Plane(). That plane function
 * does the arithmetic and reports no errors, so its callers validate first.
 */
#include "imagelib/BicubicReduceBy2.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Logger.h"
#include "imagelib/InterpolationFunction.h"
#include "imagelib/SampleClamp.h"

namespace Orvik {

namespace {

Vexa::DummyLogReplacement sLog;

// The row pitch is in bytes, so the step is taken on a char pointer; rows may carry padding.
inline const uint16_t* rowAt(const uint16_t* base, long bps, long y) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(base) + bps * y);
}

} // namespace

void reduceBy2Plane(uint16_t* dst, long dstBps, long dstRows, long dstCols, const uint16_t* src, long srcBps,
                    long srcRows, long srcCols, const double taps[4]) {
    if (dstRows < 1 || dstCols < 1 || srcRows < 1 || srcCols < 1) return;
    const double f0 = taps[0], f1 = taps[1], f2 = taps[2], f3 = taps[3];

    // Source column of each tap, clamped to the source.
    std::vector<long> cols(static_cast<size_t>(dstCols) * 4);
    // Destination column k lies midway between source columns 2k and 2k + 1, so the taps cover 2k
    // - 1 to 2k + 2. Column 3 reads 5, 6, 7 and 8.
    for (long k = 0; k < dstCols; ++k)
        for (long t = 0; t < 4; ++t) cols[k * 4 + t] = clampIndex(static_cast<double>(2 * k - 1 + t), srcCols);

    // Horizontal pass over every source row that a destination row reads.
    const long usedRows = std::min(srcRows, 2 * dstRows + 2);
    // The highest row a tap asks for is 2 * dstRows, so the limit above covers it: 5 destination
    // rows read up to row 10 and 12 rows are allowed. The intermediate values are already 16-bit
    // samples.
    std::vector<uint16_t> tmp(static_cast<size_t>(usedRows) * dstCols);
    for (long r = 0; r < usedRows; ++r) {
        const uint16_t* s = rowAt(src, srcBps, r);
        uint16_t* t = &tmp[static_cast<size_t>(r) * dstCols];
        for (long k = 0; k < dstCols; ++k) {
            const long* c = &cols[k * 4];
            t[k] = clampToSample(s[c[0]] * f0 + s[c[1]] * f1 + s[c[2]] * f2 + s[c[3]] * f3);
        }
    }
    // Vertical pass.
    for (long m = 0; m < dstRows; ++m) {
        long rr[4];
        // Clamping to usedRows keeps the index inside tmp. It takes effect at the bottom only when
        // usedRows equals srcRows, so it repeats the true last row of the source.
        for (long t = 0; t < 4; ++t) rr[t] = clampIndex(static_cast<double>(2 * m - 1 + t), usedRows);
        const uint16_t* t0 = &tmp[static_cast<size_t>(rr[0]) * dstCols];
        const uint16_t* t1 = &tmp[static_cast<size_t>(rr[1]) * dstCols];
        const uint16_t* t2 = &tmp[static_cast<size_t>(rr[2]) * dstCols];
        const uint16_t* t3 = &tmp[static_cast<size_t>(rr[3]) * dstCols];
        uint16_t* d = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(dst) + dstBps * m);
        for (long k = 0; k < dstCols; ++k) d[k] = clampToSample(t0[k] * f0 + t1[k] * f1 + t2[k] * f2 + t3[k] * f3);
    }
}

template <typename T>
ErrorValue BicubicReduceBy2<T>::resample(matrix<T>& dst, const matrix<T>& src) {
    // An exact comparison works because 0.5 has an exact binary representation.
    if (this->scaleX != 0.5) return ErrorValue("scale must be 0.5");
    return reduceBy2(dst, src);
}

template <typename T>
ErrorValue BicubicReduceBy2<T>::reduceBy2(matrix<T>& dst, const matrix<T>& src) {
    ErrorValue err;
    try {
        sLog.logDebug("BicubicReduceBy2<T>::reduceBy2()");
        if (!isUsableScale(this->scaleY))
            throw ErrorValue("invalid scale (scaleX=%f, scaleY=%f): scales must be finite and greater than 0",
                             this->scaleX, this->scaleY);
        const BCSpline f(this->B, this->C);
        // The distances from the destination centre to its four source samples; they are the same
        // for every pixel, so one set of taps is enough.
        const double taps[4] = {f.value(-1.5), f.value(-0.5), f.value(0.5), f.value(1.5)};
        const double sum = taps[0] + taps[1] + taps[2] + taps[3];
        sLog.logDebug("reduceBy2: BC = (%f,%f) -> filter %f %f %f %f  sum %f", this->B, this->C, taps[0], taps[1],
                      taps[2], taps[3], sum);
        // The response to a full-white input, rounded. Taps of -0.0625, 0.5625, 0.5625 and -0.0625
        // sum to 1 and give 65535, which passes; a sum of 2 gives 131070, which leaves 65534 and
        // is refused.
        const double maxres = std::trunc(65535.0 * taps[1] + 65535.0 * taps[0] + 65535.0 * taps[2] +
                                         65535.0 * taps[3] + 0.5);
        // r modulo 65536, taken on the double (exact for every finite value); taps that are not finite
        // give -1, which never passes.
        long rMod = -1;
        if (std::isfinite(maxres)) {
            const double m = std::fmod(maxres, 65536.0);
            rMod = static_cast<long>(m < 0.0 ? m + 65536.0 : m);
        }
        if (rMod != 65535)
            throw ErrorValue("reduceBy2: filter normalization incorrect or overflow: filter = (%3.8f %3.8f %3.8f "
                             "%3.8f) sum = %3.8f  maxres = %d != %d)",
                             taps[0], taps[1], taps[2], taps[3], sum, static_cast<int>(rMod), 65535);
        // An empty destination is not an error, since there is nothing to fill.
        if (dst.rows() >= 1 && dst.cols() >= 1 && (src.rows() < 1 || src.cols() < 1))
            throw ErrorValue("cannot reduce an empty image of %dx%d", static_cast<int>(src.cols()),
                             static_cast<int>(src.rows()));
        reduceBy2Plane(dst.data(), dst.bps(), dst.rows(), dst.cols(), src.data(), src.bps(), src.rows(), src.cols(),
                       taps);
    } catch (ErrorValue& e) {
        // Besides the checks above, this path returns allocation failures of the work vectors as
        // an ErrorValue.
        err = e;
    } catch (const std::bad_alloc&) {
        err = ErrorValue("bad alloc");
    }
    if (err.isError()) {
        err.prependMsg("Failed to reduce image size by 2 using bi-cubic interpolation");
        sLog.logError(err.getMsg());
    }
    return err;
}

// The template bodies live in this source file, so a sample type is usable elsewhere only if
// instantiated here. The plane function takes uint16_t, which restricts the choice.
template class BicubicReduceBy2<unsigned short>;

} // namespace Orvik
