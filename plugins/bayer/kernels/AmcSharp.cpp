#include "plugins/bayer/kernels/AmcSharp.h"

#include <cstdlib>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/AmcEstimators.h"

namespace BayerKernels {

namespace {

constexpr int kMinSide = 4;

// Coordinate rules for offsets -2 .. +2 on an axis of n samples (see the header).
struct VexaCoords {
    static int m1(int r, int) { return r - 1 < 0 ? 1 - r : r - 1; }
    static int m2(int r, int) { return r - 2 < 0 ? 2 - r : r - 2; }
    static int p1(int r, int n) { return r == n - 1 ? r - 1 : r + 1; }
    static int p2(int r, int n) { return r >= n - 2 ? r - 2 : r + 2; }
};
struct SharpCoords {
    static int m1(int r, int) { return r == 0 ? r + 1 : r - 1; }
    static int m2(int r, int) { return r <= 1 ? r + 2 : r - 2; }
    static int p1(int r, int n) { return VexaCoords::p1(r, n); }
    static int p2(int r, int n) { return VexaCoords::p2(r, n); }
};

struct VexaKind {
    using Est = amc::Vexa;
    using Coords = VexaCoords;
};
struct SharpKind {
    using Est = amc::Sharp;
    using Coords = SharpCoords;
};

// The four estimators of one kind on the internal mosaic m (row stride w) and two planes.
template <typename Kind>
struct Estimators {
    using Est = typename Kind::Est;
    using C = typename Kind::Coords;
    const uint16_t* m;
    int w, h, maxV;

    uint16_t greenH(int r, int c) const {
        const uint16_t* row = m + size_t(r) * size_t(w);
        return Est::green(row[C::m2(c, w)], row[C::m1(c, w)], row[c], row[C::p1(c, w)], row[C::p2(c, w)], maxV);
    }
    uint16_t greenV(int r, int c) const {
        auto at = [&](int y) { return m[size_t(y) * size_t(w) + size_t(c)]; };
        return Est::green(at(C::m2(r, h)), at(C::m1(r, h)), at(r), at(C::p1(r, h)), at(C::p2(r, h)), maxV);
    }
    uint16_t chromaH(int r, int c, const PlaneView& col, const PlaneView& gd) const {
        const uint16_t *cr = col.row(r), *gr = gd.row(r);
        const int a = C::m1(c, w), b = C::p1(c, w);
        return Est::chroma(cr[a], gr[a], gr[c], gr[b], cr[b], maxV);
    }
    uint16_t chromaV(int r, int c, const PlaneView& col, const PlaneView& gd) const {
        const int a = C::m1(r, h), b = C::p1(r, h);
        return Est::chroma(col.at(a, c), gd.at(a, c), gd.at(r, c), gd.at(b, c), col.at(b, c), maxV);
    }
};

} // namespace

amc_vexa::amc_vexa() = default;
amc_vexa::~amc_vexa() = default;

int amc_vexa::init(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
                   uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits, double auxParameter,
                   uint32_t threshold) {
    mDirections.clear();
    if (!setUp(bayer, red, green, blue, inputDomain, internalDomain, outputDomain, bits, auxParameter, threshold,
               kMinSide, kMinSide))
        return 0;
    mDirections.assign(size_t(mWidth) * size_t(mHeight), 0);
    return 1;
}

void amc_vexa::run(bool toPlanes, bool toLinear) {
    if (mDirections.empty() || mToInternal.empty()) return;
    // The internal-domain mosaic, and its samples into their own planes (whole 2 x 2 blocks), so that
    // every pass and the final toLinear see one domain. The passes write every other plane value before
    // reading it, so this copy is all that toPlanes' scatter would leave behind: the scatter itself (a
    // second conversion of every sample) is left out, with the same planes as the result.
    (void)toPlanes;
    const int W = mWidth, H = mHeight;
    mMosaic.resize(size_t(W) * size_t(H));
    for (int y = 0; y < H; ++y) {
        const uint16_t* in = mBayer.row(y);
        uint16_t* out = &mMosaic[size_t(y) * size_t(W)];
        for (int x = 0; x < W; ++x) out[x] = internalOf(in[x]);
    }
    for (int y = 0; y + 1 < H; y += 2) {
        const uint16_t *m0 = &mMosaic[size_t(y) * size_t(W)], *m1 = m0 + W;
        for (int x = 0; x + 1 < W; x += 2) {
            mGreen.at(y, x) = m0[x];
            mRed.at(y, x + 1) = m0[x + 1];
            mBlue.at(y + 1, x) = m1[x];
            mGreen.at(y + 1, x + 1) = m1[x + 1];
        }
    }
    if (mSharpEstimators) {
        interpolateGreen<SharpKind>();
        interpolateChroma<SharpKind>();
    } else {
        interpolateGreen<VexaKind>();
        interpolateChroma<VexaKind>();
    }
    std::vector<uint16_t>().swap(mMosaic);
    if (toLinear) planesToLinear();
}

template <typename Kind>
void amc_vexa::interpolateGreen() {
    const int W = mWidth, H = mHeight;
    const Estimators<Kind> est{mMosaic.data(), W, H, int(mInternalMax)};
    const size_t n = size_t(W) * size_t(H);
    std::vector<int32_t> hg(n, 0), vg(n, 0), gh(n, 0), gv(n, 0);
    auto at = [&](int y, int x) { return size_t(y) * size_t(W) + size_t(x); };
    // 1. Estimates and colour differences of every site.
    for (int r = 0; r < H; r += 2)
        for (int x = 0; x < W; x += 2)
            for (const auto& s : {std::pair<int, int>{r, x + 1}, {r + 1, x}}) {
                const size_t i = at(s.first, s.second);
                hg[i] = est.greenH(s.first, s.second);
                vg[i] = est.greenV(s.first, s.second);
                gh[i] = int32_t(mMosaic[i]) - hg[i];
                gv[i] = int32_t(mMosaic[i]) - vg[i];
            }
    // 2. Horizontal gradients along each row, the last site of every row cleared.
    for (int r = 0; r < H; r += 2) {
        int32_t prevRed = 0, prevBlue = 0;
        for (int x = 0; x < W; x += 2) {
            int32_t& red = gh[at(r, x + 1)];
            int32_t& blue = gh[at(r + 1, x)];
            const int32_t dRed = red, dBlue = blue;
            red = std::abs(dRed - prevRed);
            blue = std::abs(dBlue - prevBlue);
            prevRed = dRed;
            prevBlue = dBlue;
        }
        gh[at(r, W - 1)] = 0;
        gh[at(r + 1, W - 2)] = 0;
    }
    // 3. Vertical gradients along each column.
    for (int x = 0; x < W; x += 2) {
        int32_t prevBlue = 0, prevRed = 0;
        for (int r = 0; r < H; r += 2) {
            int32_t& blue = gv[at(r + 1, x)];
            int32_t& red = gv[at(r, x + 1)];
            const int32_t dBlue = blue, dRed = red;
            blue = std::abs(dBlue - prevBlue);
            red = std::abs(dRed - prevRed);
            prevBlue = dBlue;
            prevRed = dRed;
        }
    }
    // 4. Direction and green of every red site, then its blue partner.
    for (int r = 0; r < H; r += 2)
        for (int x = 0; x < W; x += 2)
            for (const auto& s : {std::pair<int, int>{r, x + 1}, {r + 1, x}}) {
                const size_t i = at(s.first, s.second);
                const uint8_t d = directionAt(s.first, s.second, gh.data(), gv.data());
                mDirections[i] = d;
                mGreen.at(s.first, s.second) = uint16_t(d == 0 ? hg[i] : (d == 1 ? vg[i] : (hg[i] + vg[i] + 1) >> 1));
            }
}

template <typename Kind>
void amc_vexa::interpolateChroma() {
    const int W = mWidth, H = mHeight;
    const Estimators<Kind> est{mMosaic.data(), W, H, int(mInternalMax)};
    const PlaneView R = mRed, G = mGreen, B = mBlue;
    for (int r = 0; r < H; r += 2)
        for (int x = 0; x < W; x += 2) {
            R.at(r, x) = est.chromaH(r, x, R, G);
            B.at(r, x) = est.chromaV(r, x, B, G);
            R.at(r + 1, x + 1) = est.chromaV(r + 1, x + 1, R, G);
            B.at(r + 1, x + 1) = est.chromaH(r + 1, x + 1, B, G);
        }
    auto pick = [](uint8_t d, int h, int v) { return uint16_t(d == 0 ? h : (d == 1 ? v : (v + h + 1) >> 1)); };
    for (int r = 0; r < H; r += 2)
        for (int x = 0; x < W; x += 2) {
            {
                const uint8_t d = mDirections[size_t(r + 1) * size_t(W) + size_t(x)];
                const int h = d != 1 ? est.chromaH(r + 1, x, R, B) : 0;
                const int v = d != 0 ? est.chromaV(r + 1, x, R, B) : 0;
                R.at(r + 1, x) = pick(d, h, v);
            }
            {
                const uint8_t d = mDirections[size_t(r) * size_t(W) + size_t(x + 1)];
                const int h = d != 1 ? est.chromaH(r, x + 1, B, R) : 0;
                const int v = d != 0 ? est.chromaV(r, x + 1, B, R) : 0;
                B.at(r, x + 1) = pick(d, h, v);
            }
        }
}

uint8_t amc_vexa::directionAt(int r, int c, const int32_t* gradH, const int32_t* gradV) const {
    using C = VexaCoords;
    const int W = mWidth, H = mHeight;
    const int rows[3] = {C::m2(r, H), r, C::p2(r, H)}, cols[3] = {C::m2(c, W), c, C::p2(c, W)};
    int32_t sh = 0, sv = 0;
    auto add = [&](int y, int x) {
        const size_t i = size_t(y) * size_t(W) + size_t(x);
        sh += gradH[i];
        sv += gradV[i];
    };
    for (int y : rows)
        for (int x : cols) add(y, x);
    add(C::m1(r, H), C::m1(c, W));
    add(C::m1(r, H), C::p1(c, W));
    add(C::p1(r, H), C::m1(c, W));
    add(C::p1(r, H), C::p1(c, W));
    return amc::decide(sh, sv, mThreshold);
}

// Estimators one by one, reading the bound mosaic through toInternal.
#define AMC_VEXA_ESTIMATORS(cls, kind)                                                                       \
    uint16_t cls::greenHorizontal(int r, int c) {                                                            \
        using C = kind::Coords;                                                                              \
        const int w = mWidth;                                                                                \
        auto m = [&](int x) { return internalOf(mBayer.at(r, x)); };                                         \
        return kind::Est::green(m(C::m2(c, w)), m(C::m1(c, w)), m(c), m(C::p1(c, w)), m(C::p2(c, w)),       \
                                int(mInternalMax));                                                          \
    }                                                                                                        \
    uint16_t cls::greenVertical(int r, int c) {                                                              \
        using C = kind::Coords;                                                                              \
        const int h = mHeight;                                                                               \
        auto m = [&](int y) { return internalOf(mBayer.at(y, c)); };                                         \
        return kind::Est::green(m(C::m2(r, h)), m(C::m1(r, h)), m(r), m(C::p1(r, h)), m(C::p2(r, h)),       \
                                int(mInternalMax));                                                          \
    }                                                                                                        \
    uint16_t cls::chromaHorizontal(int r, int c, const PlaneView& colour, const PlaneView& guide) {          \
        return Estimators<kind>{nullptr, mWidth, mHeight, int(mInternalMax)}.chromaH(r, c, colour, guide);   \
    }                                                                                                        \
    uint16_t cls::chromaVertical(int r, int c, const PlaneView& colour, const PlaneView& guide) {            \
        return Estimators<kind>{nullptr, mWidth, mHeight, int(mInternalMax)}.chromaV(r, c, colour, guide);   \
    }

AMC_VEXA_ESTIMATORS(amc_vexa, VexaKind)
AMC_VEXA_ESTIMATORS(amc_sharp, SharpKind)
#undef AMC_VEXA_ESTIMATORS

amc_sharp::amc_sharp() { mSharpEstimators = true; }
amc_sharp::~amc_sharp() = default;

} // namespace BayerKernels
