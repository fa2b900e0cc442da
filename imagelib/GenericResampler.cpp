/*
 * Down-samples a plane by taking, away from the edges, four source samples along the row and four
 * along the column through the nearest source position, weighting both sets with the chosen filter
 * and averaging the two sums. The constructor picks the filter once; resample checks the scales,
 * downsample checks filter and sizes, and the kernel does the arithmetic. The kernel computes
 * indices and weights per axis up front, so the filter is not evaluated inside the pixel loop.
 * Near the edges it falls back to the vertical taps alone or to a plain copy.
 */
#include "imagelib/GenericResampler.h"

#include <cmath>
#include <vector>

#include "foundation/Logger.h"
#include "imagelib/ResampleMethod.h"
#include "imagelib/SampleClamp.h"

namespace Orvik {

namespace {

Vexa::DummyLogReplacement sLog;

// Half away from zero, then toward zero.
inline double roundHalfAway(double v) { return v >= 0.0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); }

inline const uint16_t* rowAt(const uint16_t* base, long bps, long y) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(base) + bps * y);
}

// Nearest source index of every destination index along one axis and the four filter weights at
// d - k (k = -1..2), d = position - index.
struct AxisTaps {
    std::vector<long> index;
    std::vector<double> weight;  // 4 per destination index
    // Weight 4 * i + k + 1 belongs to source sample index[i] + k. With scale 0.75, i = 2 lies at
    // 2.667, so the index is 3 and d is -0.333; samples 2 to 5 get the filter values at 0.667,
    // -0.333, -1.333 and -2.333.
    AxisTaps(long n, long srcN, double scale, const InterpolationFunction& f) : index(n), weight(4 * n) {
        for (long i = 0; i < n; ++i) {
            const double pos = i / scale;
            const long si = clampIndex(roundHalfAway(pos), srcN);
            index[i] = si;
            const double d = pos - si;
            for (int k = -1; k <= 2; ++k) weight[4 * i + (k + 1)] = f.value(d - k);
        }
    }
};

} // namespace

void genericDownsamplePlane(uint16_t* dst, long dstBps, long dstRows, long dstCols, const uint16_t* src, long srcBps,
                            long srcRows, long srcCols, double scaleY, double scaleX, const InterpolationFunction& f) {
    if (dstRows < 1 || dstCols < 1 || srcRows < 1 || srcCols < 1) return;
    const AxisTaps tx(dstCols, srcCols, scaleX, f);
    const AxisTaps ty(dstRows, srcRows, scaleY, f);
    for (long y = 0; y < dstRows; ++y) {
        const long yi = ty.index[y];
        const double* wy = &ty.weight[4 * y];
        const uint16_t* s = rowAt(src, srcBps, yi);
        const bool rowH = 0 < yi && yi < srcRows;
        // The vertical taps read rows yi - 1 to yi + 2, so row 0 and the last two rows are
        // excluded; a source of 6 rows leaves yi = 1 to 3.
        const bool rowV = 0 < yi && yi < srcRows - 2;
        uint16_t* d = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(dst) + dstBps * y);
        for (long x = 0; x < dstCols; ++x) {
            const long xi = tx.index[x];
            // Without room for the vertical taps, or in source column 0, the nearest sample is
            // copied unfiltered.
            if (!(rowV && 0 < xi && xi < srcCols)) {
                d[x] = s[xi];
                continue;
            }
            double h;
            if (rowH && xi < srcCols - 2) {
                const double* wx = &tx.weight[4 * x];
                h = 0.0;
                for (int k = -1; k <= 2; ++k) h += s[xi + k] * wx[k + 1];
            } else {
                // In the last two source columns xi + 2 would leave the row, so the nearest sample
                // stands in for the horizontal sum while the vertical one is still filtered.
                h = s[xi];
            }
            double v = 0.0;
            for (int k = -1; k <= 2; ++k) v += rowAt(src, srcBps, yi + k)[xi] * wy[k + 1];
            d[x] = clampToSample((v + h + 0.5) * 0.5);
        }
    }
}

template <typename T>
GenericResampler<T>::GenericResampler(int32_t method) : mMethod(method) {
    switch (method) {
    case ResampleBicubic:
    case ResampleBSplineGR: mFilter.reset(new BSpline(0.5)); break;
    case ResampleHermite: mFilter.reset(new HermiteFilter()); break;
    case ResampleTriangle: mFilter.reset(new TriangleFilter()); break;
    case ResampleBell: mFilter.reset(new BellFilter()); break;
    case ResampleCosine: mFilter.reset(new CosineFilter()); break;
    case ResampleQuadratic: mFilter.reset(new QuadraticFilter()); break;
    case ResampleQuadraticBSpline: mFilter.reset(new QuadraticBSplineFilter()); break;
    case ResampleBCSplineGR: mFilter.reset(new BCSpline(0.25, 0.25)); break;
    default: sLog.logError("unsupported method (%d) for generic resampler!", static_cast<int>(method)); break;
    }
    sLog.logDebug("created %s interpolation filter ...", resampleMethodName(method).c_str());
}

template <typename T>
ErrorValue GenericResampler<T>::resample(matrix<T>& dst, const matrix<T>& src) {
    const double sx = this->scaleX, sy = this->scaleY;
    if (!isUsableScale(sx) || !isUsableScale(sy))
        return ErrorValue("invalid scale (scaleX=%f, scaleY=%f): scales must be finite and greater than 0", sx, sy);
    if (sx > 1.0 && sy > 1.0) return ErrorValue("not yet implemented.");
    // A scale of exactly 1 belongs here; scales of 1 and 2 reach the error below, as does 0.5 with
    // 2.
    if (sx <= 1.0 && sy <= 1.0) return downsample(dst, src);
    return ErrorValue("Please do not mix down- and up-sampling for width and height...");
}

template <typename T>
ErrorValue GenericResampler<T>::downsample(matrix<T>& dst, const matrix<T>& src) {
    ErrorValue err;
    try {
        sLog.logDebug("generic down-sampling from [(%d x %d) --> (%d x %d)] scale = (%3.8f,%3.8f) ",
                      static_cast<int>(src.rows()), static_cast<int>(src.cols()), static_cast<int>(dst.rows()),
                      static_cast<int>(dst.cols()), this->scaleX, this->scaleY);
        // Must come before the kernel call, which dereferences mFilter.
        if (!mFilter) throw ErrorValue("no interpolation filter for method %d", static_cast<int>(mMethod));
        // The kernel returns silently on an empty source, so the case is reported here; an empty
        // destination needs no samples and succeeds.
        if (dst.rows() >= 1 && dst.cols() >= 1 && (src.rows() < 1 || src.cols() < 1))
            throw ErrorValue("cannot down-sample an empty image of %dx%d", static_cast<int>(src.cols()),
                             static_cast<int>(src.rows()));
        genericDownsamplePlane(dst.data(), dst.bps(), dst.rows(), dst.cols(), src.data(), src.bps(), src.rows(),
                               src.cols(), this->scaleY, this->scaleX, *mFilter);
    } catch (ErrorValue& e) {
        err = e;
        err.prependMsg("Failed to downsample image");
        sLog.logError(err.getMsg());
    } catch (...) {
        sLog.logError("unknown exception caught in downsampling !!!");
        err = ErrorValue("unknown exception caught in downsampling !!!");
    }
    return err;
}

template class GenericResampler<unsigned short>;

} // namespace Orvik
