#pragma once
// The streaming AMC debayer: one pass over row pairs in four stages (green estimates and gradients,
// green decision, red/blue at the green sites, the missing colour at the red/blue sites). Beyond the
// three output planes it keeps only a few rows of working memory, linear in the width.
//
// amc_lowmem serves "AMC-VEXA-1A" (estimatorMode 0) and "AMC-VEXA-1B" (1) on whole images;
// amc_mix_lowmem replaces four estimators and serves "AMC-VEXA-mix-1A" / "-1B" / "-1C" per stripe.
//
// Size limits (refused by init and reset with a logged message): width and height even, width >= 4,
// height >= 8, both below 65536. A stripe must start on an even image row. The border rules of a stripe
// reach 10 rows down from its top and 6 rows up from its bottom, so a stripe with that much context
// (the node uses 12 rows) reproduces the undivided result in its inner rows. Rows beyond the bottom
// contribute zero gradients, as the rows above the top do.
//
// The estimators are virtual so that a caller can evaluate them one by one; run does not dispatch per
// pixel: it picks one specialised pass per class and estimatorMode, built from the same formulas.

#include <cstdint>
#include <vector>

#include "foundation/MemoryManager.h"
#include "plugins/bayer/kernels/AmcDebayer.h"

namespace BayerKernels {

class amc_lowmem : public debayer {
public:
    amc_lowmem();
    ~amc_lowmem() override;

    // 1 on success; 0 (logged) when setImages, the size check or setDomains refuses.
    int init(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
             uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits, double auxParameter,
             uint32_t threshold);
    // Re-binds planes of the size of the last init and clears the working rows; keeps the tables and the
    // index lists. 0 (logged) on a plane mismatch, a size other than init's, or before a successful init.
    int reset(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue);
    // True when the working buffers exist (after a successful init).
    bool isAllocated() const;

    // Runs the pass. Does nothing unless init succeeded. The working rows are cleared at the start, so
    // running the same frame twice gives the same output.
    void run(bool toPlanes, bool toLinear) override;

    // Where run(…, toLinear = true) puts the linear values: rows [first, first + count) of the bound
    // planes go to rows 0 .. count - 1 of red, green and blue (the bound planes' columns), and the
    // bound planes keep their internal values, in those rows and all others (which are not mapped).
    // A stripe that carries context rows so hands its own rows straight to the output image. Without
    // a target the bound planes are mapped in place. init and reset drop the target, so that it never
    // outlives the planes it was set for. Refused (false, the target unchanged) before a successful
    // init, for rows outside the bound planes and for target planes narrower than the bound planes or
    // with fewer than count rows.
    bool setLinearTarget(const PlaneView& red, const PlaneView& green, const PlaneView& blue, int first, int count);
    void clearLinearTarget() { mTargetCount = 0; }

    // With working rows, run keeps the internal values in a ring of kWorkingRows rows of three planes
    // that the object owns (a few hundred kilobytes, so they stay in the core's cache) instead of in
    // the bound planes, and writes only linear values: into the linear target's rows when one is set,
    // else into every row of the bound planes. The bound planes are then written once and never read,
    // and the output is the same as without working rows. Off after construction; kept across init and
    // reset. A run with either flag false works in the bound planes.
    static const int kWorkingRows = 16;
    void setWorkingRows(bool on) { mWorkingRows = on; }
    bool workingRows() const { return mWorkingRows; }

    // The bound mosaic's samples are shifted left by `shift` (0 .. 15, saturating at 65535) as they are
    // scattered into the planes: the result equals that of a mosaic shifted beforehand. 0 after
    // construction; kept across init and reset.
    using debayer::inputShift;
    using debayer::setInputShift;

    // Estimators. rowList / colList point at six-entry index lists (see buildIndexList), read as the
    // offsets -2 .. +2 from their entry 0; horizontal ones read row rowList[2], vertical ones column
    // colList[2]. Results are clamped to 0 .. internalMax.
    virtual uint16_t greenHorizontal(const uint16_t* rowList, const uint16_t* colList, const PlaneView& colour);
    virtual uint16_t greenVertical(const uint16_t* rowList, const uint16_t* colList, const PlaneView& colour);
    // Average of the green pair along the smoother direction when the two directions differ by at least
    // threshold / 4, else of all four neighbours (of `plane`).
    virtual uint16_t greenFromNeighbours(const uint16_t* rowList, const uint16_t* colList, const PlaneView& plane);
    virtual uint16_t chromaHorizontal(const uint16_t* rowList, const uint16_t* colList, const PlaneView& colour,
                                      const PlaneView& guide);
    virtual uint16_t chromaVertical(const uint16_t* rowList, const uint16_t* colList, const PlaneView& colour,
                                    const PlaneView& guide);
    // The same choice as greenFromNeighbours over the four diagonal neighbours.
    virtual uint16_t chromaDiagonal(const uint16_t* rowList, const uint16_t* colList, const PlaneView& plane);

    // 0 or 1; selects the estimator rule. The caller sets it before run; 1 after construction.
    uint8_t estimatorMode = 1;

    // Whether run may take the AVX2 path where the processor has it (default true). The scalar and
    // the AVX2 path give the same output bit for bit; this switch lets tests compare them.
    void setSimdAllowed(bool allowed) { mSimdAllowed = allowed; }
    // The path run takes: the AVX2 one when allowed and the processor has it (not turned off).
    bool runsAvx2() const;
    // Whether the AVX2 path may take its AVX-512 form where the processor has it (default true); both
    // forms give the same output bit for bit.
    void setAvx512Allowed(bool allowed) { mAvx512Allowed = allowed; }
    // The AVX2 path runs its AVX-512 form: runsAvx2, allowed, and the processor has it.
    bool runsAvx512() const;

    // The index lists built by init (empty before).
    const std::vector<uint16_t>& columnList() const { return mColList; }
    const std::vector<uint16_t>& rowList() const { return mRowList; }

protected:
    // Which estimator family the pass uses; set by the constructors.
    bool mMixEstimators = false;

private:
    void clearWorkingRows();
    void runEstimators(bool toPlanes, bool toLinear);
    template <typename Est>
    void runPass(bool toPlanes, bool toLinear);
    // The linear step of rows [first, end): in place, or into the target's rows among them.
    void linearRows(int first, int end);
    // The same for columns [x0, x1) of those rows, into the target only (rows outside it are skipped).
    void linearColumns(int first, int end, int x0, int x1);
    // The scatter of rows y, y + 1 into the working rows (samples only) through scatterLinearTable,
    // which also writes the raw samples' linear values into the target's rows among them.
    void scatterPairLinear(int y, const uint32_t* table);

    PlaneView mTarget[3];
    int mTargetFirst = 0, mTargetCount = 0;  // no target while the count is 0
    bool mWorkingRows = false;
    // The working rows and gradients belong to the thread that runs the kernel, for as long as the
    // decoder lives: in working memory, which goes back to the system when they are freed. mRing: 3
    // planes of kWorkingRows rows of W samples, while working rows are on.
    Vexa::Memory::WorkingVector<uint16_t> mRing;

    int mInitWidth = 0, mInitHeight = 0;
    // Per ring slot, W / 2 red-site then W / 2 blue-site entries.
    Vexa::Memory::WorkingVector<uint32_t> mGradH;      // 4 slots: horizontal gradients of four pairs
    Vexa::Memory::WorkingVector<uint32_t> mGradV;      // 4 slots: vertical gradients
    Vexa::Memory::WorkingVector<uint32_t> mZeroRow;    // gradients of the pairs above and below the image
    Vexa::Memory::WorkingVector<int32_t> mPrevDV;      // vertical colour difference of the site one pair above
    Vexa::Memory::WorkingVector<int32_t> mDirections;  // 3 slots: 0 horizontal, 1 vertical, 2 both
    bool mSimdAllowed = true;
    bool mAvx512Allowed = true;
    std::vector<uint16_t> mColList, mRowList;
};

class amc_mix_lowmem : public amc_lowmem {
public:
    amc_mix_lowmem();
    ~amc_mix_lowmem() override;

    uint16_t greenHorizontal(const uint16_t* rowList, const uint16_t* colList, const PlaneView& colour) override;
    uint16_t greenVertical(const uint16_t* rowList, const uint16_t* colList, const PlaneView& colour) override;
    uint16_t chromaHorizontal(const uint16_t* rowList, const uint16_t* colList, const PlaneView& colour,
                              const PlaneView& guide) override;
    uint16_t chromaVertical(const uint16_t* rowList, const uint16_t* colList, const PlaneView& colour,
                            const PlaneView& guide) override;
};

} // namespace BayerKernels
