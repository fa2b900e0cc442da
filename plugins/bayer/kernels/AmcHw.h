#pragma once
// "AMC-VEXA-hw": the AMC green decision (13-site gradient sums, threshold, three directions) with every
// directional estimate taken straight from the mosaic by one formula, red and blue at the green sites
// from the mosaic in the same pass, and the missing colour at a red/blue site made when its green is
// decided. Working memory is linear in the width.
//
// The pass works in the internal domain: mosaic samples are read through toInternal, so that the final
// toLinear mapping returns them to their own scale. Context beyond the last row and column is mirrored
// about them as the context before the first is about the first.
//
// Size limits (refused by init with a logged message): width and height even, at least 4, below 65536.

#include <cstdint>
#include <vector>

#include "foundation/MemoryManager.h"
#include "plugins/bayer/kernels/AmcDebayer.h"

namespace BayerKernels {

class amc_hw : public debayer {
public:
    amc_hw();
    ~amc_hw() override;

    // 1 on success; 0 (logged) when setImages, the size check or setDomains refuses.
    int init(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
             uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits, double auxParameter,
             uint32_t threshold);
    // Does nothing unless init succeeded. The working rows are cleared at the start of every run. The
    // pass converts the mosaic itself and writes every plane value, so toPlanes changes nothing.
    void run(bool toPlanes, bool toLinear) override;

    // ((M0 + M-1 + M+1) * 2 + 2 - M-2 - M+2) >> 2 along the row (column) around rowList[2], colList[2],
    // on internal mosaic values, clamped to 0 .. internalMax.
    uint16_t greenHorizontalBayer(const uint16_t* rowList, const uint16_t* colList) const;
    uint16_t greenVerticalBayer(const uint16_t* rowList, const uint16_t* colList) const;

    // Whether run may take the AVX2 path where the processor has it (default true). The scalar and
    // the AVX2 path give the same output bit for bit; this switch lets tests compare them.
    void setSimdAllowed(bool allowed) { mSimdAllowed = allowed; }

private:
    // The thread's working rows, for as long as the decoder lives (see amc_lowmem).
    Vexa::Memory::WorkingVector<uint32_t> mGradH, mGradV, mZeroRow;
    Vexa::Memory::WorkingVector<int32_t> mPrevDV;
    Vexa::Memory::WorkingVector<uint16_t> mMosaicRows;  // ring of 8 internal-domain mosaic rows
    std::vector<uint16_t> mColList, mRowList;
    bool mSimdAllowed = true;
};

} // namespace BayerKernels
