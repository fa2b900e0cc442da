#include "plugins/bayer/kernels/AmcHw.h"

#include <algorithm>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/AmcEstimators.h"
#include "plugins/bayer/kernels/AmcHwPass.h"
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
    // The last row and column mirror their context as the first do; with the lists of the streaming
    // debayers the bottom row's vertical estimates would take rows three and two above it as its
    // neighbours below.
    mColList = buildIndexList(mWidth, true);
    mRowList = buildIndexList(mHeight, true);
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
    if (mGradH.empty() || !mToInternal) return;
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
        int32_t prevRed = 0, prevBlue = 0;
        split([&](int j, int end) { amchw::stageA(p, colList, j, end, prevRed, prevBlue); },
              [&](int j, int n) { simd.stageA(p, j, n, prevRed, prevBlue); });
    };
    auto stageB = [&](int k) {
        const amchw::PairRows p = pairRows(k);
        split([&](int j, int end) { amchw::stageB(p, colList, j, end); }, [&](int j, int n) { simd.stageB(p, j, n); });
    };

    for (int t = 0; t <= P + 1; ++t) {
        convertUpTo(2 * t + 3);
        if (t < P) stageA(t);
        if (t >= 2) stageB(t - 2);
    }
    if (toLinear) planesToLinear();
}

} // namespace BayerKernels
