/*
 * Resamples one plane with the algorithm that the method number selects and reports failures as a
 * returned ErrorValue. Unit scales are copied first; then range tests try bilinear, nearest
 * neighbour, the filter methods and the GSL methods, and a number that fits none ends in an error.
 * The last two families check the scales and share runResampler. Resamplers are created per call,
 * so nothing carries over between planes.
 */
#include "plugins/scaling/resize/ResizePlane.h"

#include <cmath>
#include <memory>

#include "imagelib/BicubicReduceBy2.h"
#include "imagelib/DownsampleNN.h"
#include "imagelib/GenericResampler.h"
#include "imagelib/GslResampler.h"
#include "imagelib/Resample.h"
#include "imagelib/ResampleMethod.h"

namespace ResizeKernel {

namespace {

// The filter resamplers divide by their scales: a scale of 0 (an empty output side) or a non-finite
// one (an empty input side) has no filter.
ErrorValue checkFilterScales(double scaleX, double scaleY)
{
    // An output of 0 columns from 1920 gives 0 / 1920 = 0 and fails the third test; 1080 rows from
    // 0 give infinity and fail the second.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || !(scaleX > 0.0) || !(scaleY > 0.0))
        return ErrorValue("invalid resampling scale %g x %g", scaleX, scaleY);
    return ErrorValue();
}

ErrorValue runResampler(Orvik::Resampler<unsigned short>& resampler, Orvik::matrix<unsigned short>& out,
                        const Orvik::matrix<unsigned short>& in, double scaleX, double scaleY)
{
    // Both callers have already passed checkFilterScales, so for them the two scales are assigned
    // unchanged and the fallbacks do not apply.
    if (scaleX > 0.0) resampler.scaleX = scaleX;
    resampler.scaleY = scaleY > 0.0 ? scaleY : resampler.scaleX;
    return resampler.resample(out, in);
}

}  // namespace

ErrorValue resizePlane(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in, double scaleX,
                       double scaleY, int method)
{
    try {
        // Tested before the method, so even an undefined method number succeeds at unit scale.
        if (scaleX == 1.0 && scaleY == 1.0) {
            Orvik::matcopy(out, in);
            return ErrorValue();
        }
        if (method == Orvik::ResampleBilinear) {
            // The library takes the vertical scale first, the reverse of this function's order.
            ErrorValue err = Orvik::Resample(out, in, scaleY, scaleX, 0.0, 0.0, 0);
            if (err.isError()) return ErrorValue("Failed to resample the image bilinearly: %s", err.getMsg().c_str());
            return ErrorValue();
        }
        if (method == Orvik::ResampleNearestNeighbour) {
            // Gets no scales, only the two matrices.
            ErrorValue err = Orvik::downsamplePlaneNN(out, in);
            if (err.isError()) return ErrorValue("could not resample nearest neighbour");
            return ErrorValue();
        }
        // This range test and the GSL one below rely on the consecutive numbering of the methods.
        if (method >= Orvik::ResampleBicubic && method <= Orvik::ResampleBSplineGR) {
            const std::string name = Orvik::resampleMethodName(method);
            ErrorValue err = checkFilterScales(scaleX, scaleY);
            if (err.isError()) return err.prependMsg("could not resample %s", name.c_str());
            std::unique_ptr<Orvik::Resampler<unsigned short>> resampler;
            // 1920 x 1080 to 960 x 540 gives exactly 0.5 twice and halves; 960 x 544 gives a
            // vertical scale of about 0.504 and takes the generic filter.
            if (method == Orvik::ResampleBicubic && scaleX == 0.5 && scaleY == 0.5)
                resampler.reset(new Orvik::BicubicReduceBy2<unsigned short>());
            else
                resampler.reset(new Orvik::GenericResampler<unsigned short>(method));
            err = runResampler(*resampler, out, in, scaleX, scaleY);
            if (err.isError()) return err.prependMsg("could not resample %s", name.c_str());
            return ErrorValue();
        }
        if (method >= Orvik::ResampleGslBilinear && method <= Orvik::ResampleGslAkima) {
            ErrorValue err = checkFilterScales(scaleX, scaleY);
            if (err.isError()) return err.prependMsg("could not resample gsl");
            Orvik::gslResampler<unsigned short> resampler(method);
            err = runResampler(resampler, out, in, scaleX, scaleY);
            if (err.isError()) return err.prependMsg("could not resample gsl");
            return ErrorValue();
        }
        // Reached by negative numbers and by those above the GSL range.
        ErrorValue err(" undefined resizing method. Please send a \"setMethod\" message");
        return err.prependMsg(" could not resize");
    } catch (const ErrorValue& e) {
        return e;
    } catch (const std::exception& e) {
        return ErrorValue("resizing failed: %s", e.what());
    }
}

}  // namespace ResizeKernel
