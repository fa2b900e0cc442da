#include "plugins/bayer/kernels/AmcSharp.h"

#include <cstdlib>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/AmcEstimators.h"
#include "plugins/bayer/kernels/AmcSharpPass.h"

namespace BayerKernels {

using namespace amcvexa;

namespace {

constexpr int kMinSide = 4;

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
    if (mDirections.empty() || !mToInternal) return;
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
        interpolate<SharpKind>();
    } else {
        interpolate<VexaKind>();
    }
    std::vector<uint16_t>().swap(mMosaic);
    if (toLinear) planesToLinear();
}

namespace {

// Scalar pairs [0, j0), `blocks` AVX2 blocks of `perBlock` pairs, scalar pairs to the end of the row;
// all scalar without an AVX2 stage.
template <typename Scalar, typename Simd>
void splitRow(int half, int perBlock, int blocks, Scalar scalar, Simd simd, bool useSimd) {
    if (!useSimd || blocks <= 0) {
        scalar(0, half);
        return;
    }
    const int j0 = 1;
    scalar(0, j0);
    simd(j0, blocks);
    scalar(j0 + blocks * perBlock, half);
}

} // namespace

template <typename Kind>
void amc_vexa::interpolate() {
    using C = typename Kind::Coords;
    using V = VexaCoords;
    using S = ScalarStages<Kind>;
    const int W = mWidth, H = mHeight, half = W / 2;
    const size_t w = size_t(W);
    // Working rows by image row: estimates in a ring of 4 rows (row & 3), gradients in a ring of 8
    // (row & 7), by pixel position and defined at the red and blue sites.
    std::vector<int32_t> hg(4 * w, 0), vg(4 * w, 0), gh(8 * w, 0), gv(8 * w, 0), prevDV(w, 0);
    const amcvexa::Avx2Stages simd = mSimdAllowed ? amcvexa::avx2Stages(mSharpEstimators) : amcvexa::Avx2Stages{};
    const bool useSimd = simd.estimates != nullptr;
    const PlaneView Rp = mRed, Gp = mGreen, Bp = mBlue;
    auto pairRows = [&](int y) {
        PairRows p;
        p.W = W;
        p.maxV = int(mInternalMax);
        p.threshold = mThreshold;
        for (int k = 0; k < 2; ++k) {
            const int yy = y + k;
            const int rows[5] = {C::m2(yy, H), C::m1(yy, H), yy, C::p1(yy, H), C::p2(yy, H)};
            const int grad[5] = {V::m2(yy, H), V::m1(yy, H), yy, V::p1(yy, H), V::p2(yy, H)};
            for (int i = 0; i < 5; ++i) {
                p.m[k][i] = &mMosaic[size_t(rows[i]) * w];
                p.gh[k][i] = &gh[size_t(grad[i] & 7) * w];
                p.gv[k][i] = &gv[size_t(grad[i] & 7) * w];
            }
            p.hg[k] = &hg[size_t(yy & 3) * w];
            p.vg[k] = &vg[size_t(yy & 3) * w];
            p.dir[k] = &mDirections[size_t(yy) * w];
        }
        const int planeRows[6] = {y, y + 1, C::m1(y, H), C::p1(y, H), C::m1(y + 1, H), C::p1(y + 1, H)};
        for (int i = 0; i < 6; ++i) {
            p.R[i] = Rp.row(planeRows[i]);
            p.G[i] = Gp.row(planeRows[i]);
            p.B[i] = Bp.row(planeRows[i]);
        }
        p.prevDV = prevDV.data();
        return p;
    };
    const int estimateBlocks = amcvexa::blocksFrom1(W, amcvexa::kEstimateBlock);
    const int directionBlocks = amcvexa::blocksFrom1(W, amcvexa::kDirectionBlock);
    const int chromaBlocks = amcvexa::blocksFrom1(W, amcvexa::kChromaBlock);
    // 1. Estimates and gradients of a pair (the vertical gradients need the pair above); the
    // horizontal gradient of the last site of every row is cleared.
    auto estimates = [&](int k) {
        const PairRows p = pairRows(2 * k);
        int32_t prevRed = 0, prevBlue = 0;
        splitRow(
            half, amcvexa::kEstimateBlock, estimateBlocks,
            [&](int j, int end) { S::estimates(p, j, end, prevRed, prevBlue); },
            [&](int j, int blocks) { simd.estimates(p, j, blocks, prevRed, prevBlue); }, useSimd);
        p.gh[0][2][W - 1] = 0;
        p.gh[1][2][W - 2] = 0;
    };
    // 2. Direction and green of the red and blue sites, from the gradients of the pairs around.
    auto directions = [&](int k) {
        const PairRows p = pairRows(2 * k);
        splitRow(
            half, amcvexa::kDirectionBlock, directionBlocks, [&](int j, int end) { S::directions(p, j, end); },
            [&](int j, int blocks) { simd.directions(p, j, blocks); }, useSimd);
    };
    // 3. Red and blue at the green sites, from mosaic samples and the greens of the pairs around.
    auto chromaAtGreen = [&](int k) {
        const PairRows p = pairRows(2 * k);
        splitRow(
            half, amcvexa::kChromaBlock, chromaBlocks, [&](int j, int end) { S::chromaAtGreen(p, j, end); },
            [&](int j, int blocks) { simd.chromaAtGreen(p, j, blocks); }, useSimd);
    };
    // 4. The missing colour at the red and blue sites along the stored direction, from the values of
    // steps 2 and 3 of the pairs around.
    auto chromaMissing = [&](int k) {
        const PairRows p = pairRows(2 * k);
        splitRow(
            half, amcvexa::kChromaBlock, chromaBlocks, [&](int j, int end) { S::chromaMissing(p, j, end); },
            [&](int j, int blocks) { simd.chromaMissing(p, j, blocks); }, useSimd);
    };
    // Every step of pair k reads rows k - 1 .. k + 1 of the step before (mirrored rows stay inside the
    // image), so step s runs on pair t - s at step t: the rings hold the rows still read.
    const int P = H / 2;
    for (int t = 0; t < P + 3; ++t) {
        if (t < P) estimates(t);
        if (t >= 1 && t - 1 < P) directions(t - 1);
        if (t >= 2 && t - 2 < P) chromaAtGreen(t - 2);
        if (t >= 3) chromaMissing(t - 3);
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
