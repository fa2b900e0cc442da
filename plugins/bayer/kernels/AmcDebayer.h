#pragma once
// Shared base of the AMC (adaptive, direction-aware) debayers: the four bound planes, the domain set-up
// with its two 16-bit conversion tables, the direction threshold, and the whole-plane operations the
// variants share.
//
// Layout (fixed): green at (even row, even column) and (odd, odd), red at (even, odd), blue at
// (odd, even). The planes are light views (BayerPlanes.h); the object copies the views, never owns the
// samples, and the planes must outlive every run.
//
// Domains: 0 linear, 1 log. Input and output are always linear; the internal domain decides which
// tables convert the samples on the way in (toInternal) and out (toLinear).
//
// Failures are logged at the error level through the engine's logger and returned as 0 / false.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/MemoryManager.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

namespace BayerKernels {

// The set-up record that decides whether a kernel object can be reused for the next stripe.
struct AmcParams {
    uint8_t inputDomain = 0;
    uint8_t internalDomain = 1;
    uint8_t outputDomain = 0;
    uint8_t bits = 16;
    double auxParameter = 2.0;
};

// One paired scatter table (see debayer::scatterLinearTable) for the kernels of one set-up, such as
// the per-thread kernels of a node: the first kernel that asks for it after the set-up changed builds
// it, the others take the same table. A table is never written once handed out; a kernel keeps the
// one it took alive, so a rebuild for another set-up never changes a table another kernel still reads.
class ScatterLinearShare {
public:
    // Built on one of the threads and shared by all, for as long as the set-up lasts: working memory.
    using Entries = Vexa::Memory::WorkingVector<uint32_t>;
    using Table = std::shared_ptr<const Entries>;
    // What decides the table's entries: the internal domain, both depths and the input shift.
    struct Key {
        uint8_t internalDomain = 0;
        uint32_t inputMax = 0, internalMax = 0;
        int inputShift = 0;
        bool operator==(const Key& o) const {
            return internalDomain == o.internalDomain && inputMax == o.inputMax && internalMax == o.internalMax &&
                   inputShift == o.inputShift;
        }
    };
    // The table of key, built by build (called under the lock) unless the current one has that key.
    template <typename Build>
    Table get(const Key& key, Build&& build) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mTable || !(mKey == key)) {
            auto table = std::make_shared<Entries>();
            build(*table);
            mTable = std::move(table);
            mKey = key;
        }
        return mTable;
    }

private:
    std::mutex mMutex;
    Key mKey;
    Table mTable;
};

class debayer {
public:
    debayer();
    virtual ~debayer();
    debayer(const debayer&) = delete;
    debayer& operator=(const debayer&) = delete;

    // Binds the mosaic and the three output planes (copies of the views) and takes width and height
    // from the mosaic. Red, green and blue must each have the mosaic's rows and columns (checked in that
    // order); 1 when they match, else the first mismatch is logged and 0 returned.
    int setImages(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue);

    // Domain set-up and table rebuild; 1 on success, 0 (logged) for a domain outside 0/1 or, in the
    // linear domain, a bit depth outside 1 .. 16. In the log domain all three depths become 16.
    int setDomains(uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits,
                   double auxParameter);

    // Log curve with offset 100.0 and knee 255 (identity below the knee), in both directions.
    void buildLogTables();
    void buildIdentityTables();

    // Every 2 x 2 block: each sample through toInternal into its own plane, the other two planes 0.
    void bayerToPlanes();
    // Every whole 2 x 2 block: the four raw samples into their own plane, nothing else touched.
    void copyBayerToPlanes();
    // Every pixel of the three planes through toLinear.
    void planesToLinear();

    // True when the record asks for another set-up than the current one (domains, bit depth, auxiliary
    // value; a NaN never compares equal).
    bool paramsDiffer(const AmcParams& params) const;

    // toPlanes: start with bayerToPlanes; toLinear: end with planesToLinear.
    virtual void run(bool toPlanes, bool toLinear) = 0;

    // Read access for callers and tests.
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    uint8_t inputDomain() const { return mInputDomain; }
    uint8_t internalDomain() const { return mInternalDomain; }
    uint8_t outputDomain() const { return mOutputDomain; }
    uint8_t inputBits() const { return mInputBits; }
    uint8_t internalBits() const { return mInternalBits; }
    uint8_t outputBits() const { return mOutputBits; }
    uint32_t inputMax() const { return mInputMax; }
    uint32_t internalMax() const { return mInternalMax; }
    uint32_t outputMax() const { return mOutputMax; }
    double auxParameter() const { return mAuxParameter; }
    uint32_t threshold() const { return mThreshold; }
    // The tables (2^inputBits and 2^internalBits entries); null before the first setDomains.
    const uint16_t* toInternal() const { return mToInternal ? mToInternal->data() : nullptr; }
    const uint16_t* toLinear() const { return mToLinear ? mToLinear->data() : nullptr; }
    size_t toInternalSize() const { return mToInternal ? mToInternal->size() - 1 : 0; }
    size_t toLinearSize() const { return mToLinear ? mToLinear->size() - 1 : 0; }

    // Whether the table conversions may take the AVX2 path where the processor has it (default true);
    // both paths give the same planes bit for bit.
    void setSimdConversions(bool allowed) { mSimdConversions = allowed; }

    // Takes scatterLinearTable from share (null: the object builds its own), so that kernels of one
    // set-up hold one copy of it; share must outlive the object's runs.
    void setScatterLinearShare(ScatterLinearShare* share);

protected:
    // Left shift (0 .. 15) that brings the bound mosaic's samples to the input depth on their way into
    // the planes, saturating at 65535: bayerToPlanes then gives exactly the planes of a mosaic shifted
    // beforehand, without that copy of the mosaic. Only the variants that scatter through
    // bayerToPlanes offer it. 0 after construction; kept across setDomains.
    void setInputShift(int shift);
    int inputShift() const { return mInputShift; }

    // Logs and refuses (0) a size the variant cannot work on: odd sizes, fewer than minCols columns or
    // minRows rows, or 65536 and more.
    int checkSize(int minCols, int minRows) const;
    // The common start of the variants' init: stores the threshold, then setImages, checkSize and
    // setDomains; 1 when all three accept.
    int setUp(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
              uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits, double auxParameter,
              uint32_t threshold, int minCols, int minRows);

    // bayerToPlanes / planesToLinear on rows [first, end) only (first even for the former).
    void bayerToPlanesRows(int first, int end);
    void planesToLinearRows(int first, int end);

    // The internal value of a raw sample; a sample beyond the table reads its last entry.
    uint16_t internalOf(uint16_t v) const { return (*mToInternal)[v < mInputMax ? v : mInputMax]; }
    // The table bayerToPlanes reads, indexed by the bound mosaic's sample up to scatterMax (one entry
    // of padding); null for the identity.
    const uint16_t* scatterTable();
    // The index limit of scatterTable: the input depth's maximum, or every 16-bit sample with a shift.
    uint32_t scatterMax() const { return mInputShift == 0 ? mInputMax : 65535u; }
    // scatterTable paired with the linear value of each internal value (see mScatterLinear), so that
    // one 32-bit read gives a raw sample's internal and final value; null before setDomains.
    const uint32_t* scatterLinearTable();

    // Row y of the image lives in row (y & mRowMask) of the bound planes (all bits: the planes hold
    // the whole image) in bayerToPlanesRows.
    int mRowMask = -1;
    // bayerToPlanesRows writes each sample into its own plane only and leaves the other two planes'
    // positions undefined (for a pass that overwrites them before it reads them).
    bool mScatterSamplesOnly = false;

    PlaneView mBayer, mRed, mGreen, mBlue;
    int mWidth = 0, mHeight = 0;
    uint8_t mInputDomain = 0, mInternalDomain = 1, mOutputDomain = 0;
    uint8_t mInputBits = 16, mInternalBits = 16, mOutputBits = 16;
    uint32_t mInputMax = 65535, mInternalMax = 65535, mOutputMax = 65535;
    double mAuxParameter = 0.0;
    // The tables are never written once built, and the kernels of one set-up (one per thread) share
    // them instead of each holding a copy.
    using Table16 = std::shared_ptr<const std::vector<uint16_t>>;
    Table16 mToInternal;  // 2^inputBits entries and one of padding; null before the first setDomains
    Table16 mToLinear;    // 2^internalBits entries and one of padding
    bool mSimdConversions = true;
    uint32_t mThreshold = 0;
    int mInputShift = 0;
    // toInternal composed with the input shift, 65536 entries and one of padding; built on demand.
    std::vector<uint16_t> mShiftedToInternal;
    bool mShiftedValid = false;
    // Per entry of scatterTable (up to scatterMax, and one of padding): the internal value in the low
    // 16 bits and, in the high 16 bits, what toLinear makes of it; built on demand, or taken from
    // mScatterLinearShare where one is set.
    ScatterLinearShare::Table mScatterLinear;
    bool mScatterLinearValid = false;
    ScatterLinearShare* mScatterLinearShare = nullptr;

private:
    void buildScatterLinear(ScatterLinearShare::Entries& table);
};

// Index lists of one axis of N samples (N even, N >= 4): six entries per even coordinate c standing for
// c - 2 .. c + 3, mirrored at the borders: (2, 1, 0, 1, 2, 3) at 0 and (N-4, N-3, N-2, N-1, N-4, N-3) at
// N - 2. The list of c starts at entry 3 * c. Read from entry 0 it serves the even member c, read from
// entry 1 the odd member c + 1 (entries 0 .. 4 are the offsets -2 .. +2). With mirrorEnd the list at N - 2
// mirrors about N - 1 as the one at 0 does about 0: (N-4, N-3, N-2, N-1, N-2, N-3), so the last two rows
// (columns) read their nearest neighbours beyond the edge instead of ones three and two samples away.
std::vector<uint16_t> buildIndexList(int n, bool mirrorEnd = false);

} // namespace BayerKernels
