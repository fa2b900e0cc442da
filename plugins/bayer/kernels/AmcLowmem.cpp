#include "plugins/bayer/kernels/AmcLowmem.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/AmcEstimators.h"

namespace BayerKernels {

namespace {

constexpr int kMinCols = 4;
constexpr int kMinRows = 8;

inline uint32_t absDiff(int32_t a, int32_t b) {
    const int32_t d = a - b;
    return d < 0 ? uint32_t(-d) : uint32_t(d);
}

} // namespace

amc_lowmem::amc_lowmem() = default;
amc_lowmem::~amc_lowmem() = default;

int amc_lowmem::init(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
                     uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits,
                     double auxParameter, uint32_t threshold) {
    mThreshold = threshold;
    mInitWidth = mInitHeight = 0;
    if (!setImages(bayer, red, green, blue) || !checkSize(kMinCols, kMinRows)) return 0;
    if (!setDomains(inputDomain, internalDomain, outputDomain, bits, auxParameter)) return 0;
    const size_t w = size_t(mWidth);
    mGradH.assign(4 * w, 0);
    mGradV.assign(4 * w, 0);
    mZeroRow.assign(w, 0);
    mPrevDV.assign(w, 0);
    mDirections.assign(3 * w, 0);
    mColList = buildIndexList(mWidth);
    mRowList = buildIndexList(mHeight);
    mInitWidth = mWidth;
    mInitHeight = mHeight;
    return 1;
}

int amc_lowmem::reset(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue) {
    if (!isAllocated()) {
        logError("Debayer Error:\tThe debayer must be initialised before it is reset.");
        return 0;
    }
    if (!setImages(bayer, red, green, blue)) return 0;
    if (mWidth != mInitWidth || mHeight != mInitHeight || !checkSize(kMinCols, kMinRows)) {
        logError("Debayer Error:\tImage size %dx%d differs from the initialised size %dx%d.", mWidth, mHeight,
                 mInitWidth, mInitHeight);
        // Keep the object consistent with its buffers: a later run must not address the new planes.
        mInitWidth = mInitHeight = 0;
        mGradH.clear();
        return 0;
    }
    clearWorkingRows();
    return 1;
}

bool amc_lowmem::isAllocated() const {
    return mInitWidth > 0 && !mGradH.empty() && !mGradV.empty() && !mPrevDV.empty() && !mDirections.empty() &&
           !mColList.empty() && !mRowList.empty();
}

void amc_lowmem::clearWorkingRows() {
    std::fill(mGradH.begin(), mGradH.end(), 0u);
    std::fill(mGradV.begin(), mGradV.end(), 0u);
    std::fill(mPrevDV.begin(), mPrevDV.end(), 0);
    std::fill(mDirections.begin(), mDirections.end(), uint8_t(0));
}

void amc_lowmem::run(bool toPlanes, bool toLinear) {
    if (!isAllocated() || mWidth != mInitWidth || mHeight != mInitHeight) return;
    if (toPlanes) bayerToPlanes();
    clearWorkingRows();
    if (mMixEstimators) {
        if (estimatorMode == 0)
            runPass<amc::Mix<0>>();
        else
            runPass<amc::Mix<1>>();
    } else {
        if (estimatorMode == 0)
            runPass<amc::Lowmem<0>>();
        else
            runPass<amc::Lowmem<1>>();
    }
    if (toLinear) planesToLinear();
}

// The pass over row pairs. Step t runs stage A on pair t, B on t - 2, C on t - 3 and D on t - 4, each
// over a whole pair before the next stage: every stage reads only raw samples, final values of earlier
// stages or working values of its own pair that no later stage has overwritten yet.
//
// Gradient rows live in ring slot (pair & 3); the rows of the pairs above the top and below the bottom
// are the zero row. Directions live in slot (pair % 3).
template <typename Est>
void amc_lowmem::runPass() {
    const int W = mWidth, H = mHeight, P = H / 2;
    const int maxV = int(mInternalMax);
    const uint32_t threshold = mThreshold;
    const uint16_t* colList = mColList.data();
    const uint16_t* rowList = mRowList.data();
    const size_t w = size_t(W);
    const PlaneView R = mRed, G = mGreen, B = mBlue;

    auto gradH = [&](int pair) -> uint32_t* {
        return (pair < 0 || pair >= P) ? mZeroRow.data() : &mGradH[size_t(pair & 3) * w];
    };
    auto gradV = [&](int pair) -> uint32_t* {
        return (pair < 0 || pair >= P) ? mZeroRow.data() : &mGradV[size_t(pair & 3) * w];
    };
    auto dirRow = [&](int pair) -> uint8_t* { return &mDirections[size_t(pair % 3) * w]; };

    auto stageA = [&](int k) {
        const int y = 2 * k;
        const uint16_t* rl = rowList + 3 * y;
        uint16_t *R0 = R.row(y), *R1 = R.row(y + 1), *B0 = B.row(y), *B1 = B.row(y + 1);
        const uint16_t *G0 = G.row(y), *G1 = G.row(y + 1);
        const uint16_t *Rm2 = R.row(rl[0]), *Rp2 = R.row(rl[4]);
        const uint16_t *Gm1 = G.row(rl[1]), *Gp1 = G.row(rl[3]); // rows y -1, y + 1 (red vertical)
        const uint16_t *Bm2 = B.row(rl[1]), *Bp2 = B.row(rl[5]);
        const uint16_t* Gp1b = G.row(rl[4]); // row y + 2 (blue vertical); row y is G0
        uint32_t* gh = gradH(k);
        uint32_t* gv = gradV(k);
        int32_t* prevDV = mPrevDV.data();
        int32_t prevRed = 0, prevBlue = 0;
        for (int x = 0; x < W; x += 2) {
            const uint16_t* cl = colList + 3 * x;
            // Red site (y, x + 1).
            {
                const int c0 = R0[x + 1];
                const uint16_t hg = Est::green(R0[cl[1]], G0[cl[2]], c0, G0[cl[4]], R0[cl[5]], maxV);
                const uint16_t vg = Est::green(Rm2[x + 1], Gm1[x + 1], c0, Gp1[x + 1], Rp2[x + 1], maxV);
                R0[x] = hg;
                B0[x] = vg;
                const int32_t dh = c0 - hg, dv = c0 - vg;
                gh[x + 1] = absDiff(dh, prevRed);
                prevRed = dh;
                gv[x + 1] = absDiff(dv, prevDV[x + 1]);
                prevDV[x + 1] = dv;
            }
            // Blue site (y + 1, x).
            {
                const int c0 = B1[x];
                const uint16_t hg = Est::green(B1[cl[0]], G1[cl[1]], c0, G1[cl[3]], B1[cl[4]], maxV);
                const uint16_t vg = Est::green(Bm2[x], G0[x], c0, Gp1b[x], Bp2[x], maxV);
                R1[x + 1] = hg;
                B1[x + 1] = vg;
                const int32_t dh = c0 - hg, dv = c0 - vg;
                gh[x] = absDiff(dh, prevBlue);
                prevBlue = dh;
                gv[x] = absDiff(dv, prevDV[x]);
                prevDV[x] = dv;
            }
        }
    };

    auto stageB = [&](int k) {
        const int y = 2 * k;
        const uint32_t *hm = gradH(k - 1), *h0 = gradH(k), *hp = gradH(k + 1);
        const uint32_t *vm = gradV(k - 1), *v0 = gradV(k), *vp = gradV(k + 1);
        const uint16_t *R0 = R.row(y), *R1 = R.row(y + 1), *B0 = B.row(y), *B1 = B.row(y + 1);
        uint16_t *G0 = G.row(y), *G1 = G.row(y + 1);
        uint8_t* dir = dirRow(k);
        auto triple = [](const uint32_t* m, const uint32_t* c, const uint32_t* p, int col) {
            return int32_t(m[col] + c[col] + p[col]);
        };
        for (int x = 0; x < W; x += 2) {
            const uint16_t* cl = colList + 3 * x;
            // Red site (y, x + 1): red rows y - 2, y, y + 2 at x - 1, x + 1, x + 3; blue rows y - 1, y + 1
            // at x, x + 2.
            {
                const int32_t sh = triple(hm, h0, hp, cl[1]) + triple(hm, h0, hp, cl[3]) + triple(hm, h0, hp, cl[5]) +
                                   int32_t(hm[cl[2]] + h0[cl[2]] + hm[cl[4]] + h0[cl[4]]);
                const int32_t sv = triple(vm, v0, vp, cl[1]) + triple(vm, v0, vp, cl[3]) + triple(vm, v0, vp, cl[5]) +
                                   int32_t(vm[cl[2]] + v0[cl[2]] + vm[cl[4]] + v0[cl[4]]);
                const uint8_t d = amc::decide(sh, sv, threshold);
                const int hg = R0[x], vg = B0[x];
                G0[x + 1] = uint16_t(d == 2 ? (hg + vg + 1) >> 1 : (d == 0 ? hg : vg));
                dir[x + 1] = d;
            }
            // Blue site (y + 1, x): blue rows y - 1, y + 1, y + 3 at x - 2, x, x + 2; red rows y, y + 2 at
            // x - 1, x + 1. At column 0 the two upper rows take column -2 from column 0, the lowest from
            // column 2.
            {
                const int left = cl[0];
                const int upperLeft = x == 0 ? 0 : left;
                const int32_t sh = int32_t(hm[upperLeft] + h0[upperLeft] + hp[left]) + triple(hm, h0, hp, x) +
                                   triple(hm, h0, hp, cl[4]) + int32_t(h0[cl[1]] + hp[cl[1]] + h0[cl[3]] + hp[cl[3]]);
                const int32_t sv = int32_t(vm[upperLeft] + v0[upperLeft] + vp[left]) + triple(vm, v0, vp, x) +
                                   triple(vm, v0, vp, cl[4]) + int32_t(v0[cl[1]] + vp[cl[1]] + v0[cl[3]] + vp[cl[3]]);
                const uint8_t d = amc::decide(sh, sv, threshold);
                const int hg = R1[x + 1], vg = B1[x + 1];
                G1[x] = uint16_t(d == 2 ? (hg + vg + 1) >> 1 : (d == 0 ? hg : vg));
                dir[x] = d;
            }
        }
    };

    auto stageC = [&](int k) {
        const int y = 2 * k;
        const uint16_t* rl = rowList + 3 * y;
        uint16_t *R0 = R.row(y), *R1 = R.row(y + 1), *B0 = B.row(y), *B1 = B.row(y + 1);
        const uint16_t *G0 = G.row(y), *G1 = G.row(y + 1);
        const uint16_t *Bm = B.row(rl[1]), *Gm = G.row(rl[1]); // row y - 1 (mirrored at the top)
        const uint16_t *Rp = R.row(rl[4]), *Gp = G.row(rl[4]); // row y + 2 (mirrored at the bottom)
        for (int x = 0; x < W; x += 2) {
            const uint16_t* cl = colList + 3 * x;
            // Green site (y, x).
            R0[x] = Est::chroma(R0[cl[1]], G0[cl[1]], G0[x], G0[cl[3]], R0[cl[3]], maxV);
            B0[x] = Est::chroma(Bm[x], Gm[x], G0[x], G1[x], B1[x], maxV);
            // Green site (y + 1, x + 1).
            R1[x + 1] = Est::chroma(R0[x + 1], G0[x + 1], G1[x + 1], Gp[x + 1], Rp[x + 1], maxV);
            B1[x + 1] = Est::chroma(B1[x], G1[x], G1[x + 1], G1[cl[4]], B1[cl[4]], maxV);
        }
    };

    auto stageD = [&](int k) {
        const int y = 2 * k;
        const uint16_t* rl = rowList + 3 * y;
        uint16_t *R0 = R.row(y), *R1 = R.row(y + 1), *B0 = B.row(y), *B1 = B.row(y + 1);
        const uint16_t *Rm = R.row(rl[1]), *Bm = B.row(rl[1]); // row y - 1
        const uint16_t *Rp = R.row(rl[4]), *Bp = B.row(rl[4]); // row y + 2
        const uint8_t* dir = dirRow(k);
        for (int x = 0; x < W; x += 2) {
            const uint16_t* cl = colList + 3 * x;
            // Red site (y, x + 1): blue, guided by red.
            {
                const uint8_t d = dir[x + 1];
                int h = 0, v = 0;
                if (d != 1) h = Est::chroma(B0[x], R0[x], R0[x + 1], R0[cl[4]], B0[cl[4]], maxV);
                if (d != 0) v = Est::chroma(Bm[x + 1], Rm[x + 1], R0[x + 1], R1[x + 1], B1[x + 1], maxV);
                B0[x + 1] = uint16_t(d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1));
            }
            // Blue site (y + 1, x): red, guided by blue.
            {
                const uint8_t d = dir[x];
                int h = 0, v = 0;
                if (d != 1) h = Est::chroma(R1[cl[1]], B1[cl[1]], B1[x], B1[cl[3]], R1[cl[3]], maxV);
                if (d != 0) v = Est::chroma(R0[x], B0[x], B1[x], Bp[x], Rp[x], maxV);
                R1[x] = uint16_t(d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1));
            }
        }
    };

    for (int t = 0; t <= P + 3; ++t) {
        if (t < P) stageA(t);
        if (t >= 2 && t - 2 < P) stageB(t - 2);
        if (t >= 3 && t - 3 < P) stageC(t - 3);
        if (t >= 4) stageD(t - 4);
    }
}

// --- Estimators one by one ---------------------------------------------------------------------

namespace {

template <typename Fn>
uint16_t greenAlongRow(const uint16_t* rl, const uint16_t* cl, const PlaneView& c, const PlaneView& g, Fn fn) {
    const int r = rl[2];
    return fn(c.at(r, cl[0]), g.at(r, cl[1]), c.at(r, cl[2]), g.at(r, cl[3]), c.at(r, cl[4]));
}
template <typename Fn>
uint16_t greenAlongColumn(const uint16_t* rl, const uint16_t* cl, const PlaneView& c, const PlaneView& g, Fn fn) {
    const int x = cl[2];
    return fn(c.at(rl[0], x), g.at(rl[1], x), c.at(rl[2], x), g.at(rl[3], x), c.at(rl[4], x));
}
template <typename Fn>
uint16_t chromaAlongRow(const uint16_t* rl, const uint16_t* cl, const PlaneView& c, const PlaneView& gd, Fn fn) {
    const int r = rl[2];
    return fn(c.at(r, cl[1]), gd.at(r, cl[1]), gd.at(r, cl[2]), gd.at(r, cl[3]), c.at(r, cl[3]));
}
template <typename Fn>
uint16_t chromaAlongColumn(const uint16_t* rl, const uint16_t* cl, const PlaneView& c, const PlaneView& gd, Fn fn) {
    const int x = cl[2];
    return fn(c.at(rl[1], x), gd.at(rl[1], x), gd.at(rl[2], x), gd.at(rl[3], x), c.at(rl[3], x));
}

// Average of the pair with the smaller absolute difference when the two pairs differ by at least
// threshold / 4, else of all four.
uint16_t pairOrFour(int a0, int a1, int b0, int b1, uint32_t threshold, int maxV) {
    const int da = std::abs(a0 - a1), db = std::abs(b0 - b1);
    int r;
    if (std::abs(da - db) >= int(threshold >> 2))
        r = da <= db ? (a0 + a1 + 1) >> 1 : (b0 + b1 + 1) >> 1;
    else
        r = (a0 + a1 + b0 + b1 + 2) >> 2;
    return uint16_t(amc::clampTo(r, maxV));
}

} // namespace

#define AMC_GREEN(cls, name, along, est)                                                                    \
    uint16_t cls::name(const uint16_t* rl, const uint16_t* cl, const PlaneView& colour) {                    \
        const int maxV = int(mInternalMax);                                                                \
        const bool m1 = estimatorMode != 0;                                                                \
        return along(rl, cl, colour, mGreen, [&](int cm, int gm, int c0, int gp, int cp) {                 \
            return m1 ? est<1>::green(cm, gm, c0, gp, cp, maxV) : est<0>::green(cm, gm, c0, gp, cp, maxV); \
        });                                                                                                \
    }
#define AMC_CHROMA(cls, name, along, est)                                                                        \
    uint16_t cls::name(const uint16_t* rl, const uint16_t* cl, const PlaneView& colour, const PlaneView& guide) { \
        const int maxV = int(mInternalMax);                                                                     \
        return along(rl, cl, colour, guide, [&](int cm, int gdm, int gd0, int gdp, int cp) {                    \
            return est<0>::chroma(cm, gdm, gd0, gdp, cp, maxV);                                                 \
        });                                                                                                     \
    }

AMC_GREEN(amc_lowmem, greenHorizontal, greenAlongRow, amc::Lowmem)
AMC_GREEN(amc_lowmem, greenVertical, greenAlongColumn, amc::Lowmem)
AMC_CHROMA(amc_lowmem, chromaHorizontal, chromaAlongRow, amc::Lowmem)
AMC_CHROMA(amc_lowmem, chromaVertical, chromaAlongColumn, amc::Lowmem)
AMC_GREEN(amc_mix_lowmem, greenHorizontal, greenAlongRow, amc::Mix)
AMC_GREEN(amc_mix_lowmem, greenVertical, greenAlongColumn, amc::Mix)
AMC_CHROMA(amc_mix_lowmem, chromaHorizontal, chromaAlongRow, amc::Mix)
AMC_CHROMA(amc_mix_lowmem, chromaVertical, chromaAlongColumn, amc::Mix)

#undef AMC_GREEN
#undef AMC_CHROMA

uint16_t amc_lowmem::greenFromNeighbours(const uint16_t* rl, const uint16_t* cl, const PlaneView& plane) {
    const int r = rl[2], c = cl[2];
    return pairOrFour(plane.at(r, cl[1]), plane.at(r, cl[3]), plane.at(rl[1], c), plane.at(rl[3], c), mThreshold,
                      int(mInternalMax));
}

uint16_t amc_lowmem::chromaDiagonal(const uint16_t* rl, const uint16_t* cl, const PlaneView& plane) {
    return pairOrFour(plane.at(rl[1], cl[1]), plane.at(rl[3], cl[3]), plane.at(rl[1], cl[3]), plane.at(rl[3], cl[1]),
                      mThreshold, int(mInternalMax));
}

amc_mix_lowmem::amc_mix_lowmem() { mMixEstimators = true; }
amc_mix_lowmem::~amc_mix_lowmem() = default;

} // namespace BayerKernels
