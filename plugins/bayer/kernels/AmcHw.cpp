#include "plugins/bayer/kernels/AmcHw.h"

#include "foundation/Logger.h"

namespace BayerKernels {

amc_hw::amc_hw() = default;
amc_hw::~amc_hw() = default;
int amc_hw::init(const PlaneView&, const PlaneView&, const PlaneView&, const PlaneView&, uint8_t, uint8_t, uint8_t,
                 uint8_t, double, uint32_t) {
    logError("amc_hw: not built yet");
    return 0;
}
void amc_hw::run(bool, bool) {}
uint16_t amc_hw::greenHorizontalBayer(const uint16_t*, const uint16_t*) const { return 0; }
uint16_t amc_hw::greenVerticalBayer(const uint16_t*, const uint16_t*) const { return 0; }

} // namespace BayerKernels
