/*
 * Resamples a plane by fitting a small GSL interpolant to neighbouring samples of one source row
 * and evaluating it at the exact horizontal position. The constructor fixes the type and the
 * number of points and allocates the GSL objects; resample refits them for every interpolated
 * sample. Vertically the nearest source row is taken, and near the borders the nearest sample is
 * copied. Since resample changes the GSL objects it holds, one resampler must not run in two
 * threads at once.
 */
#include "imagelib/GslResampler.h"

#include <cmath>

#include <gsl/gsl_errno.h>

#include "foundation/Logger.h"
#include "imagelib/ResampleMethod.h"
#include "imagelib/SampleClamp.h"

namespace Orvik {

namespace {
Vexa::DummyLogReplacement sLog;
}

template <typename T>
gslResampler<T>::gslResampler(int32_t method) {
    switch (method) {
    case ResampleGslBilinear: mType = gsl_interp_linear; mSamples = 2; break;
    case ResampleGslPolynomial: mType = gsl_interp_polynomial; mSamples = 3; break;
    case ResampleGslCSpline: mType = gsl_interp_cspline; mSamples = 3; break;
    case ResampleGslAkima: mType = gsl_interp_akima; mSamples = 5; break;
    default:
        sLog.logWarning("unsupported gsl interpolation \"%s\". Setting bilinear", resampleMethodName(method).c_str());
        mType = gsl_interp_linear;
        mSamples = 2;
        break;
    }
    // The workspace is sized for mSamples points, so every later gsl_interp_init must pass this
    // same count.
    mInterp.reset(gsl_interp_alloc(mType, mSamples));
    mAccel.reset(gsl_interp_accel_alloc());
    // Only logged here, as a constructor has no return value; resample repeats the test and
    // returns the error.
    if (mInterp && mSamples < gsl_interp_min_size(mInterp.get()))
        sLog.logError("gsl %s interpolation needs at least %d samples (%d provided)", gsl_interp_name(mInterp.get()),
                      static_cast<int>(gsl_interp_min_size(mInterp.get())), static_cast<int>(mSamples));
}

template <typename T>
gslResampler<T>::~gslResampler() {}

template <typename T>
ErrorValue gslResampler<T>::resample(matrix<T>& dst, const matrix<T>& src) {
    if (!mInterp || !mAccel) return ErrorValue("gsl interpolation objects could not be created");
    const unsigned int minSize = gsl_interp_min_size(mInterp.get());
    if (mSamples < minSize)
        return ErrorValue("gsl %s interpolation needs at least %d samples (%d provided)", gsl_interp_name(mInterp.get()),
                          static_cast<int>(minSize), static_cast<int>(mSamples));
    const double sx = this->scaleX, sy = this->scaleY;
    if (!isUsableScale(sx) || !isUsableScale(sy))
        return ErrorValue("invalid scale (scaleX=%f, scaleY=%f): scales must be finite and greater than 0", sx, sy);
    const long rows = dst.rows(), cols = dst.cols(), srcRows = src.rows(), srcCols = src.cols();
    if (rows < 1 || cols < 1) return ErrorValue();
    if (srcRows < 1 || srcCols < 1)
        return ErrorValue("cannot resample an empty image of %ldx%ld", srcCols, srcRows);

    const long n = static_cast<long>(mSamples);
    // Half width of the stencil around the centre sample, and of the destination border.
    const long half = n == 5 ? 2 : 1;
    const long border = half;
    double xa[5], ya[5];
    for (long y = 0; y < rows; ++y) {
        const long ry = clampIndex(std::trunc(y / sy + 0.5), srcRows);
        const T* s = src.row(static_cast<int32_t>(ry));
        T* d = dst.row(static_cast<int32_t>(y));
        // Only the destination row counts here: the stencil is horizontal, so no neighbouring
        // source rows are read.
        const bool rowInterior = y >= border && y <= rows - 1 - border;
        for (long x = 0; x < cols; ++x) {
            const double pos = x / sx;
            const double centre = std::trunc(pos + 0.5);
            // centre is compared as a double, so the cast to long below happens only once it is
            // known to be a valid column. With sx = 0.5, 8 source columns, 4 destination columns
            // and three points, x = 1 reads columns 1 to 3 around centre 2, while x = 3 is border
            // and copies column 6.
            const bool inside = rowInterior && x >= border && x <= cols - 1 - border && centre - half >= 0.0 &&
                                centre + half <= static_cast<double>(srcCols - 1);
            if (!inside) {
                d[x] = s[clampIndex(centre, srcCols)];
                continue;
            }
            const long xi = static_cast<long>(centre);
            if (n == 2) {
                // The centre sample itself is not used.
                xa[0] = static_cast<double>(xi - 1);
                xa[1] = static_cast<double>(xi + 1);
                ya[0] = s[xi - 1];
                ya[1] = s[xi + 1];
            } else {
                // For 5 points and centre 10 this takes columns 8 to 12.
                for (long k = 0; k < n; ++k) {
                    xa[k] = static_cast<double>(xi - half + k);
                    ya[k] = s[xi - half + k];
                }
            }
            double v = 0.0;
            // The abscissae increase strictly and pos lies between them, so neither call fails; the
            // statuses are checked all the same, and GSL's error handler is never reached.
            if (gsl_interp_init(mInterp.get(), xa, ya, mSamples) != GSL_SUCCESS ||
                gsl_interp_eval_e(mInterp.get(), xa, ya, pos, mAccel.get(), &v) != GSL_SUCCESS)
                return ErrorValue("gsl %s interpolation failed at row %ld, column %ld", gsl_interp_name(mInterp.get()),
                                  y, x);
            // The polynomial and spline curves can overshoot their samples, so the value may lie
            // outside 0..65535 before the clamp.
            d[x] = clampToSample(v);
        }
    }
    return ErrorValue();
}

template class gslResampler<unsigned short>;

} // namespace Orvik
