#pragma once
// The whole-image AMC debayer: four steps (green estimates and colour difference gradients; direction
// map and green; red/blue at the green sites; the missing colour along the stored direction), each step
// of a row pair run once the rows it reads from the step before are final, so that beyond the mosaic
// copy and the direction map only a few working rows are kept. amc_sharp ("AMC-VEXA-sharp") replaces the four estimators with ratio-based ones that
// interpolate proportionally inside the neighbour range and scale the neighbour mean by a bounded
// relative deviation (at most 20 %) outside it.
//
// The passes work in the internal domain: the mosaic is read through toInternal, so that the final
// toLinear mapping returns the samples to their own scale.
//
// Coordinates outside the image are mirrored one at a time; at the top and left amc_vexa maps r - 1 to
// 1 - r and r - 2 to 2 - r, amc_sharp maps r - 1 to r + 1 (r = 0) and r - 2 to r + 2 (r <= 1). At the
// bottom and right both map r + 1 to r - 1 (last index) and r + 2 to r - 2 (r >= N - 2). The direction
// sums always use the amc_vexa rule.
//
// Size limits (refused by init with a logged message): width and height even, at least 4, below 65536.

#include <cstdint>
#include <vector>

#include "plugins/bayer/kernels/AmcDebayer.h"

namespace BayerKernels {

class amc_vexa : public debayer {
public:
    amc_vexa();
    ~amc_vexa() override;

    // 1 on success; 0 (logged) when setImages, the size check or setDomains refuses.
    int init(const PlaneView& bayer, const PlaneView& red, const PlaneView& green, const PlaneView& blue,
             uint8_t inputDomain, uint8_t internalDomain, uint8_t outputDomain, uint8_t bits, double auxParameter,
             uint32_t threshold);
    // Does nothing unless init succeeded; may repeat on the same planes without a new init. The run
    // converts the mosaic itself and writes every plane value, so toPlanes changes nothing.
    void run(bool toPlanes, bool toLinear) override;

    // Estimators at (row, column); green ones on the internal mosaic, colour ones interpolate `colour`
    // guided by `guide`. Results clamped to 0 .. internalMax.
    virtual uint16_t greenHorizontal(int row, int col);
    virtual uint16_t greenVertical(int row, int col);
    virtual uint16_t chromaHorizontal(int row, int col, const PlaneView& colour, const PlaneView& guide);
    virtual uint16_t chromaVertical(int row, int col, const PlaneView& colour, const PlaneView& guide);

    // 0 horizontal, 1 vertical, 2 both, from the 13-position gradient sums around (row, col) of two
    // width x height arrays.
    uint8_t directionAt(int row, int col, const int32_t* gradH, const int32_t* gradV) const;

    // The direction map of the last run (width x height, row-major; defined at red and blue sites).
    const std::vector<uint8_t>& directionMap() const { return mDirections; }

    // Whether run may take the AVX2 path where the processor has it (default true). The scalar and
    // the AVX2 path give the same output bit for bit; this switch lets tests compare them.
    void setSimdAllowed(bool allowed) { mSimdAllowed = allowed; }

protected:
    bool mSharpEstimators = false;
    // The internal-domain mosaic of the current run.
    std::vector<uint16_t> mMosaic;

private:
    // Green, direction map and the missing colours from the internal mosaic.
    template <typename Kind>
    void interpolate();

    std::vector<uint8_t> mDirections;
    bool mSimdAllowed = true;
};

class amc_sharp : public amc_vexa {
public:
    amc_sharp();
    ~amc_sharp() override;

    uint16_t greenHorizontal(int row, int col) override;
    uint16_t greenVertical(int row, int col) override;
    uint16_t chromaHorizontal(int row, int col, const PlaneView& colour, const PlaneView& guide) override;
    uint16_t chromaVertical(int row, int col, const PlaneView& colour, const PlaneView& guide) override;
};

} // namespace BayerKernels
