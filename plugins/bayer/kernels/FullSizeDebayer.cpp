#include "plugins/bayer/kernels/FullSizeDebayer.h"

#include <cstdlib>

#include "imagelib/ImgAlignment.h"

namespace BayerKernels {

namespace {

inline int absDiff(int a, int b) { return a > b ? a - b : b - a; }

// Rows y-2 .. y+2 of the green plane around a colour row y.
struct GreenRows {
    const uint16_t* m2;
    const uint16_t* m1;
    uint16_t* c;
    const uint16_t* p1;
    const uint16_t* p2;
    GreenRows(const PlaneView& g, int y) : m2(g.row(y - 2)), m1(g.row(y - 1)), c(g.row(y)), p1(g.row(y + 1)), p2(g.row(y + 2)) {}
};

// Vertical gradient sum Vg at column x (all reads at green sites).
inline int verticalGradient(const GreenRows& r, int x) {
    const int N = r.m1[x], S = r.p1[x], W = r.c[x - 1], E = r.c[x + 1];
    return 2 * absDiff(N, S) + absDiff(r.m2[x - 1], W) + absDiff(W, r.p2[x - 1]) + absDiff(r.m2[x + 1], E) +
           absDiff(E, r.p2[x + 1]);
}

// Horizontal gradient sum Hg at column x.
inline int horizontalGradient(const GreenRows& r, int x) {
    const int N = r.m1[x], S = r.p1[x], W = r.c[x - 1], E = r.c[x + 1];
    return 2 * absDiff(W, E) + absDiff(r.m1[x - 2], N) + absDiff(N, r.m1[x + 2]) + absDiff(r.p1[x - 2], S) +
           absDiff(S, r.p1[x + 2]);
}

inline int mean4(const GreenRows& r, int x) { return (r.m1[x] + r.p1[x] + r.c[x - 1] + r.c[x + 1] + 2) >> 2; }
inline int vert(const GreenRows& r, int x) { return (r.m1[x] + r.p1[x] + 1) >> 1; }
inline int horz(const GreenRows& r, int x) { return (r.c[x - 1] + r.c[x + 1] + 1) >> 1; }

// Second differences of the centre's own colour, read from plane c.
inline int secondDiffH(const uint16_t* cy, int x) { return std::abs(cy[x - 2] - 2 * cy[x] + cy[x + 2]); }
inline int secondDiffV(const uint16_t* cm2, const uint16_t* cy, const uint16_t* cp2, int x) {
    return std::abs(cm2[x] - 2 * cy[x] + cp2[x]);
}

// First colour site of row y in the NearestRel passes: 3 on red rows, 2 on blue rows.
inline int firstNearestRelSite(int y) { return (y & 1) ? 2 : 3; }

} // namespace

ErrorValue checkFullSize(int rows, int cols) {
    if (rows < 2 || cols < 2)
        return ErrorValue("cannot debayer: image size %dx%d is below 2x2", cols, rows);
    return ErrorValue();
}

void fillGreenRow(const PlaneView& g, int y) {
    const int W = g.cols;
    uint16_t* row = g.row(y);
    if ((y & 1) == 0) {
        for (int x = 1; x < W - 1; x += 2)
            row[x] = static_cast<uint16_t>((row[x - 1] + row[x + 1] + 1) >> 1);
    } else {
        row[0] = row[1];
        for (int x = 2; x < W - 1; x += 2)
            row[x] = static_cast<uint16_t>((row[x - 1] + row[x + 1] + 1) >> 1);
    }
    // The last column has a green neighbour on its left only; it is a colour site on red rows of an
    // even width and on blue rows of an odd one.
    if (isColourSite(y, W - 1))
        row[W - 1] = row[W - 2];
}

namespace {
void fillGreenSideColumns(const PlaneView& g) {
    const int H = g.rows, W = g.cols;
    for (int y = 2; y <= H - 3; ++y) {
        const uint16_t* above = g.row(y - 1);
        const uint16_t* below = g.row(y + 1);
        uint16_t* row = g.row(y);
        // The outermost colour site on each side (the right one depends on the width's parity).
        const int a = (y & 1) ? 0 : 1;
        const int b = isColourSite(y, W - 1) ? W - 1 : W - 2;
        row[a] = static_cast<uint16_t>((above[a] + below[a] + 1) >> 1);
        row[b] = static_cast<uint16_t>((above[b] + below[b] + 1) >> 1);
    }
}
} // namespace

void fillGreenBorder(const PlaneView& g) {
    const int H = g.rows;
    fillGreenRow(g, 0);
    fillGreenRow(g, 1);
    fillGreenRow(g, H - 2);
    fillGreenRow(g, H - 1);
    fillGreenSideColumns(g);
}

void interpolateGreenK30(const PlaneView& g, int threshold) {
    const int H = g.rows, W = g.cols;
    fillGreenRow(g, 0);
    fillGreenRow(g, 1);
    for (int y = 2; y <= H - 3; ++y) {
        const GreenRows r(g, y);
        // Colour sites: odd columns on red rows, even ones on blue rows.
        for (int x = (y & 1) ? 2 : 3; x <= W - 3; x += 2) {
            const int hg = horizontalGradient(r, x);
            const int vg = verticalGradient(r, x);
            int v;
            if (absDiff(hg, vg) < threshold)
                v = mean4(r, x);
            else if (hg >= vg)
                v = vert(r, x);
            else
                v = horz(r, x);
            r.c[x] = static_cast<uint16_t>(v);
        }
    }
    fillGreenRow(g, H - 2);
    fillGreenRow(g, H - 1);
    fillGreenSideColumns(g);
}

namespace {
// Clamp12: directional values are limited to 0..4095 (the 12-bit form); the mean of four is not.
template <bool Clamp12>
void interpolateGreenNearestRelT(const ConstPlaneView& c, const PlaneView& g, int threshold) {
    const int H = g.rows, W = g.cols;
    fillGreenBorder(g);
    if (H - 2 <= 2)
        return;
    for (int y = 2; y <= H - 3; ++y) {
        const GreenRows r(g, y);
        const uint16_t* cm2 = c.row(y - 2);
        const uint16_t* cy = c.row(y);
        const uint16_t* cp2 = c.row(y + 2);
        int x = firstNearestRelSite(y);
        const int sites = innerSiteCount(W, x);
        for (int i = 0; i < sites; ++i, x += 2) {
            const int h = horizontalGradient(r, x) + secondDiffH(cy, x);
            const int v = verticalGradient(r, x) + secondDiffV(cm2, cy, cp2, x);
            int out;
            if (h < threshold && v < threshold)
                out = mean4(r, x);
            else if (h < v)
                out = Clamp12 ? clamp12(horz(r, x)) : horz(r, x);
            else
                out = Clamp12 ? clamp12(vert(r, x)) : vert(r, x);
            r.c[x] = static_cast<uint16_t>(out);
        }
    }
}
} // namespace

void interpolateGreenNearestRel(const ConstPlaneView& c, const PlaneView& g, int threshold) {
    interpolateGreenNearestRelT<false>(c, g, threshold);
}

void interpolateGreen12Bit(const ConstPlaneView& c, const PlaneView& g, int threshold) {
    interpolateGreenNearestRelT<true>(c, g, threshold);
}

void interpolateGreenNearestRelFast(const PlaneView& g, int threshold) {
    const int H = g.rows, W = g.cols;
    fillGreenBorder(g);
    interpolateGreenNearestRelFastSites(g, threshold, 2, H - 2, 2, W - 2);
}

void interpolateGreenNearestRelFastSites(const PlaneView& g, int threshold, int y0, int y1, int x0, int x1) {
    const int H = g.rows, W = g.cols;
    if (y0 < 2)
        y0 = 2;
    if (y1 > H - 2)
        y1 = H - 2;
    if (x0 < 2)
        x0 = 2;
    if (x1 > W - 2)
        x1 = W - 2;
    if (y0 >= y1 || x0 >= x1)
        return;
    // |G[r][x] - G[r][x + 2]| at the green sites x of rows y - 1, y and y + 1, in slot r mod 3, for x
    // from x0 - 2 (stored at x - base). Only green sites are read, which the pass never writes, so a
    // row's differences stay valid while it is in the buffer and a tile never reads a sample that a
    // tile running beside it writes.
    const int base = x0 - 2;
    const int span = x1 - base;
    Plane16 cache(3, span, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    auto fillRow = [&](int rowIndex) {
        const uint16_t* src = g.row(rowIndex);
        uint16_t* dst = cache.row(rowIndex % 3);
        for (int x = base + ((rowIndex + base) & 1); x < x1 && x + 2 < W; x += 2)
            dst[x - base] = static_cast<uint16_t>(absDiff(src[x], src[x + 2]));
    };
    fillRow(y0 - 1);
    fillRow(y0);
    for (int y = y0; y < y1; ++y) {
        fillRow(y + 1);
        const uint16_t* dm1 = cache.row((y - 1) % 3) - base;
        const uint16_t* dp1 = cache.row((y + 1) % 3) - base;
        const GreenRows r(g, y);
        // The first colour site of the row at or after x0.
        int x = firstNearestRelSite(y);
        if (x < x0)
            x += ((x0 - x + 1) / 2) * 2;
        for (; x < x1 && x <= W - 3; x += 2) {
            const int N = r.m1[x], S = r.p1[x], Wv = r.c[x - 1], E = r.c[x + 1];
            const int hg = 2 * absDiff(Wv, E) + dm1[x - 2] + dm1[x] + dp1[x - 2] + dp1[x];
            const int vg = verticalGradient(r, x);
            // Same-colour neighbours read from the green plane in its current state.
            const int ch = std::abs(r.c[x - 2] - 2 * r.c[x] + r.c[x + 2]);
            const int cv = std::abs(r.m2[x] - 2 * r.c[x] + r.p2[x]);
            const int h = hg + ch;
            const int v = vg + cv;
            r.c[x] = static_cast<uint16_t>(chooseGreen(h, v, threshold, N, S, Wv, E));
        }
    }
}

namespace {
// The NearestRel rule limited to `limit`, branch-free, with the ratio in double precision (see
// nearestRelVerticalRow in the header for why this is exact).
inline uint16_t nearestRelDouble(int limit, double cap, int cA, int cB, int ga, int gb, int gc) {
    const int dA = ga > gc ? ga - gc : gc - ga;
    const int dB = gb > gc ? gb - gc : gc - gb;
    const bool first = dA < dB;
    const int gn = first ? ga : gb;
    // A neighbour green of 0 takes the mean instead of the ratio: 1 * mean / (0 + 1), exact. The choice
    // is a bit mask on the integer operands: gcc leaves a loop with a select on the quotient, or a
    // conditional select on these ints, unvectorised (about 3x slower).
    const int mean = (cA + cB) >> 1;
    const int sel = first ? cA : cB;
    const int zeroMask = -static_cast<int>(gn == 0);
    const int c = (mean & zeroMask) | (sel & ~zeroMask);
    const int scale = ((gc + 1) & ~zeroMask) | (1 & zeroMask);
    double q = (static_cast<double>(scale) * static_cast<double>(c)) / static_cast<double>(gn + 1);
    q = q < cap ? q : cap;
    const int v = (((cA + cB) >> 1) + static_cast<int>(q)) >> 1;
    return static_cast<uint16_t>(v > limit ? limit : v);
}
} // namespace

void nearestRelHorizontalRow(int limit, uint16_t* row, const uint16_t* g, int first, int n) {
    const double cap = 2.0 * limit + 1.0;
    for (int x = first; x < n - 1; x += 2)
        row[x] = nearestRelDouble(limit, cap, row[x - 1], row[x + 1], g[x - 1], g[x + 1], g[x]);
}

void nearestRelVerticalRow(int limit, uint16_t* __restrict out, const uint16_t* __restrict above,
                           const uint16_t* __restrict below, const uint16_t* __restrict gA,
                           const uint16_t* __restrict gB, const uint16_t* __restrict g, int n) {
    const double cap = 2.0 * limit + 1.0;
    for (int x = 0; x < n; ++x)
        out[x] = nearestRelDouble(limit, cap, above[x], below[x], gA[x], gB[x], g[x]);
}

void debayerK30(const RgbViews& planes, int threshold) {
    interpolateGreenK30(planes.g, threshold);
    interpolateRedBlue(planes.r, asConst(planes.g), planes.b, K30Rule());
}

void debayerNearestRel(const RgbViews& planes, int threshold) {
    interpolateGreenNearestRel(asConst(planes.r), planes.g, threshold);
    interpolateRedBlue(planes.r, asConst(planes.g), planes.b, NearestRelRule());
}

void debayerNearestRelFast(const RgbViews& planes, int threshold) {
    interpolateGreenNearestRelFast(planes.g, threshold);
    interpolateRedBlue(planes.r, asConst(planes.g), planes.b, NearestRelRule());
}

ErrorValue copyBayerToRgb(Image16& image) {
    try {
        matcopy(color(image, 1), color(image, 0));
        matcopy(color(image, 2), color(image, 0));
    } catch (ErrorValue& e) {
        e.prependMsg("CopyBayerToRGB failed");
        return e;
    }
    return ErrorValue();
}

ErrorValue expandBorder4Pixel(const Image16& bayer, Image16& out, const Vexa::Memory::MemAllocator& allocator) {
    try {
        // A reference of our own keeps the mosaic alive when out is the very image it came from.
        const Plane16 src = color(bayer, 0);
        const int H = src.rows(), W = src.cols();
        // The mirror reads 4 samples beyond the first and last row and column.
        if (H < 5 || W < 5)
            throw ErrorValue("image size %dx%d is too small for a 4-pixel mirrored border (at least 5x5)", W, H);
        out.adjust(3, H + 8, W + 8, Orvik::ImgAlignment(), allocator);
        Plane16& o = out[0];
        o.paste(src, 4, 4);
        for (int y = 0; y < H; ++y) {
            const uint16_t* s = src.row(y);
            uint16_t* d = o.row(y + 4);
            for (int i = 0; i < 4; ++i) {
                d[i] = s[4 - i];
                d[W + 4 + i] = s[W - 2 - i];
            }
        }
        const size_t rowBytes = sizeof(uint16_t) * static_cast<size_t>(W + 8);
        for (int i = 0; i < 4; ++i) {
            std::memcpy(o.row(i), o.row(8 - i), rowBytes);
            std::memcpy(o.row(H + 4 + i), o.row(H + 2 - i), rowBytes);
        }
    } catch (ErrorValue& e) {
        e.prependMsg("ExpandBorder4Pixel failed");
        return e;
    }
    return ErrorValue();
}

} // namespace BayerKernels
