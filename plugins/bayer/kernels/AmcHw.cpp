#include "plugins/bayer/kernels/AmcHw.h"

#include <algorithm>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/AmcEstimators.h"
#include "plugins/bayer/kernels/AmcHwPass.h"
#include "plugins/bayer/kernels/AmcLowmemPass.h"
#include "plugins/bayer/kernels/AmcSharpPass.h"

namespace BayerKernels {

namespace {

constexpr int kMinSide = 4;

} // namespace

amc_hw::amc_hw() = default;
amc_hw::~amc_hw() = default;

int amc_hw::init(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
                 uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits, double auxParameter,
                 uint32_t threshold) {
    mGradH.clear();
    if (!setUp(bayer, red, green, blue, inputDomain, internalDomain, outputDomain, bits, auxParameter, threshold,
               kMinSide, kMinSide))
        return 0;
    const size_t w = size_t(mWidth);
    mGradH.assign(4 * w, 0);
    mGradV.assign(4 * w, 0);
    mZeroRow.assign(w, 0);
    mPrevDV.assign(w, 0);
    mMosaicRows.assign(8 * w, 0);
    mColList = buildIndexList(mWidth);
    mRowList = buildIndexList(mHeight);
    return 1;
}

uint16_t amc_hw::greenHorizontalBayer(const uint16_t* rl, const uint16_t* cl) const {
    const uint16_t* m = mBayer.row(rl[2]);
    return uint16_t(amc::clampTo(amc::ha(internalOf(m[cl[0]]), internalOf(m[cl[1]]), internalOf(m[cl[2]]),
                                         internalOf(m[cl[3]]), internalOf(m[cl[4]])),
                                 int(mInternalMax)));
}

uint16_t amc_hw::greenVerticalBayer(const uint16_t* rl, const uint16_t* cl) const {
    const int c = cl[2];
    return uint16_t(amc::clampTo(amc::ha(internalOf(mBayer.at(rl[0], c)), internalOf(mBayer.at(rl[1], c)),
                                         internalOf(mBayer.at(rl[2], c)), internalOf(mBayer.at(rl[3], c)),
                                         internalOf(mBayer.at(rl[4], c))),
                                 int(mInternalMax)));
}

// Step t runs stage A on pair t and stage B on pair t - 2. Stage A makes every value that does not need
// the green decision (estimates, gradients, red and blue at the green sites); stage B decides green and
// the missing colour of the sites of its pair from rows of pairs k - 1 .. k + 1, which are final.
// Gradient rows live in ring slot (pair & 3); the pairs above the top and below the bottom read zeros.
void amc_hw::run(bool toPlanes, bool toLinear) {
    if (mGradH.empty() || mToInternal.empty()) return;
    // The pass writes every value of the three planes (estimates, then final colours) from its own
    // converted mosaic rows and reads only values it has written, so the scatter that toPlanes asks for
    // would be overwritten unread: it is left out, with the same planes as the result.
    (void)toPlanes;
    std::fill(mGradH.begin(), mGradH.end(), 0u);
    std::fill(mGradV.begin(), mGradV.end(), 0u);
    std::fill(mPrevDV.begin(), mPrevDV.end(), 0);
    const int W = mWidth, P = mHeight / 2;
    const int maxV = int(mInternalMax);
    const size_t w = size_t(W);
    const uint16_t* colList = mColList.data();
    const uint16_t* rowList = mRowList.data();
    const PlaneView R = mRed, G = mGreen, B = mBlue;
    using Est = amc::Lowmem<0>;

    // Internal-domain mosaic rows in a ring of 8 (row r in slot r & 7): step t reads rows 2t - 4 .. 2t + 3.
    int converted = 0;
    auto mosaicRow = [&](int r) { return &mMosaicRows[size_t(r & 7) * w]; };
    auto convertUpTo = [&](int last) {
        for (; converted <= last && converted < mHeight; ++converted) {
            const uint16_t* in = mBayer.row(converted);
            uint16_t* out = mosaicRow(converted);
            for (int x = 0; x < W; ++x) out[x] = internalOf(in[x]);
        }
    };
    auto along = [&](const uint16_t* row, const uint16_t* cl) {
        return uint16_t(amc::clampTo(amc::ha(row[cl[0]], row[cl[1]], row[cl[2]], row[cl[3]], row[cl[4]]), maxV));
    };
    auto across = [&](const uint16_t* const* rows, int x) {
        return uint16_t(amc::clampTo(amc::ha(rows[0][x], rows[1][x], rows[2][x], rows[3][x], rows[4][x]), maxV));
    };

    auto gradH = [&](int pair) -> uint32_t* {
        return (pair < 0 || pair >= P) ? mZeroRow.data() : &mGradH[size_t(pair & 3) * w];
    };
    auto gradV = [&](int pair) -> uint32_t* {
        return (pair < 0 || pair >= P) ? mZeroRow.data() : &mGradV[size_t(pair & 3) * w];
    };

    const amchw::Avx2Stages simd = mSimdAllowed ? amchw::avx2Stages() : amchw::Avx2Stages{};
    const int blocks = simd.stageA ? amcvexa::blocksFrom1(W, amchw::kBlock) : 0;
    auto pairRows = [&](int k) {
        const int y = 2 * k;
        const uint16_t* rl = rowList + 3 * y;
        amchw::PairRows p;
        p.W = W;
        p.maxV = maxV;
        p.threshold = mThreshold;
        for (int i = 0; i < 6; ++i) p.m[i] = mosaicRow(rl[i]); // rows y - 2 .. y + 3, mirrored
        p.R0 = R.row(y);
        p.R1 = R.row(y + 1);
        p.G0 = G.row(y);
        p.G1 = G.row(y + 1);
        p.B0 = B.row(y);
        p.B1 = B.row(y + 1);
        p.Rm = R.row(rl[1]);
        p.Bm = B.row(rl[1]);
        p.Rp = R.row(rl[4]);
        p.Bp = B.row(rl[4]);
        p.gh = gradH(k);
        p.gv = gradV(k);
        p.prevDV = mPrevDV.data();
        p.hm = gradH(k - 1);
        p.h0 = gradH(k);
        p.hp = gradH(k + 1);
        p.vm = gradV(k - 1);
        p.v0 = gradV(k);
        p.vp = gradV(k + 1);
        return p;
    };
    // Scalar pairs [0, 1), the AVX2 blocks, scalar pairs to the end of the row.
    auto split = [&](auto scalar, auto vectorised) {
        if (blocks == 0) {
            scalar(0, W / 2);
            return;
        }
        scalar(0, 1);
        vectorised(1, blocks);
        scalar(1 + blocks * amchw::kBlock, W / 2);
    };

    auto stageA = [&](int k) {
        const amchw::PairRows p = pairRows(k);
        const uint16_t* const* m = p.m;
        uint16_t *R0 = p.R0, *R1 = p.R1, *G0 = p.G0, *G1 = p.G1, *B0 = p.B0, *B1 = p.B1;
        uint32_t* gh = p.gh;
        uint32_t* gv = p.gv;
        int32_t* prevDV = p.prevDV;
        int32_t prevRed = 0, prevBlue = 0;
        auto scalar = [&](int j, int end) {
            for (int x = 2 * j; x < 2 * end; x += 2) {
                const uint16_t* cl = colList + 3 * x;
                // Red site (y, x + 1).
                {
                    const int c0 = m[2][x + 1];
                    const uint16_t hg = along(m[2], cl + 1), vg = across(m, x + 1);
                    G0[x] = hg;
                    G0[x + 1] = vg;
                    amcpass::siteGradients(c0, hg, vg, prevRed, gh[x + 1], gv[x + 1], prevDV[x + 1]);
                    R0[x + 1] = uint16_t(c0);
                }
                // Blue site (y + 1, x).
                {
                    const int c0 = m[3][x];
                    const uint16_t hg = along(m[3], cl), vg = across(m + 1, x);
                    G1[x] = hg;
                    G1[x + 1] = vg;
                    amcpass::siteGradients(c0, hg, vg, prevBlue, gh[x], gv[x], prevDV[x]);
                    B1[x] = uint16_t(c0);
                }
                // Red and blue at the green sites, straight from the mosaic.
                R0[x] = along(m[2], cl);
                B0[x] = across(m, x);
                R1[x + 1] = across(m + 1, x + 1);
                B1[x + 1] = along(m[3], cl + 1);
            }
        };
        split(scalar, [&](int j, int n) { simd.stageA(p, j, n, prevRed, prevBlue); });
    };

    auto stageB = [&](int k) {
        const amchw::PairRows p = pairRows(k);
        const uint32_t *hm = p.hm, *h0 = p.h0, *hp = p.hp, *vm = p.vm, *v0 = p.v0, *vp = p.vp;
        const uint16_t *M0 = p.m[2], *M1 = p.m[3];
        uint16_t *R0 = p.R0, *R1 = p.R1, *G0 = p.G0, *G1 = p.G1, *B0 = p.B0, *B1 = p.B1;
        const uint16_t *Rm = p.Rm, *Bm = p.Bm, *Rp = p.Rp, *Bp = p.Bp;
        auto triple = [](const uint32_t* m, const uint32_t* c, const uint32_t* p, int col) {
            return int32_t(m[col] + c[col] + p[col]);
        };
        auto pick = [](uint8_t d, int h, int v) { return uint16_t(d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1)); };
        auto scalar = [&](int j, int end) {
            for (int x = 2 * j; x < 2 * end; x += 2) {
                const uint16_t* cl = colList + 3 * x;
                const int redHg = G0[x], redVg = G0[x + 1], blueHg = G1[x], blueVg = G1[x + 1];
                G0[x] = M0[x];
                G1[x + 1] = M1[x + 1];
                // Red site (y, x + 1): green and blue.
                {
                    const int32_t sh = triple(hm, h0, hp, cl[1]) + triple(hm, h0, hp, cl[3]) + triple(hm, h0, hp, cl[5]) +
                                       int32_t(hm[cl[2]] + h0[cl[2]] + hm[cl[4]] + h0[cl[4]]);
                    const int32_t sv = triple(vm, v0, vp, cl[1]) + triple(vm, v0, vp, cl[3]) + triple(vm, v0, vp, cl[5]) +
                                       int32_t(vm[cl[2]] + v0[cl[2]] + vm[cl[4]] + v0[cl[4]]);
                    const uint8_t d = amc::decide(sh, sv, mThreshold);
                    int h = 0, v = 0;
                    if (d != 1) h = Est::chroma(B0[x], R0[x], R0[x + 1], R0[cl[4]], B0[cl[4]], maxV);
                    if (d != 0) v = Est::chroma(Bm[x + 1], Rm[x + 1], R0[x + 1], R1[x + 1], B1[x + 1], maxV);
                    G0[x + 1] = pick(d, redHg, redVg);
                    B0[x + 1] = pick(d, h, v);
                }
                // Blue site (y + 1, x): green and red.
                {
                    const int left = cl[0];
                    const int upperLeft = x == 0 ? 0 : left;
                    const int32_t sh = int32_t(hm[upperLeft] + h0[upperLeft] + hp[left]) + triple(hm, h0, hp, x) +
                                       triple(hm, h0, hp, cl[4]) + int32_t(h0[cl[1]] + hp[cl[1]] + h0[cl[3]] + hp[cl[3]]);
                    const int32_t sv = int32_t(vm[upperLeft] + v0[upperLeft] + vp[left]) + triple(vm, v0, vp, x) +
                                       triple(vm, v0, vp, cl[4]) + int32_t(v0[cl[1]] + vp[cl[1]] + v0[cl[3]] + vp[cl[3]]);
                    const uint8_t d = amc::decide(sh, sv, mThreshold);
                    int h = 0, v = 0;
                    if (d != 1) h = Est::chroma(R1[cl[1]], B1[cl[1]], B1[x], B1[cl[3]], R1[cl[3]], maxV);
                    if (d != 0) v = Est::chroma(R0[x], B0[x], B1[x], Bp[x], Rp[x], maxV);
                    G1[x] = pick(d, blueHg, blueVg);
                    R1[x] = pick(d, h, v);
                }
            }
        };
        split(scalar, [&](int j, int n) { simd.stageB(p, j, n); });
    };

    for (int t = 0; t <= P + 1; ++t) {
        convertUpTo(2 * t + 3);
        if (t < P) stageA(t);
        if (t >= 2) stageB(t - 2);
    }
    if (toLinear) planesToLinear();
}

} // namespace BayerKernels
