#include "plugins/bayer/kernels/AmcSharp.h"

#include "foundation/Logger.h"

namespace BayerKernels {

amc_vexa::amc_vexa() = default;
amc_vexa::~amc_vexa() = default;
int amc_vexa::init(const PlaneView&, const PlaneView&, const PlaneView&, const PlaneView&, uint8_t, uint8_t,
                   uint8_t, uint8_t, double, uint32_t) {
    logError("amc_vexa: not built yet");
    return 0;
}
void amc_vexa::run(bool, bool) {}
uint16_t amc_vexa::greenHorizontal(int, int) { return 0; }
uint16_t amc_vexa::greenVertical(int, int) { return 0; }
uint16_t amc_vexa::chromaHorizontal(int, int, const PlaneView&, const PlaneView&) { return 0; }
uint16_t amc_vexa::chromaVertical(int, int, const PlaneView&, const PlaneView&) { return 0; }
uint8_t amc_vexa::directionAt(int, int, const int32_t*, const int32_t*) const { return 2; }

amc_sharp::amc_sharp() { mSharpEstimators = true; }
amc_sharp::~amc_sharp() = default;
uint16_t amc_sharp::greenHorizontal(int, int) { return 0; }
uint16_t amc_sharp::greenVertical(int, int) { return 0; }
uint16_t amc_sharp::chromaHorizontal(int, int, const PlaneView&, const PlaneView&) { return 0; }
uint16_t amc_sharp::chromaVertical(int, int, const PlaneView&, const PlaneView&) { return 0; }

} // namespace BayerKernels
