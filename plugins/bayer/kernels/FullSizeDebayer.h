#pragma once
// Full-size in-place debayer steps on planes that each start out holding the same mosaic.
//
// A debayer is a green step, which completes plane 1 (writing colour sites only, so the green sites it
// reads are still the mosaic), then the red/blue step, which completes planes 0 and 2 from the finished
// green plane with a rule that interpolates one colour from two same-colour neighbours. Samples at their
// own sites are never written. The first and last two rows and columns follow border rules, so a stripe
// processed alone needs 4 rows of context above and below to match an undivided run.
//
// All steps need at least 2 rows and 2 columns (the callers check). Frames are even; an odd last row or
// column is filled from its neighbours like the other border samples, so every sample is written.

#include <cstdint>
#include <cstring>

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

namespace BayerKernels {

// Error value for an image the full-size steps cannot work on (fewer than 2 rows or columns), else none.
ErrorValue checkFullSize(int rows, int cols);

// A colour (red or blue) site has an odd row + column; the others are green.
inline bool isColourSite(int y, int x) { return ((x + y) & 1) != 0; }

// Number of colour sites x = first, first + 2, ... up to column W - 3 that a green pass interpolates
// between the border columns: (W - 4) / 2 on every row of an even width.
inline int innerSiteCount(int W, int first) { return first > W - 3 ? 0 : (W - 3 - first) / 2 + 1; }

// Fills the colour sites of row y of the green plane from their left and right neighbours; the last
// and first colour sites without a neighbour on one side copy their one green neighbour.
void fillGreenRow(const PlaneView& g, int y);
// fillGreenRow on rows 0, 1, H-2, H-1, then the colour sites of columns 0/1 and W-2/W-1 of every other
// row from the greens above and below.
void fillGreenBorder(const PlaneView& g);

// Green steps. threshold: below it (K30: |Hg - Vg|; NearestRel: both gradient sums) the four
// neighbours are averaged, otherwise the pair along the smoother direction.
void interpolateGreenK30(const PlaneView& g, int threshold);
// c: the mosaic the second differences of the centre's own colour are read from (plane 0).
void interpolateGreenNearestRel(const ConstPlaneView& c, const PlaneView& g, int threshold);
// The same for 12-bit samples: a horizontal or vertical pair mean is limited to 0..4095.
void interpolateGreen12Bit(const ConstPlaneView& c, const PlaneView& g, int threshold);
// The same choice, with the second differences read from the green plane itself as the pass leaves it,
// and the horizontal green differences kept in a three-row buffer. Throws ErrorValue when the buffer
// cannot be allocated.
void interpolateGreenNearestRelFast(const PlaneView& g, int threshold);
// The inner sites of that pass (after fillGreenBorder) in rows y0 .. y1 - 1 and columns x0 .. x1 - 1,
// limited to rows 2 .. H - 3 and columns 2 .. W - 3. A site reads two sites the whole-image order has
// written before it, (y, x - 2) and (y - 2, x), and two it has not written yet, (y, x + 2) and
// (y + 2, x). Tiles of rows and columns therefore give the whole-image result when each runs after the
// tile on its left and the one above it and before the one on its right and the one below it: all
// tiles of one anti-diagonal may run at once (a wavefront).
void interpolateGreenNearestRelFastSites(const PlaneView& g, int threshold, int y0, int y1, int x0, int x1);

// The green at a colour site from its four green neighbours, chosen by the horizontal and vertical
// measures h and v: the rounded mean of all four when both are below threshold, else the rounded mean
// of the pair along the smaller measure (the vertical pair on a tie).
inline int chooseGreen(int h, int v, int threshold, int N, int S, int W, int E) {
    if (h < threshold && v < threshold)
        return (N + S + W + E + 2) >> 2;
    if (h < v)
        return (W + E + 1) >> 1;
    return (N + S + 1) >> 1;
}

// Rules of the red/blue step: cA, cB the two same-colour neighbours, gA, gB their greens, g the
// centre's green.
struct K30Rule {
    // The colour mean corrected by the green difference, damped towards high green levels.
    uint16_t operator()(int cA, int cB, int gA, int gB, int g) const {
        const int gM = (gA + gB + 1) >> 1;
        const int cS = cA + cB;
        const int64_t d = g - gM;
        // 196608 = 3 * 65536; the product needs 64 bits; >> 37 floors (arithmetic shift).
        const int64_t t = (d * (196608 - gA - gB) * cS) >> 37;
        return clampSample(t + ((cS + 1) >> 1));
    }
};

// The ratio part of the NearestRel rules: ((g + 1) * c) / (gN + 1) from the neighbour whose green is
// nearer the centre's (a tie takes the second). With 16-bit operands the product is below 2^32, so the
// unsigned 32-bit quotient is the exact (truncated) one. A neighbour whose green is 0 says nothing about
// the ratio (the + 1 only keeps the division defined, and (g + 1) * c would put a bright dot on black):
// the mean of the two neighbours, (cA + cB) >> 1, stands in for it.
inline uint32_t nearestRelRatio(int cA, int cB, int gA, int gB, int g) {
    const int dA = gA > g ? gA - g : g - gA;
    const int dB = gB > g ? gB - g : g - gB;
    const bool first = dA < dB;
    const uint32_t c = static_cast<uint32_t>(first ? cA : cB);
    const uint32_t gn = static_cast<uint32_t>(first ? gA : gB);
    if (gn == 0)
        return static_cast<uint32_t>(cA + cB) >> 1;
    return (static_cast<uint32_t>(g + 1) * c) / (gn + 1);
}

struct NearestRelRule {
    uint16_t operator()(int cA, int cB, int gA, int gB, int g) const {
        const uint64_t v = ((static_cast<uint64_t>(cA + cB) >> 1) + nearestRelRatio(cA, cB, gA, gB, g)) >> 1;
        return static_cast<uint16_t>(v > 65535 ? 65535 : v);
    }
};

// The NearestRel rule for 12-bit samples: results limited to 0..4095. Samples beyond 12 bits give a
// defined (clamped) result: the ratio is exact for any 16-bit operands.
struct NearestRel12BitRule {
    uint16_t operator()(int cA, int cB, int gA, int gB, int g) const {
        const uint64_t v = ((static_cast<uint64_t>(cA + cB) >> 1) + nearestRelRatio(cA, cB, gA, gB, g)) >> 1;
        return static_cast<uint16_t>(v > 4095 ? 4095 : v);
    }
};

// One row of the vertical pass: out[x] = rule(above[x], below[x], gA[x], gB[x], g[x]) for x < n.
template <typename Rule>
inline void verticalRow(const Rule& rule, uint16_t* out, const uint16_t* above, const uint16_t* below,
                        const uint16_t* gA, const uint16_t* gB, const uint16_t* g, int n) {
    for (int x = 0; x < n; ++x)
        out[x] = rule(above[x], below[x], gA[x], gB[x], g[x]);
}

// The NearestRel rules' vertical row, written so the compiler vectorises it: the neighbour is selected
// without a branch and the ratio is taken in double precision. Bit-identical to the integer rule: the
// product (g + 1) * c is below 2^32, exact in a double, and its correctly rounded quotient by a divisor
// of at most 65536 lies less than half an ulp (2^-22) from the exact one, while a non-integer quotient
// is at least 1/65536 below the next integer, so truncation gives the integer quotient. The quotient is
// capped at 2 * limit + 1 before the conversion, which leaves the limited result unchanged. A neighbour
// green of 0 selects the mean of the two neighbours, as in nearestRelRatio.
void nearestRelVerticalRow(int limit, uint16_t* out, const uint16_t* above, const uint16_t* below,
                           const uint16_t* gA, const uint16_t* gB, const uint16_t* g, int n);

// One row of the horizontal pass: row[x] = rule(row[x - 1], row[x + 1], g[x - 1], g[x + 1], g[x]) for
// x = first, first + 2, ... while x < n - 1.
template <typename Rule>
inline void horizontalRow(const Rule& rule, uint16_t* row, const uint16_t* g, int first, int n) {
    for (int x = first; x < n - 1; x += 2)
        row[x] = rule(row[x - 1], row[x + 1], g[x - 1], g[x + 1], g[x]);
}

void nearestRelHorizontalRow(int limit, uint16_t* row, const uint16_t* g, int first, int n);

inline void horizontalRow(const NearestRelRule&, uint16_t* row, const uint16_t* g, int first, int n) {
    nearestRelHorizontalRow(65535, row, g, first, n);
}
inline void horizontalRow(const NearestRel12BitRule&, uint16_t* row, const uint16_t* g, int first, int n) {
    nearestRelHorizontalRow(4095, row, g, first, n);
}

inline void verticalRow(const NearestRelRule&, uint16_t* out, const uint16_t* above, const uint16_t* below,
                        const uint16_t* gA, const uint16_t* gB, const uint16_t* g, int n) {
    nearestRelVerticalRow(65535, out, above, below, gA, gB, g, n);
}
inline void verticalRow(const NearestRel12BitRule&, uint16_t* out, const uint16_t* above, const uint16_t* below,
                        const uint16_t* gA, const uint16_t* gB, const uint16_t* g, int n) {
    nearestRelVerticalRow(4095, out, above, below, gA, gB, g, n);
}

// The red/blue step's horizontal pass on rows y0 .. y1 - 1: red on red rows, blue on blue rows, each
// row from its own samples and its green row only.
template <typename Rule>
void interpolateRedBlueHorizontal(const PlaneView& r, const ConstPlaneView& g, const PlaneView& b, Rule rule, int y0,
                                  int y1) {
    const int W = r.cols;
    for (int y = y0; y < y1; ++y) {
        const uint16_t* gy = g.row(y);
        // A last column without a same-colour neighbour on its right (red rows of an odd width, blue
        // rows of an even one) copies its left one.
        if ((y & 1) == 0) {
            uint16_t* ry = r.row(y);
            horizontalRow(rule, ry, gy, 2, W);
            ry[0] = ry[1];
            if ((W & 1) != 0)
                ry[W - 1] = ry[W - 2];
        } else {
            uint16_t* by = b.row(y);
            horizontalRow(rule, by, gy, 1, W);
            if ((W & 1) == 0)
                by[W - 1] = by[W - 2];
        }
    }
}

// The rest of the red/blue step on rows y0 .. y1 - 1, once the horizontal pass is done on every row:
// blue row 0 copied from row 1, the vertical pass (red on blue rows, blue on red rows) from the rows
// above and below, the last row's missing colour (red for an even height) copied from row H-2. It
// writes only samples that the horizontal pass left and reads only samples that pass wrote, so row
// ranges may run at once.
template <typename Rule>
void interpolateRedBlueVertical(const PlaneView& r, const ConstPlaneView& g, const PlaneView& b, Rule rule, int y0,
                                int y1) {
    const int H = r.rows, W = r.cols;
    if (y0 == 0)
        std::memmove(b.row(0), b.row(1), sizeof(uint16_t) * static_cast<size_t>(W));
    const int last = y1 < H - 1 ? y1 : H - 1;
    for (int y = y0 > 1 ? y0 : 1; y < last; ++y) {
        const PlaneView& p = (y & 1) ? r : b;
        verticalRow(rule, p.row(y), p.row(y - 1), p.row(y + 1), g.row(y - 1), g.row(y + 1), g.row(y), W);
    }
    // The last row lacks the colour of the row below: red on a blue row (even height), blue on a red
    // row (odd height).
    if (y1 == H) {
        const PlaneView& p = (H & 1) ? b : r;
        std::memmove(p.row(H - 1), p.row(H - 2), sizeof(uint16_t) * static_cast<size_t>(W));
    }
}

// The red/blue step over the whole image: the horizontal pass, then the rest.
template <typename Rule>
void interpolateRedBlue(const PlaneView& r, const ConstPlaneView& g, const PlaneView& b, Rule rule) {
    interpolateRedBlueHorizontal(r, g, b, rule, 0, r.rows);
    interpolateRedBlueVertical(r, g, b, rule, 0, r.rows);
}

// Whole debayers on views of the three planes (each holding the mosaic on entry). They assume a size
// that checkFullSize accepts.
void debayerK30(const RgbViews& planes, int threshold);
void debayerNearestRel(const RgbViews& planes, int threshold);
void debayerNearestRelFast(const RgbViews& planes, int threshold);

// Planes 1 and 2 become copies of plane 0. Returns "CopyBayerToRGB failed" in front of the cause.
ErrorValue copyBayerToRgb(Image16& image);
// out: 3 planes of (H + 8) x (W + 8) with the default alignment; plane 0 the mosaic of bayer's plane 0
// inside a 4-pixel border mirrored about the first and last row and column (which keeps the phase).
// Needs at least 5 rows and 5 columns. Returns "ExpandBorder4Pixel failed" in front of the cause.
ErrorValue expandBorder4Pixel(const Image16& bayer, Image16& out, const Vexa::Memory::MemAllocator& allocator);

} // namespace BayerKernels
