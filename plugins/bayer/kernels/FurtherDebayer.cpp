/*
 * Debayers a three-plane image in place in two further ways, and can also zero the samples that a
 * plane did not measure. Both debayers check the size, take views of planes 0, 1 and 2, complete
 * green and then derive red and blue from it, so each plane must hold the mosaic on entry. The
 * 12-bit one can first even out the two kinds of green site through a factor table, and it ends by
 * shifting red and blue according to local green contrast.
 */
#include "plugins/bayer/kernels/FurtherDebayer.h"

#include <cstdlib>

#include "plugins/bayer/kernels/FullSizeDebayer.h"

namespace BayerKernels {

namespace {

// 12-bit samples give differences of -8190..8190, which differenceClass maps to rows 0..128; a
// difference of 0 gives 4127 >> 6 = 64, the middle row.
constexpr int kCrosstalkRows = 129;
constexpr int kCrosstalkCols = 15;

// Only the measured classes carry factors; every other class applies no correction. Columns 6..8 (an
// imbalance of -47..48) and the rows around a zero red-minus-blue difference are zero by construction.
// Below row 63 columns 0..5 are <= 0 and 9..14 >= 0; above row 65 the signs are reversed.
struct CrosstalkTable {
    double f[kCrosstalkRows][kCrosstalkCols] = {};
    CrosstalkTable() {
        // Row 40 serves differences of -3136..-3009, row 84 those of 2497..2624.
        const double row40[kCrosstalkCols] = {0, 0, 0, -0.018905, -0.014059, -0.008964, 0, 0, 0,
                                              0.009727, 0.014592, 0.019631, 0.025219, 0.030269, 0.030269};
        const double row84[kCrosstalkCols] = {0, 0, 0.030644, 0.023424, 0.017218, 0.010873, 0, 0, 0,
                                              -0.011348, -0.017205, -0.02337, -0.02965, -0.038538, -0.038538};
        for (int c = 0; c < kCrosstalkCols; ++c) {
            f[40][c] = row40[c];
            f[84][c] = row84[c];
        }
        f[33][10] = 0.011532;
    }
};

const CrosstalkTable kCrosstalk;

// Class of a red-minus-blue difference; (d + 1) / 2 truncates towards zero.
inline int differenceClass(int d) { return (((d + 1) / 2) + 4127) >> 6; }

// The cast truncates towards zero and the result may be negative or above 4095, so callers clamp
// it.
inline int64_t correctedGreen(int d, double factor, int green) {
    const int64_t v = static_cast<int64_t>(static_cast<double>(d) * factor + static_cast<double>(green));
    return v;
}

} // namespace

double crosstalkFactor(int row, int column) {
    // Differences of samples beyond 12 bits fall outside the table: no correction for them.
    if (row < 0 || row >= kCrosstalkRows || column < 0 || column >= kCrosstalkCols)
        return 0.0;
    return kCrosstalk.f[row][column];
}

// Corrects greens in pairs, (y, x) on a red row and (y + 1, x + 1) on a blue row, writing plane 1
// only. With Gr = 1100, Gb = 1000 and dR = 2500, the row is 84 and the column (4211 >> 5) - 121 =
// 10; the factor -0.017205 takes about 43 off, and Gr becomes 1056.
void correctGreenCrosstalk(const RgbViews& planes) {
    const int H = planes.rows(), W = planes.cols();
    const PlaneView& m = planes.r; // the mosaic
    // The bounds keep y + 2 and x + 2 inside the plane, so an image with fewer than 5 rows or
    // columns is left unchanged.
    for (int y = 2; y < H - 2; y += 2) {
        const uint16_t* mm1 = m.row(y - 1);
        const uint16_t* m0 = m.row(y);
        const uint16_t* mp1 = m.row(y + 1);
        const uint16_t* mp2 = m.row(y + 2);
        uint16_t* g0 = planes.g.row(y);
        uint16_t* g1 = planes.g.row(y + 1);
        const uint16_t* gb = planes.b.row(y + 1);
        for (int x = 2; x < W - 2; x += 2) {
            const int Gr = g0[x];
            const int Gb = gb[x + 1];
            // Imbalance class; a class outside the table's columns gives factor 0.
            const int k = ((Gr - Gb + 4111) >> 5) - 121;
            // The neighbours come from plane 0, which is not written here, so one correction never
            // feeds into the next.
            const int dR = m0[x - 1] + m0[x + 1] - mm1[x] - mp1[x];
            const double fR = crosstalkFactor(differenceClass(dR), k);
            g0[x] = clamp12(correctedGreen(dR, fR, Gr));
            const int dB = m0[x + 1] + mp2[x + 1] - mp1[x] - mp1[x + 2];
            // Red lies above and below this site but left and right of the Gr site, so the factor
            // changes sign: equal differences push the two greens in opposite directions.
            const double fB = -crosstalkFactor(differenceClass(dB), k);
            g1[x + 1] = clamp12(correctedGreen(dB, fB, Gb));
        }
    }
}

// Adds one offset d to red and blue, taken from the green Laplacian L with a gain of about 1 + g /
// 512. For g = 1024, L = 40 gives t = 120 and d = 15 - 8 = 7, while L = -40 gives t = -120 and d =
// -60 + 8 = -52. Needs all three planes complete.
void sharpenRedBlue12Bit(const RgbViews& planes) {
    const int H = planes.rows(), W = planes.cols();
    for (int y = 2; y <= H - 3; ++y) {
        const uint16_t* gm1 = planes.g.row(y - 1);
        uint16_t* g0 = planes.g.row(y);
        const uint16_t* gp1 = planes.g.row(y + 1);
        uint16_t* r = planes.r.row(y);
        uint16_t* b = planes.b.row(y);
        for (int x = 2; x <= W - 3; ++x) {
            const int64_t g = g0[x];
            const int64_t L = 4 * g - g0[x - 1] - gm1[x] - g0[x + 1] - gp1[x];
            // 64 bits: the product of two 16-bit-range values overflows 32.
            const int64_t t = (g * L) / 512 + L;
            int64_t d;
            if (t > 0) {
                d = t / 8;
                if (d > 32)
                    d = d / 8 + 32;
                // Together with the + 8 of the other branch this makes a dead zone: t from -17 to
                // 71 leaves d at 0.
                d -= 8;
                if (d < 0)
                    d = 0;
            } else {
                d = t / 2;
                if (d < -64)
                    d = d / 8 - 64;
                d += 8;
                if (d > 0)
                    d = 0;
            }
            r[x] = clamp12(r[x] + d);
            b[x] = clamp12(b[x] + d);
            // Limited only after L has used the full value. Inner neighbours to the left and above
            // are already limited by then, so the scan order affects results where green exceeds
            // 4095.
            if (g0[x] > 4095)
                g0[x] = 4095;
        }
    }
}

// The threshold is compared with bare second differences, without the green gradient sums that
// interpolateGreenNearestRel adds, so the same number acts differently in the two.
void interpolateGreenLaplacian(const RgbViews& planes, int threshold) {
    const PlaneView& g = planes.g;
    const PlaneView& c = planes.r;
    const int H = g.rows, W = g.cols;
    fillGreenBorder(g);
    if (H - 2 <= 2)
        return;
    for (int y = 2; y <= H - 3; ++y) {
        const uint16_t* gm1 = g.row(y - 1);
        uint16_t* g0 = g.row(y);
        const uint16_t* gp1 = g.row(y + 1);
        const uint16_t* cm2 = c.row(y - 2);
        const uint16_t* c0 = c.row(y);
        const uint16_t* cp2 = c.row(y + 2);
        int x = (y & 1) ? 2 : 3;
        // Odd widths have one more colour site on the rows that start at column 2.
        const int sites = innerSiteCount(W, x);
        for (int i = 0; i < sites; ++i, x += 2) {
            const int ch = std::abs(c0[x - 2] - 2 * c0[x] + c0[x + 2]);
            const int cv = std::abs(cm2[x] - 2 * c0[x] + cp2[x]);
            const int N = gm1[x], S = gp1[x], Wv = g0[x - 1], E = g0[x + 1];
            // Only green sites are read from plane 1 and only colour sites are written, so the
            // order of sites does not matter.
            g0[x] = static_cast<uint16_t>(chooseGreen(ch, cv, threshold, N, S, Wv, E));
        }
    }
}

ErrorValue debayerSharpened12Bit(Image16& image, int threshold, bool crosstalkCorrection) {
    ErrorValue err = checkFullSize(image.height(), image.width());
    if (err.isError())
        return err;
    const RgbViews planes{viewOf(color(image, 0)), viewOf(color(image, 1)), viewOf(color(image, 2))};
    if (crosstalkCorrection)
        correctGreenCrosstalk(planes);
    // Runs before the red/blue step because that step overwrites the blue samples in plane 0,
    // which the second differences on blue rows need.
    interpolateGreenNearestRel(asConst(planes.r), planes.g, threshold);
    interpolateRedBlue(planes.r, asConst(planes.g), planes.b, K30Rule());
    sharpenRedBlue12Bit(planes);
    return ErrorValue();
}

ErrorValue debayerLaplacian(Image16& image, int threshold) {
    ErrorValue err = checkFullSize(image.height(), image.width());
    if (err.isError())
        return err;
    const RgbViews planes{viewOf(color(image, 0)), viewOf(color(image, 1)), viewOf(color(image, 2))};
    interpolateGreenLaplacian(planes, threshold);
    interpolateRedBlue(planes.r, asConst(planes.g), planes.b, DifferenceRule());
    return ErrorValue();
}

// Leaves each sample only in the plane of its own colour. No neighbours are read, so there is no
// minimum size to check.
ErrorValue clearUnsampledColors(Image16& image) {
    const RgbViews planes{viewOf(color(image, 0)), viewOf(color(image, 1)), viewOf(color(image, 2))};
    const int H = planes.rows(), W = planes.cols();
    for (int y = 0; y < H; ++y) {
        uint16_t* r = planes.r.row(y);
        uint16_t* g = planes.g.row(y);
        uint16_t* b = planes.b.row(y);
        for (int x = 0; x < W; ++x) {
            if (((x + y) & 1) == 0) { // green
                r[x] = 0;
                b[x] = 0;
            } else if ((y & 1) == 0) { // red
                g[x] = 0;
                b[x] = 0;
            } else { // blue
                r[x] = 0;
                g[x] = 0;
            }
        }
    }
    return ErrorValue();
}

} // namespace BayerKernels
