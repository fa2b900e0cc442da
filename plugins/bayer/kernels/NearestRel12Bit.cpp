/*
 * Runs the 12-bit debayer in place on an image's planes, green first and then red and blue, by
 * handing views of the planes to the shared full-size kernels. The order matters because the
 * second step reads the finished plane 1 and overwrites plane 0. The step functions return
 * silently on a size that DebayerNearestRel12BitOrig reports as an error.
 */
#include "plugins/bayer/kernels/NearestRel12Bit.h"

#include "plugins/bayer/kernels/FullSizeDebayer.h"

using namespace BayerKernels;

ErrorValue DebayerNearestRel12BitOrig(Image16& image, int threshold) {
    ErrorValue err = checkFullSize(image.height(), image.width());
    if (err.isError())
        return err;
    InterpolateGreen12Bit(image, threshold);
    InterpolateRedBlue12Bit(image);
    return ErrorValue();
}

void FillGreenRow12Bit(Image16& image, int row) {
    PlaneView g = viewOf(color(image, 1));
    if (g.cols < 2 || row < 0 || row >= g.rows)
        return;
    fillGreenRow(g, row);
}

void FillGreenBorder12Bit(Image16& image) {
    PlaneView g = viewOf(color(image, 1));
    if (checkFullSize(g.rows, g.cols).isError())
        return;
    fillGreenBorder(g);
}

void InterpolateGreen12Bit(Image16& image, int threshold) {
    // Plane 0 must still be the untouched mosaic here, so this cannot run after
    // InterpolateRedBlue12Bit.
    const Plane16& c = color(image, 0);
    PlaneView g = viewOf(color(image, 1));
    if (checkFullSize(g.rows, g.cols).isError())
        return;
    interpolateGreen12Bit(viewOf(c), g, threshold);
}

void InterpolateRedBlue12Bit(Image16& image) {
    PlaneView r = viewOf(color(image, 0));
    PlaneView g = viewOf(color(image, 1));
    PlaneView b = viewOf(color(image, 2));
    if (checkFullSize(g.rows, g.cols).isError())
        return;
    interpolateRedBlue(r, asConst(g), b, NearestRel12BitRule());
}
