/*
 * Adapts the view-level kernels to the debayer interface. Most operations pass straight through to
 * one kernel function, while DebayerK30, DebayerNearestRel and DebayerNearestRelFast are put
 * together here from views of the three planes. Those three check the image size first and return
 * that error before any sample is touched; a missing plane leaves them as an exception from
 * color() instead.
 */
#include "plugins/bayer/kernels/DeBayer.h"

#include "plugins/bayer/kernels/FullSizeDebayer.h"
#include "plugins/bayer/kernels/FurtherDebayer.h"
#include "plugins/bayer/kernels/HalfSizeDebayer.h"

using namespace BayerKernels;

ErrorValue DeBayer<16>::CopyBayerToRGB(Image& image) { return copyBayerToRgb(image); }

ErrorValue DeBayer<16>::ExpandBorder4Pixel(const Image& bayer, Image& out, const Vexa::Memory::MemAllocator& allocator) {
    return expandBorder4Pixel(bayer, out, allocator);
}

ErrorValue DeBayer<16>::DebayerK30(Image& image, int threshold, bool /*borderHandling*/) {
    ErrorValue err = checkFullSize(image.height(), image.width());
    if (err.isError())
        return err;
    // All three planes are reached before anything is written.
    const RgbViews planes{viewOf(color(image, 0)), viewOf(color(image, 1)), viewOf(color(image, 2))};
    debayerK30(planes, threshold);
    return ErrorValue();
}

ErrorValue DeBayer<16>::DebayerNearestRel(Image& image, int threshold) {
    ErrorValue err = checkFullSize(image.height(), image.width());
    if (err.isError())
        return err;
    const PlaneView r = viewOf(color(image, 0));
    const PlaneView g = viewOf(color(image, 1));
    // Green has to be finished first, because interpolateRedBlue takes the green plane as its
    // read-only input and would otherwise work from raw mosaic values. Plane 0 is passed read-only
    // here and becomes writable only in the next step.
    interpolateGreenNearestRel(asConst(r), g, threshold);
    interpolateRedBlue(r, asConst(g), viewOf(color(image, 2)), NearestRelRule());
    return ErrorValue();
}

ErrorValue DeBayer<16>::DebayerNearestRelFast(Image& image, int threshold) {
    ErrorValue err = checkFullSize(image.height(), image.width());
    if (err.isError())
        return err;
    const PlaneView r = viewOf(color(image, 0));
    const PlaneView g = viewOf(color(image, 1));
    // Receives the green plane alone, so that plane must already hold the mosaic on entry, as
    // CopyBayerToRGB leaves it. The red and blue step is the same as in DebayerNearestRel; only
    // the green estimate differs.
    interpolateGreenNearestRelFast(g, threshold);
    interpolateRedBlue(r, asConst(g), viewOf(color(image, 2)), NearestRelRule());
    return ErrorValue();
}

ErrorValue DeBayer<16>::DebayerSharpened12Bit(Image& image, int threshold, bool crosstalkCorrection) {
    return debayerSharpened12Bit(image, threshold, crosstalkCorrection);
}

ErrorValue DeBayer<16>::DebayerLaplacian(Image& image, int threshold) { return debayerLaplacian(image, threshold); }

ErrorValue DeBayer<16>::ClearUnsampledColors(Image& image) { return clearUnsampledColors(image); }

ErrorValue DeBayer<16>::DebayerBilinear(Image& out, const Image& in, const double gains[3], int dataOffset) {
    return debayerBilinear(out, in, gains, dataOffset);
}

ErrorValue DeBayer<16>::DebayerHalfSize(Image& out, const Image& in) { return debayerHalfSize(out, in); }

ErrorValue DeBayer<16>::DebayerSeparate(Image& out, const Image& in, double weight, bool alternating) {
    return debayerSeparate(out, in, weight, alternating);
}

ErrorValue DeBayer<16>::DebayerVerySimple(Image& out, const Image& in) { return debayerVerySimple(out, in); }
