#include "plugins/bayer/kernels/AmcLowmem.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/AmcEstimators.h"
#include "plugins/bayer/kernels/AmcLowmemPass.h"

namespace BayerKernels {

namespace {

constexpr int kMinCols = 4;
constexpr int kMinRows = 8;

} // namespace

amc_lowmem::amc_lowmem() = default;
amc_lowmem::~amc_lowmem() = default;

int amc_lowmem::init(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
                     uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits,
                     double auxParameter, uint32_t threshold) {
    mInitWidth = mInitHeight = 0;
    clearLinearTarget();
    if (!setUp(bayer, red, green, blue, inputDomain, internalDomain, outputDomain, bits, auxParameter, threshold,
               kMinCols, kMinRows))
        return 0;
    const size_t w = size_t(mWidth);
    mGradH.assign(4 * w, 0);
    mGradV.assign(4 * w, 0);
    mZeroRow.assign(w / 2, 0);
    mPrevDV.assign(w, 0);
    mDirections.assign(3 * w, 0);
    mColList = buildIndexList(mWidth);
    mRowList = buildIndexList(mHeight);
    mInitWidth = mWidth;
    mInitHeight = mHeight;
    return 1;
}

bool amc_lowmem::setLinearTarget(const PlaneView& red, const PlaneView& green, const PlaneView& blue, int first,
                                 int count) {
    if (!isAllocated() || first < 0 || count < 1 || first > mHeight - count) return false;
    const PlaneView* planes[3] = {&red, &green, &blue};
    for (const PlaneView* p : planes)
        if (p->data == nullptr || p->cols < mWidth || p->rows < count) return false;
    for (int i = 0; i < 3; ++i) mTarget[i] = *planes[i];
    mTargetFirst = first;
    mTargetCount = count;
    return true;
}

void amc_lowmem::linearRows(int first, int end) {
    if (mTargetCount == 0) {
        planesToLinearRows(first, end);
        return;
    }
    if (!mToLinear) return;
    first = std::max(first, mTargetFirst);
    end = std::min(end, mTargetFirst + mTargetCount);
    const uint16_t* table = mToLinear->data();
    const uint32_t last = mInternalMax;
    // The same conversion as planesToLinearRows, written elsewhere.
    const bool simd = mSimdConversions && amcpass::avx2Available();
    const PlaneView* from[3] = {&mRed, &mGreen, &mBlue};
    for (int p = 0; p < 3; ++p)
        for (int y = first; y < end; ++y) {
            const uint16_t* src = from[p]->row(y & mRowMask);
            uint16_t* dst = mTarget[p].row(y - mTargetFirst);
            const int done =
                simd ? amcpass::lookupRowToAvx2(src, dst, mWidth, mInternalDomain == 0 ? nullptr : table, last) : 0;
            for (int x = done; x < mWidth; ++x) dst[x] = table[src[x] < last ? src[x] : last];
        }
}

void amc_lowmem::scatterPairLinear(int y, const uint32_t* table) {
    const uint32_t maxIndex = scatterMax();
    const int m = mRowMask;
    const uint16_t *m0 = mBayer.row(y), *m1 = mBayer.row(y + 1);
    uint16_t *r0 = mRed.row(y & m), *g0 = mGreen.row(y & m);
    uint16_t *b1 = mBlue.row((y + 1) & m), *g1 = mGreen.row((y + 1) & m);
    auto target = [&](int p, int row) {
        return row >= mTargetFirst && row < mTargetFirst + mTargetCount ? mTarget[p].row(row - mTargetFirst) : nullptr;
    };
    uint16_t *t0r = target(0, y), *t0g = target(1, y), *t1g = target(1, y + 1), *t1b = target(2, y + 1);
    const int done =
        amcpass::scatterPairLinearAvx2(m0, m1, r0, g0, b1, g1, t0r, t0g, t1g, t1b, mWidth, table, maxIndex);
    auto entry = [&](uint16_t v) { return table[v < maxIndex ? v : maxIndex]; };
    for (int x = done; x + 1 < mWidth; x += 2) {
        const uint32_t e00 = entry(m0[x]), e01 = entry(m0[x + 1]), e10 = entry(m1[x]), e11 = entry(m1[x + 1]);
        g0[x] = uint16_t(e00);
        r0[x + 1] = uint16_t(e01);
        b1[x] = uint16_t(e10);
        g1[x + 1] = uint16_t(e11);
        if (t0g) t0g[x] = uint16_t(e00 >> 16);
        if (t0r) t0r[x + 1] = uint16_t(e01 >> 16);
        if (t1b) t1b[x] = uint16_t(e10 >> 16);
        if (t1g) t1g[x + 1] = uint16_t(e11 >> 16);
    }
}

void amc_lowmem::linearColumns(int first, int end, int x0, int x1) {
    first = std::max(first, mTargetFirst);
    end = std::min(end, mTargetFirst + mTargetCount);
    if (x1 <= x0) return;
    const uint16_t* table = mToLinear->data();
    const uint32_t last = mInternalMax;
    const bool simd = mSimdConversions && amcpass::avx2Available();
    const PlaneView* from[3] = {&mRed, &mGreen, &mBlue};
    for (int y = first; y < end; ++y)
        for (int p = 0; p < 3; ++p) {
            const uint16_t* src = from[p]->row(y & mRowMask);
            uint16_t* dst = mTarget[p].row(y - mTargetFirst);
            const int done = simd ? x0 + amcpass::lookupRowToAvx2(src + x0, dst + x0, x1 - x0,
                                                                  mInternalDomain == 0 ? nullptr : table, last)
                                  : x0;
            for (int x = done; x < x1; ++x) dst[x] = table[src[x] < last ? src[x] : last];
        }
}

int amc_lowmem::reset(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue) {
    if (!isAllocated()) {
        logError("Debayer Error:\tThe debayer must be initialised before it is reset.");
        return 0;
    }
    clearLinearTarget();
    const int initWidth = mInitWidth, initHeight = mInitHeight;
    // Until the new planes are accepted the object is not runnable: a refused binding must not be run.
    mInitWidth = mInitHeight = 0;
    if (!setImages(bayer, red, green, blue)) return 0;
    if (mWidth != initWidth || mHeight != initHeight) {
        logError("Debayer Error:\tImage size %dx%d differs from the initialised size %dx%d.", mWidth, mHeight,
                 initWidth, initHeight);
        return 0;
    }
    mInitWidth = initWidth;
    mInitHeight = initHeight;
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
    std::fill(mDirections.begin(), mDirections.end(), 0);
}

void amc_lowmem::run(bool toPlanes, bool toLinear) {
    if (!isAllocated() || mWidth != mInitWidth || mHeight != mInitHeight) return;
    clearWorkingRows();
    if (mWorkingRows && toPlanes && toLinear) {
        // The pass works in the ring; the bound planes (or the target) receive the linear rows only.
        const size_t w = size_t(mWidth), rows = size_t(kWorkingRows);
        mRing.resize(3 * rows * w);
        const PlaneView bound[3] = {mRed, mGreen, mBlue};
        const bool ownTarget = mTargetCount == 0;
        if (ownTarget) {
            for (int p = 0; p < 3; ++p) mTarget[p] = bound[p];
            mTargetFirst = 0;
            mTargetCount = mHeight;
        }
        PlaneView* planes[3] = {&mRed, &mGreen, &mBlue};
        for (int p = 0; p < 3; ++p)
            *planes[p] = PlaneView{&mRing[size_t(p) * rows * w], ptrdiff_t(w * sizeof(uint16_t)), kWorkingRows, mWidth};
        // Every position of the planes that a sample's scatter would zero is written by a stage of
        // the pass before any stage reads it: the ring's rows need no zeros.
        mRowMask = kWorkingRows - 1;
        mScatterSamplesOnly = true;
        runEstimators(toPlanes, toLinear);
        mScatterSamplesOnly = false;
        mRowMask = -1;
        for (int p = 0; p < 3; ++p) *planes[p] = bound[p];
        if (ownTarget) mTargetCount = 0;
        return;
    }
    runEstimators(toPlanes, toLinear);
}

void amc_lowmem::runEstimators(bool toPlanes, bool toLinear) {
    if (mMixEstimators) {
        if (estimatorMode == 0)
            runPass<amc::Mix<0>>(toPlanes, toLinear);
        else
            runPass<amc::Mix<1>>(toPlanes, toLinear);
    } else {
        if (estimatorMode == 0)
            runPass<amc::Lowmem<0>>(toPlanes, toLinear);
        else
            runPass<amc::Lowmem<1>>(toPlanes, toLinear);
    }
}

bool amc_lowmem::runsAvx2() const {
    return mSimdAllowed && amcpass::avx2Available();
}

bool amc_lowmem::runsAvx512() const {
    return runsAvx2() && mAvx512Allowed && amcpass::avx512Available();
}

// The pass over row pairs. Step t runs stage A on pair t, B on t - 2, C on t - 3 and D on t - 4, each
// over a whole pair before the next stage: every stage reads only raw samples, final values of earlier
// stages or working values of its own pair that no later stage has overwritten yet.
//
// Gradient rows live in ring slot (pair & 3); the rows of the pairs above the top and below the bottom
// are the zero row. Directions live in slot (pair % 3). Interior column pairs run in AVX2 blocks of 8
// where the processor has it; the border pairs and the rest run the scalar stages.
//
// The two table conversions are per sample, so they run pair by pair where the pass is: a pair is
// scattered into the planes just before stage A first reads it (one pair ahead), and mapped back to
// linear once stage D of the pair below has read it for the last time. The two last-but-one pairs are
// mirrored into the bottom pair's reads and wait for the end.
template <typename Est>
void amc_lowmem::runPass(bool toPlanes, bool toLinear) {
    const int W = mWidth, half = W / 2;
    amcpass::Context c;
    c.R = mRed;
    c.G = mGreen;
    c.B = mBlue;
    c.rowList = mRowList.data();
    c.colList = mColList.data();
    c.W = W;
    c.P = mHeight / 2;
    c.maxV = int(mInternalMax);
    c.threshold = mThreshold;
    c.rowMask = mRowMask;
    const size_t h = size_t(half);
    for (int s = 0; s < 4; ++s) {
        c.ghR[s] = &mGradH[size_t(2 * s) * h];
        c.ghB[s] = &mGradH[size_t(2 * s + 1) * h];
        c.gvR[s] = &mGradV[size_t(2 * s) * h];
        c.gvB[s] = &mGradV[size_t(2 * s + 1) * h];
    }
    c.zero = mZeroRow.data();
    c.prevDVR = &mPrevDV[0];
    c.prevDVB = &mPrevDV[h];
    for (int s = 0; s < 3; ++s) {
        c.dirR[s] = &mDirections[size_t(2 * s) * h];
        c.dirB[s] = &mDirections[size_t(2 * s + 1) * h];
    }
    // Interior blocks: pairs [1, 1 + 8 * blocks) inside [1, half - 1).
    const bool simd = runsAvx2();
    const int blocks = simd ? (half - 2) / 8 : 0;
    const int jEnd = 1 + 8 * blocks;
    const amcpass::Avx2Stages v =
        simd ? amcpass::avx2Stages(mMixEstimators ? 1 : 0, estimatorMode == 0 ? 0 : 1, mAvx512Allowed)
             : amcpass::Avx2Stages{};

    auto A = [&](int k) {
        int32_t prevRed = 0, prevBlue = 0;
        amcpass::stageA<Est>(c, k, 0, 1, prevRed, prevBlue);
        if (blocks) v.stageA(c, k, 1, blocks, prevRed, prevBlue);
        amcpass::stageA<Est>(c, k, jEnd, half, prevRed, prevBlue);
    };
    // Stages B, C and D keep no running state along the row and read none of their own outputs, so
    // the interior pairs past the last whole block, [jEnd, half - 1), run as one more block that ends
    // at half - 1 and overlaps the one before: its pairs already done are written again with the same
    // values. Stage A carries its row's previous differences and keeps its scalar rest.
    const int tail = (blocks > 0 && jEnd < half - 1) ? half - 9 : -1;
    auto B = [&](int k) {
        amcpass::stageB(c, k, 0, 1);
        if (blocks) v.stageB(c, k, 1, blocks);
        if (tail > 0) v.stageB(c, k, tail, 1);
        amcpass::stageB(c, k, tail > 0 ? half - 1 : jEnd, half);
    };
    auto C = [&](int k) {
        amcpass::stageC<Est>(c, k, 0, 1);
        if (blocks) v.stageC(c, k, 1, blocks);
        if (tail > 0) v.stageC(c, k, tail, 1);
        amcpass::stageC<Est>(c, k, tail > 0 ? half - 1 : jEnd, half);
    };
    // With a separate linear target the pass never reads what it maps, so each pair goes to the
    // target as soon as stage D has made it final: the interior blocks inside stage D, column by
    // column, the border columns after the pair.
    const bool early = toLinear && mTargetCount > 0 && mToLinear != nullptr;
    const bool earlyBlocks = early && blocks > 0 && mSimdConversions;
    // In the AVX-512 form of the log domain the scatter also hands each raw sample's final value to
    // the target (one 32-bit table read gives both), and stage D's blocks look up only the other
    // samples: a third fewer reads of the linear table.
    const bool rawEarly = earlyBlocks && toPlanes && mScatterSamplesOnly && mInternalDomain != 0 && runsAvx512();
    const uint32_t* scatterLinear = rawEarly ? scatterLinearTable() : nullptr;
    amcpass::LinearRows lin;
    lin.table = mInternalDomain == 0 ? nullptr : mToLinear->data();
    lin.maxIndex = mInternalMax;
    // Which columns of rows y, y + 1 (red, green, blue) still need the table: the even ones where
    // the raw sample stands at the odd ones, and so on.
    const int rawColumns[2][3] = {{1, 2, 0}, {0, 1, 2}};
    auto D = [&](int k) {
        amcpass::stageD<Est>(c, k, 0, 1);
        if (earlyBlocks) {
            lin.rows = 0;
            for (int y = 2 * k; y < 2 * k + 2; ++y) {
                if (y < mTargetFirst || y >= mTargetFirst + mTargetCount) continue;
                for (const int p : {0, 1, 2}) {
                    const PlaneView& from = p == 0 ? mRed : (p == 1 ? mGreen : mBlue);
                    lin.src[lin.rows] = from.row(y & mRowMask);
                    lin.dst[lin.rows] = mTarget[p].row(y - mTargetFirst);
                    lin.columns[lin.rows] = rawEarly ? rawColumns[y & 1][p] : 0;
                    lin.stored[lin.rows] = (y & 1) == 0 ? (p == 2 ? 1 : 0) : (p == 0 ? 2 : 0);
                    ++lin.rows;
                }
            }
            v.stageDLinear(c, k, 1, blocks, lin);
        } else if (blocks) {
            v.stageD(c, k, 1, blocks);
        }
        if (tail > 0) v.stageD(c, k, tail, 1);
        amcpass::stageD<Est>(c, k, tail > 0 ? half - 1 : jEnd, half);
        if (earlyBlocks) {
            linearColumns(2 * k, 2 * k + 2, 0, 2);
            linearColumns(2 * k, 2 * k + 2, 2 * jEnd, W);
        } else if (early) {
            linearColumns(2 * k, 2 * k + 2, 0, W);
        }
    };
    const int P = c.P;
    int scattered = 0, mapped = 0; // pairs converted so far
    for (int t = 0; t <= P + 3; ++t) {
        if (toPlanes)
            for (; scattered <= t + 1 && scattered < P; ++scattered) {
                if (rawEarly)
                    scatterPairLinear(2 * scattered, scatterLinear);
                else
                    bayerToPlanesRows(2 * scattered, 2 * scattered + 2);
            }
        if (t < P) A(t);
        if (t >= 2 && t - 2 < P) B(t - 2);
        if (t >= 3 && t - 3 < P) C(t - 3);
        if (t >= 4) D(t - 4);
        // Pair t - 5 was last read by stage D of pair t - 4.
        if (toLinear && !early)
            for (; mapped <= t - 5 && mapped < P - 2; ++mapped) linearRows(2 * mapped, 2 * mapped + 2);
    }
    if (toLinear && !early) linearRows(2 * mapped, mHeight);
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
