/*
 * Turns a mosaic into red, green and blue by handling each 2 x 2 cell on its own, either to one
 * output pixel per cell or to a full-size image in flat blocks. The image-level functions at the
 * end check sizes and planes, build views and hand them to the view kernels of the same names. The
 * half-size kernels share one cell walk and differ only in the small function they give it. No
 * state outlives a call, so separate stripes of output rows can be computed independently.
 */
#include "plugins/bayer/kernels/HalfSizeDebayer.h"

#include <algorithm>
#include <cstring>

namespace BayerKernels {

namespace {

// 0 below 0 (and for NaN, which an out-of-range gain can produce), 65535 above, else truncated.
inline uint16_t saturate(float v) {
    // The negated test is also true for NaN; a plain v < 0 would let NaN through to the cast,
    // whose result would then be undefined.
    if (!(v >= 0.0f))
        return 0;
    // Must come before the cast, since converting a float beyond the range of uint16_t is
    // undefined.
    if (v > 65535.0f)
        return 65535;
    return static_cast<uint16_t>(v);
}

// Needs at least three planes, so callers run their plane check first.
RgbViews viewsOf(Image16& out) { return RgbViews{viewOf(out[0]), viewOf(out[1]), viewOf(out[2])}; }

ErrorValue checkHalfSize(const Image16& out, const Image16& in) {
    // Doubling the output size, rather than halving the input, also rejects odd inputs: 5 input
    // rows match neither 2 nor 3 output rows.
    if (out.height() * 2 != in.height() || out.width() * 2 != in.width())
        return ErrorValue("cannot debayer : output image size (%dx%d) is not half of input image size (%dx%d)",
                          out.width(), out.height(), in.width(), in.height());
    if (out.numPlanes() < 3)
        return ErrorValue("cannot debayer: output image has less than 3 color channels");
    return ErrorValue();
}

// Walks the 2x2 cells of the mosaic (green, red above; blue, green below), one output pixel each:
// quad(red, green of the top row, green of the bottom row, blue, y, r, g, b) writes the pixel.
template <typename Quad>
void forEachQuad(const RgbViews& out, const ConstPlaneView& in, Quad quad) {
    // The output view alone sets the extent, so the input view must hold at least twice as many
    // rows and columns.
    const int rows = out.rows(), cols = out.cols();
    for (int y = 0; y < rows; ++y) {
        const uint16_t* top = in.row(2 * y);
        const uint16_t* bottom = in.row(2 * y + 1);
        uint16_t* r = out.r.row(y);
        uint16_t* g = out.g.row(y);
        uint16_t* b = out.b.row(y);
        for (int x = 0; x < cols; ++x)
            quad(top[2 * x + 1], top[2 * x], bottom[2 * x + 1], bottom[2 * x], y, r[x], g[x], b[x]);
    }
}

// Red and blue are copied unchanged; only the green rule varies. It receives y counted from the
// first row of the view, not of the frame.
template <typename Green>
void halfSizeLoop(const RgbViews& out, const ConstPlaneView& in, Green green) {
    forEachQuad(out, in,
                [&green](uint16_t red, uint16_t gr, uint16_t gb, uint16_t blue, int y, uint16_t& r, uint16_t& g,
                         uint16_t& b) {
                    r = red;
                    g = green(gr, gb, y);
                    b = blue;
                });
}

} // namespace

// With gain 2 and offset 64 the additive term is (1 - 2) * 64 + 0.5 = -63.5. A sample of 100 then
// gives 200 - 63.5 = 136.5, cut to 136, which is 64 + 2 * 36.
BilinearConstants BilinearConstants::make(const double gains[3], int dataOffset) {
    BilinearConstants k;
    k.gR = static_cast<float>(gains[0]);
    k.gG = static_cast<float>(gains[1]);
    k.gB = static_cast<float>(gains[2]);
    const float o = static_cast<float>(dataOffset);
    // Worked out in double from the single-precision values, then rounded to single precision.
    k.aR = static_cast<float>((1.0 - static_cast<double>(k.gR)) * static_cast<double>(o) + 0.5);
    k.aG = static_cast<float>((1.0 - static_cast<double>(k.gG)) * static_cast<double>(o) + 0.5);
    k.aB = static_cast<float>((1.0 - static_cast<double>(k.gB)) * static_cast<double>(o) + 0.5);
    k.hG = static_cast<float>(static_cast<double>(k.gG) * 0.5);
    return k;
}

void debayerBilinear(const RgbViews& out, const ConstPlaneView& in, const BilinearConstants& k) {
    forEachQuad(out, in,
                [&k](uint16_t red, uint16_t gr, uint16_t gb, uint16_t blue, int, uint16_t& r, uint16_t& g,
                     uint16_t& b) {
                    r = saturate(static_cast<float>(red) * k.gR + k.aR);
                    // The green sum is at most 131070, which int and float both hold exactly; hG
                    // carries the halving along with the gain.
                    g = saturate(static_cast<float>(gr + gb) * k.hG + k.aG);
                    b = saturate(static_cast<float>(blue) * k.gB + k.aB);
                });
}

void debayerHalfSize(const RgbViews& out, const ConstPlaneView& in) {
    // An odd sum rounds up: greens 10 and 11 give 11, whereas the Average mode of debayerSeparate
    // gives 10.
    halfSizeLoop(out, in, [](int gr, int gb, int) { return static_cast<uint16_t>((gr + gb + 1) >> 1); });
}

ErrorValue SeparateGreen::choose(double weight, bool alternating, SeparateGreen& result) {
    // Resetting first means a rejected weight leaves Average with wi 0, not the settings of an
    // earlier call.
    result = SeparateGreen();
    // Tested before the flag, so a weight of exactly 0.5 averages whether or not alternation was
    // asked for.
    if (weight == 0.5) {
        result.mode = Average;
    } else if (!alternating) {
        if (weight == 1.0)
            result.mode = TakeGr;
        else if (weight == 0.0)
            result.mode = TakeGb;
        else if (weight > 0.0 && weight < 1.0) {
            result.mode = Weighted;
            // Truncated, and below 8192 because the weight is below 1: 0.3 becomes 2457.
            result.wi = static_cast<int>(weight * 8192.0);
        } else
            return ErrorValue("invalid value %f of weight of red/green pixels (must be between 0.0 and 1.0", weight);
    } else {
        // Alternation accepts only the two end weights, which pick the green that starts on even
        // frame rows.
        if (weight == 0.0)
            result.mode = AlternateGrFirst;
        else if (weight == 1.0)
            result.mode = AlternateGbFirst;
        else
            return ErrorValue("arbitrary alternating weight is currently not implemented");
    }
    return ErrorValue();
}

void debayerSeparate(const RgbViews& out, const ConstPlaneView& in, const SeparateGreen& green, int firstRowParity) {
    const int parity = firstRowParity & 1;
    switch (green.mode) {
    case SeparateGreen::Average:
        halfSizeLoop(out, in, [](int gr, int gb, int) { return static_cast<uint16_t>((gr + gb) >> 1); });
        break;
    case SeparateGreen::TakeGr:
        halfSizeLoop(out, in, [](int gr, int, int) { return static_cast<uint16_t>(gr); });
        break;
    case SeparateGreen::TakeGb:
        halfSizeLoop(out, in, [](int, int gb, int) { return static_cast<uint16_t>(gb); });
        break;
    case SeparateGreen::Weighted: {
        // The two weights add up to 8192, so equal greens come back unchanged. With wi 2457, Gr
        // 1000 and Gb 2000 give 13927000 >> 13 = 1700.
        const int wi = green.wi;
        halfSizeLoop(out, in, [wi](int gr, int gb, int) {
            return clampSample((static_cast<int64_t>(gr) * wi + static_cast<int64_t>(gb) * (8192 - wi)) >> 13);
        });
        break;
    }
    // A stripe starting at frame row 3 has parity 1, so its row 0 takes Gb, just as row 3 does
    // when the whole frame is processed at once.
    case SeparateGreen::AlternateGrFirst:
        halfSizeLoop(out, in, [parity](int gr, int gb, int y) {
            return static_cast<uint16_t>(((y + parity) & 1) == 0 ? gr : gb);
        });
        break;
    case SeparateGreen::AlternateGbFirst:
        halfSizeLoop(out, in, [parity](int gr, int gb, int y) {
            return static_cast<uint16_t>(((y + parity) & 1) == 0 ? gb : gr);
        });
        break;
    }
}

void debayerVerySimple(const RgbViews& out, const ConstPlaneView& in) {
    const int H = in.rows, W = in.cols;
    const PlaneView planes[3] = {out.r, out.g, out.b};
    if (H < 2 || W < 2) {
        // Not one whole quad: no colour to paint, but every sample the output reports is written.
        for (const PlaneView& p : planes)
            for (int y = 0; y < H; ++y)
                std::fill(p.row(y), p.row(y) + W, uint16_t(0));
        // Returning here also protects the edge repair below, which reads column W - 2 and row H -
        // 2.
        return;
    }
    for (int y = 0; y + 1 < H; y += 2) {
        const uint16_t* top = in.row(y);
        const uint16_t* bottom = in.row(y + 1);
        uint16_t* r0 = out.r.row(y);
        uint16_t* r1 = out.r.row(y + 1);
        uint16_t* g0 = out.g.row(y);
        uint16_t* g1 = out.g.row(y + 1);
        uint16_t* b0 = out.b.row(y);
        uint16_t* b1 = out.b.row(y + 1);
        for (int x = 0; x + 1 < W; x += 2) {
            // The second green, at bottom[x + 1], plays no part in the result.
            const uint16_t red = top[x + 1], gr = top[x], blue = bottom[x];
            r0[x] = r0[x + 1] = r1[x] = r1[x + 1] = red;
            g0[x] = g0[x + 1] = g1[x] = g1[x + 1] = gr;
            b0[x] = b0[x + 1] = b1[x] = b1[x + 1] = blue;
        }
    }
    // An odd last column or row has no quad of its own: it repeats the last whole quad beside it.
    for (const PlaneView& p : planes) {
        // With W = 5 the quads cover columns 0 to 3, and column 4 copies column 3. Only rows
        // belonging to whole quads are treated here.
        if (W & 1)
            for (int y = 0; y < (H & ~1); ++y)
                p.row(y)[W - 1] = p.row(y)[W - 2];
        // Has to follow the column repair: the copied row then already has its last sample, which
        // fills the corner when both sides are odd.
        if (H & 1)
            std::memcpy(p.row(H - 1), p.row(H - 2), sizeof(uint16_t) * static_cast<size_t>(W));
    }
}

ErrorValue debayerBilinear(Image16& out, const Image16& in, const double gains[3], int dataOffset) {
    ErrorValue err = checkHalfSize(out, in);
    if (err.isError())
        return err;
    // An empty output that matched an empty input counts as success, and no views are built for
    // it.
    if (out.height() < 1)
        return ErrorValue();
    debayerBilinear(viewsOf(out), viewOf(in[0]), BilinearConstants::make(gains, dataOffset));
    return ErrorValue();
}

ErrorValue debayerHalfSize(Image16& out, const Image16& in) {
    ErrorValue err = checkHalfSize(out, in);
    if (err.isError())
        return err;
    if (out.height() < 1)
        return ErrorValue();
    debayerHalfSize(viewsOf(out), viewOf(in[0]));
    return ErrorValue();
}

ErrorValue debayerSeparate(Image16& out, const Image16& in, double weight, bool alternating) {
    ErrorValue err = checkHalfSize(out, in);
    if (err.isError())
        return err;
    SeparateGreen green;
    // The weight is judged before the empty-image exit, so a bad weight is reported even when
    // there is nothing to compute.
    err = SeparateGreen::choose(weight, alternating, green);
    if (err.isError())
        return err;
    if (out.height() < 1)
        return ErrorValue();
    // The view covers the whole output, so its first row is frame row 0 and the parity is 0.
    debayerSeparate(viewsOf(out), viewOf(in[0]), green, 0);
    return ErrorValue();
}

ErrorValue debayerVerySimple(Image16& out, const Image16& in) {
    // Unlike the half-size operations, this one accepts odd sizes, because the kernel fills the
    // leftover row and column itself.
    if (out.height() != in.height() || out.width() != in.width())
        return ErrorValue("cannot debayer : output image size (%dx%d) differs from input image size (%dx%d)",
                          out.width(), out.height(), in.width(), in.height());
    if (out.numPlanes() < 3)
        return ErrorValue("cannot debayer: output image has less than 3 color channels");
    if (out.height() < 1)
        return ErrorValue();
    debayerVerySimple(viewsOf(out), viewOf(in[0]));
    return ErrorValue();
}

} // namespace BayerKernels
