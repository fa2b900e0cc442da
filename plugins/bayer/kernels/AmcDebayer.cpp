/*
 * Sets up the image views and tone tables of a debayering kernel, spreads a mosaic over three
 * colour planes and brings finished planes back to linear values. setUp has to succeed first: it
 * checks the views, then the domains, and picks a table into the internal domain and one back out.
 * bayerToPlanesRows applies the first table while scattering samples, planesToLinearRows applies
 * the second in place. The base tables are immutable and shared between objects, while the tables
 * derived from the input shift are built on demand and dropped by clearing their valid flags.
 */
#include "plugins/bayer/kernels/AmcDebayer.h"

#include <cmath>
#include <map>
#include <mutex>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/AmcLowmemPass.h"

namespace BayerKernels {

namespace {

// Log curve constants: offset added before the logarithm, and the knee below which both tables are
// the identity.
constexpr double kLogOffset = 100.0;
constexpr int kKnee = 255;

bool sameSize(const PlaneView& a, const PlaneView& b) { return a.rows == b.rows && a.cols == b.cols; }

} // namespace

debayer::debayer() = default;
debayer::~debayer() = default;

// Stores the views before comparing their sizes, so after a return of 0 the object already refers
// to the refused images. The size of the mosaic becomes the working size.
int debayer::setImages(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue) {
    mBayer = bayer;
    mRed = red;
    mGreen = green;
    mBlue = blue;
    mWidth = bayer.cols;
    mHeight = bayer.rows;
    if (!sameSize(red, bayer)) {
        logError("Debayer Error:\tRed component and Bayer pattern image must have the same dimension.");
        return 0;
    }
    if (!sameSize(green, bayer)) {
        logError("Debayer Error:\tGreen component and Bayer pattern image must have the same dimension.");
        return 0;
    }
    if (!sameSize(blue, bayer)) {
        logError("Debayer Error:\tBlue component and Bayer pattern image must have the same dimension.");
        return 0;
    }
    return 1;
}

// Even sizes are needed because the scatter loops walk whole 2x2 cells. The upper bound of 65535
// also keeps each column number within the 16-bit entries that buildIndexList produces.
int debayer::checkSize(int minCols, int minRows) const {
    const int w = mWidth, h = mHeight;
    if (w % 2 != 0 || h % 2 != 0 || w < minCols || h < minRows || w > 65535 || h > 65535 || !mBayer.data ||
        !mRed.data || !mGreen.data || !mBlue.data) {
        logError("Debayer Error:\tImage size %dx%d not supported: width and height must be even, the width at "
                 "least %d, the height at least %d and both below 65536.",
                 w, h, minCols, minRows);
        return 0;
    }
    return 1;
}

// The && chain fixes the order: the domains and tables are touched only after the images have
// passed, so a refused image leaves the previous tables in place. The threshold and the views are
// replaced even when the result is 0.
int debayer::setUp(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
                   uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits, double auxParameter,
                   uint32_t threshold, int minCols, int minRows) {
    mThreshold = threshold;
    return setImages(bayer, red, green, blue) && checkSize(minCols, minRows) &&
                   setDomains(inputDomain, internalDomain, outputDomain, bits, auxParameter)
               ? 1
               : 0;
}

// All checks come before the first assignment, so a refused call keeps the old domains, depths and
// tables.
int debayer::setDomains(uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits,
                        double auxParameter) {
    if (inputDomain != 0 || outputDomain != 0) {
        logError("Debayer Error:\tInput and Output domains can be only 0, i.e. the input and output domains are "
                 "linear.");
        return 0;
    }
    if (internalDomain > 1) {
        logError("Debayer Error:\tThe internal domain value must be either 0 or 1:");
        logError("Debayer Error:\t\t0 - Linear domain");
        logError("Debayer Error:\t\t1 - Log domain");
        return 0;
    }
    // A linear set-up sizes its tables by the bit depth: 0 or more than 16 bits has no 16-bit table.
    if (internalDomain == 0 && (bits < 1 || bits > 16)) {
        logError("Debayer Error:\tThe bit depth must be between 1 and 16, not %d.", bits);
        return 0;
    }
    mInputDomain = inputDomain;
    mInternalDomain = internalDomain;
    mOutputDomain = outputDomain;
    mAuxParameter = auxParameter;
    // The log domain ignores bits and works at 16. A linear set-up with 12 bits gets 4095 for all
    // three maxima.
    const uint8_t depth = internalDomain == 1 ? 16 : bits;
    mInputBits = mInternalBits = mOutputBits = depth;
    mInputMax = (1u << mInputBits) - 1;
    mInternalMax = (1u << mInternalBits) - 1;
    mOutputMax = (1u << mOutputBits) - 1;
    // The builders size their tables from the maxima, which therefore have to be set by now.
    if (internalDomain == 1)
        buildLogTables();
    else
        buildIdentityTables();
    // Both cached tables were derived from the base tables just replaced; left valid, they would
    // go on serving the old domain or depth.
    mShiftedValid = mScatterLinearValid = false;
    return 1;
}

// Clamped to 0 .. 15. Only a real change drops the cached tables, so repeating the same shift for
// each frame costs no rebuild.
void debayer::setInputShift(int shift) {
    shift = shift < 0 ? 0 : (shift > 15 ? 15 : shift);
    if (shift != mInputShift) mShiftedValid = mScatterLinearValid = false;
    mInputShift = shift;
}

// A null result means identity: the caller then only clamps the sample to scatterMax(). Needs a
// finished set-up. The pointer refers to a table owned or shared by this object, so fetch it again
// after a new set-up or shift.
const uint16_t* debayer::scatterTable() {
    if (mInputShift == 0) return mInternalDomain == 0 ? nullptr : mToInternal->data();
    if (!mShiftedValid) {
        // Every 16-bit sample: brought to the input depth, saturating, then through toInternal.
        mShiftedToInternal.resize(65537);
        // Largest sample that survives the shift. With a shift of 4 the limit is 4095: 4095
        // becomes 65520, while 4096 would need 17 bits and is set to 65535.
        const uint32_t limit = 65535u >> mInputShift;
        for (uint32_t v = 0; v <= 65535; ++v)
            mShiftedToInternal[v] = internalOf(uint16_t(v > limit ? 65535u : v << mInputShift));
        // The spare entry lets a load two entries wide at index 65535 stay inside the vector.
        mShiftedToInternal[65536] = mShiftedToInternal[65535];
        mShiftedValid = true;
    }
    return mShiftedToInternal.data();
}

// The share is kept as a plain pointer and not owned, so it must outlive its use by
// scatterLinearTable. Switching to another share, or to null, forces a new lookup.
void debayer::setScatterLinearShare(ScatterLinearShare* share) {
    if (share != mScatterLinearShare) mScatterLinearValid = false;
    mScatterLinearShare = share;
}

// Packs two lookups into one 32-bit entry: the internal value in the low half, its linear value in
// the high half. In the linear domain with 12 bits and no shift, sample 100 gives 100 | 100 << 16
// = 6553700.
void debayer::buildScatterLinear(ScatterLinearShare::Entries& out) {
    const uint16_t* table = scatterTable();
    const uint16_t* lookup = table ? table : mToInternal->data();
    const uint32_t maxIndex = scatterMax();
    out.resize(size_t(maxIndex) + 2);
    for (uint32_t v = 0; v <= maxIndex; ++v) {
        const uint32_t internal = lookup[v];
        // The clamp keeps the index inside mToLinear should an internal value exceed the internal
        // maximum.
        const uint32_t linear = (*mToLinear)[internal < mInternalMax ? internal : mInternalMax];
        out[v] = internal | linear << 16;
    }
    out[size_t(maxIndex) + 1] = out[maxIndex];
}

// Returns null before a successful set-up. Otherwise the table stays valid until the next rebuild,
// which releases this object's hold on it.
const uint32_t* debayer::scatterLinearTable() {
    if (!mToInternal || !mToLinear) return nullptr;
    if (!mScatterLinearValid) {
        // Dropped first, so that a kernel never holds two tables at once.
        mScatterLinear.reset();
        if (mScatterLinearShare) {
            // The key must name each setting that changes the entries. A setting left out would
            // let kernels with different tables receive the same one.
            ScatterLinearShare::Key key;
            key.internalDomain = mInternalDomain;
            key.inputMax = mInputMax;
            key.internalMax = mInternalMax;
            key.inputShift = mInputShift;
            mScatterLinear =
                mScatterLinearShare->get(key, [this](ScatterLinearShare::Entries& t) { buildScatterLinear(t); });
        } else {
            auto own = std::make_shared<ScatterLinearShare::Entries>();
            buildScatterLinear(*own);
            mScatterLinear = std::move(own);
        }
        mScatterLinearValid = true;
    }
    return mScatterLinear->data();
}

namespace {

// The log tables for the depths inputMax and internalMax, each with one entry more than it serves (a
// copy of the last).
struct LogTables {
    std::shared_ptr<const std::vector<uint16_t>> toInternal, toLinear;
};
// Below the knee both tables are the identity; above it, index i stands for the logarithm of i -
// 155, scaled so that the ends meet. For 16 bits, i = 255 takes log(100) and gives 255, and i =
// 65535 takes log(65380) and gives 65535. toLinear is the rounded inverse.
LogTables computeLogTables(uint32_t inputMax, uint32_t internalMax) {
    std::vector<uint16_t> toInternal(size_t(inputMax) + 2, 0), toLinear(size_t(internalMax) + 2, 0);
    const double lnO = std::log(kLogOffset);
    const double top = double(inputMax) + kLogOffset - kKnee; // 65380 for 16 bits
    const double span = std::log(top) - lnO;
    const double outSpan = double(internalMax) - kKnee;
    // Stops short of the knee because the logarithm loop fills entry 255 itself, with its first
    // value v = 100.
    for (int i = 0; i < kKnee && i <= int(inputMax); ++i) toInternal[size_t(i)] = uint16_t(i);
    for (int v = int(kLogOffset); v <= int(top); ++v) {
        const size_t i = size_t(v - int(kLogOffset) + kKnee);
        if (i > inputMax) break;
        toInternal[i] = uint16_t(std::floor((std::log(double(v)) - lnO) / span * outSpan + kKnee + 0.5));
    }
    for (int k = 0; k <= kKnee && k <= int(internalMax); ++k) toLinear[size_t(k)] = uint16_t(k);
    // Entry 255 is written a second time here with the same value: exp(log(100)) + 255 - 100 =
    // 255.
    for (int j = 0; j <= int(internalMax) - kKnee; ++j)
        toLinear[size_t(kKnee + j)] =
            uint16_t(std::floor(std::exp(double(j) / outSpan * span + lnO) + kKnee - kLogOffset + 0.5));
    toInternal.back() = toInternal[inputMax];
    toLinear.back() = toLinear[internalMax];
    LogTables t;
    t.toInternal = std::make_shared<const std::vector<uint16_t>>(std::move(toInternal));
    t.toLinear = std::make_shared<const std::vector<uint16_t>>(std::move(toLinear));
    return t;
}

// The identity table of a depth, built once for each depth and shared from then on, as the log tables
// are: a kernel set up on a worker thread then allocates no table there.
std::shared_ptr<const std::vector<uint16_t>> identityTable(uint32_t max) {
    static std::mutex mutex;
    static std::map<uint32_t, std::shared_ptr<const std::vector<uint16_t>>> byMax;
    // The lock is held during the build too, so threads asking for the same depth at once get one
    // table. The reference into the map stays valid since entries are never erased.
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const std::vector<uint16_t>>& shared = byMax[max];
    if (!shared) {
        std::vector<uint16_t> table(size_t(max) + 2, 0);
        for (size_t i = 0; i <= max; ++i) table[i] = uint16_t(i);
        table.back() = table[max];
        shared = std::make_shared<const std::vector<uint16_t>>(std::move(table));
    }
    return shared;
}

} // namespace

// The log domain always works in 16 bits, and every init (one per stripe object, one per whole-image
// run) asks for the same pair of tables: they are computed once (about 130000 logarithms and
// exponentials, a millisecond) and shared from then on.
void debayer::buildLogTables() {
    if (mInputMax == 65535 && mInternalMax == 65535) {
        // A function-local static is initialised once even when several threads arrive together;
        // the others wait for it.
        static const LogTables sixteenBit = computeLogTables(65535, 65535);
        mToInternal = sixteenBit.toInternal;
        mToLinear = sixteenBit.toLinear;
        return;
    }
    LogTables t = computeLogTables(mInputMax, mInternalMax);
    mToInternal = std::move(t.toInternal);
    mToLinear = std::move(t.toLinear);
}

// setDomains gives both maxima the same value, so both pointers end up on one table.
void debayer::buildIdentityTables() {
    mToInternal = identityTable(mInputMax);
    mToLinear = identityTable(mInternalMax);
}

void debayer::bayerToPlanes() { bayerToPlanesRows(0, mHeight); }

// first must be even, or the colours land in the wrong planes. Rows are taken in pairs, and an
// unpaired last row is left out.
void debayer::bayerToPlanesRows(int first, int end) {
    if (!mToInternal) return;
    const bool simd = mSimdConversions && amcpass::avx2Available();
    const uint16_t* table = scatterTable();
    const uint32_t maxIndex = scatterMax();
    const uint16_t* lookup = table ? table : mToInternal->data();
    // Samples above the table's range take its last entry instead of reading past it.
    auto internal = [&](uint16_t v) { return lookup[v < maxIndex ? v : maxIndex]; };
    // The mask applies to plane rows only, so the planes can be a ring of fewer rows than the
    // mosaic: with a mask of 7, mosaic row 9 goes to plane row 1.
    const int m = mRowMask;
    for (int y = first; y + 1 < end; y += 2) {
        const uint16_t* m0 = mBayer.row(y);
        const uint16_t* m1 = mBayer.row(y + 1);
        uint16_t *r0 = mRed.row(y & m), *r1 = mRed.row((y + 1) & m);
        uint16_t *g0 = mGreen.row(y & m), *g1 = mGreen.row((y + 1) & m);
        uint16_t *b0 = mBlue.row(y & m), *b1 = mBlue.row((y + 1) & m);
        // Returns the number of columns handled; the scalar loop finishes the row pair from there
        // and must give the same values.
        const int done = simd ? amcpass::scatterPairAvx2(m0, m1, r0, r1, g0, g1, b0, b1, mWidth, table, maxIndex,
                                                         mScatterSamplesOnly)
                              : 0;
        for (int x = done; x + 1 < mWidth; x += 2) {
            g0[x] = internal(m0[x]);
            r0[x + 1] = internal(m0[x + 1]);
            b1[x] = internal(m1[x]);
            g1[x + 1] = internal(m1[x + 1]);
            // In this mode the eight positions without a sample keep whatever the planes held
            // before, so a kernel has to write them before reading them.
            if (mScatterSamplesOnly) continue;
            r0[x] = 0;
            b0[x] = 0;
            g0[x + 1] = 0;
            b0[x + 1] = 0;
            r1[x] = 0;
            g1[x] = 0;
            r1[x + 1] = 0;
            b1[x + 1] = 0;
        }
    }
}

// Copies raw samples with no table, clamp or row mask, so the planes need the full height.
// Positions without a sample are not touched.
void debayer::copyBayerToPlanes() {
    for (int y = 0; y < mHeight - 1; y += 2) {
        const uint16_t* m0 = mBayer.row(y);
        const uint16_t* m1 = mBayer.row(y + 1);
        for (int x = 0; x < mWidth - 1; x += 2) {
            mGreen.at(y, x) = m0[x];
            mRed.at(y, x + 1) = m0[x + 1];
            mBlue.at(y + 1, x) = m1[x];
            mGreen.at(y + 1, x + 1) = m1[x + 1];
        }
    }
}

void debayer::planesToLinear() { planesToLinearRows(0, mRed.rows); }

// Rows here are plane rows, not masked mosaic rows. The conversion is in place, so in the log
// domain a row must pass through it exactly once.
void debayer::planesToLinearRows(int first, int end) {
    if (!mToLinear) return;
    const uint16_t* table = mToLinear->data();
    const uint32_t last = mInternalMax;
    // The linear domain's tables are the identity: the AVX2 path only clamps there.
    const bool simd = mSimdConversions && amcpass::avx2Available();
    for (const PlaneView* p : {&mRed, &mGreen, &mBlue})
        for (int y = first; y < end; ++y) {
            uint16_t* row = p->row(y);
            const int done =
                simd ? amcpass::lookupRowAvx2(row, mRed.cols, mInternalDomain == 0 ? nullptr : table, last) : 0;
            // Interpolated values may lie above the internal maximum; the clamp keeps them inside
            // the table.
            for (int x = done; x < mRed.cols; ++x) row[x] = table[row[x] < last ? row[x] : last];
        }
}

// Tells whether a new set-up is needed for these domains, depth or auxParameter; threshold and
// images are not compared. A NaN auxParameter always counts as different.
bool debayer::paramsDiffer(const AmcParams& params) const {
    return params.inputDomain != mInputDomain || params.internalDomain != mInternalDomain ||
           params.outputDomain != mOutputDomain || params.bits != mInternalBits ||
           !(params.auxParameter == mAuxParameter);
}

// For each even column c, six source columns c - 2 .. c + 3 start at entry 3c. Columns outside the
// image are replaced by inside ones of the same parity, which keeps the Bayer colour. For n = 8,
// column 0 gets 2 1 0 1 2 3, and column 6 gets 4 5 6 7 6 5 with mirrorEnd, else 4 5 6 7 4 5. n
// must be even and at least 4.
std::vector<uint16_t> buildIndexList(int n, bool mirrorEnd) {
    std::vector<uint16_t> list(size_t(3) * size_t(n > 0 ? n : 0), 0);
    for (int c = 0; c + 1 < n; c += 2) {
        uint16_t* e = &list[size_t(3) * size_t(c)];
        if (c == 0) {
            const uint16_t first[6] = {2, 1, 0, 1, 2, 3};
            for (int i = 0; i < 6; ++i) e[i] = first[i];
        } else if (c == n - 2) {
            const uint16_t last[6] = {uint16_t(n - 4), uint16_t(n - 3), uint16_t(n - 2),
                                      uint16_t(n - 1), uint16_t(mirrorEnd ? n - 2 : n - 4), uint16_t(n - 3)};
            for (int i = 0; i < 6; ++i) e[i] = last[i];
        } else {
            for (int i = 0; i < 6; ++i) e[i] = uint16_t(c - 2 + i);
        }
    }
    return list;
}

} // namespace BayerKernels
