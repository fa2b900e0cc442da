#include "plugins/bayer/kernels/AmcLowmem.h"

#include "foundation/Logger.h"

namespace BayerKernels {

amc_lowmem::amc_lowmem() = default;
amc_lowmem::~amc_lowmem() = default;

int amc_lowmem::init(const PlaneView&, const PlaneView&, const PlaneView&, const PlaneView&, uint8_t, uint8_t,
                     uint8_t, uint8_t, double, uint32_t) {
    logError("amc_lowmem: not built yet");
    return 0;
}
int amc_lowmem::reset(const PlaneView&, const PlaneView&, const PlaneView&, const PlaneView&) { return 0; }
bool amc_lowmem::isAllocated() const { return false; }
void amc_lowmem::run(bool, bool) {}
uint16_t amc_lowmem::greenHorizontal(const uint16_t*, const uint16_t*, const PlaneView&) { return 0; }
uint16_t amc_lowmem::greenVertical(const uint16_t*, const uint16_t*, const PlaneView&) { return 0; }
uint16_t amc_lowmem::greenFromNeighbours(const uint16_t*, const uint16_t*, const PlaneView&) { return 0; }
uint16_t amc_lowmem::chromaHorizontal(const uint16_t*, const uint16_t*, const PlaneView&, const PlaneView&) { return 0; }
uint16_t amc_lowmem::chromaVertical(const uint16_t*, const uint16_t*, const PlaneView&, const PlaneView&) { return 0; }
uint16_t amc_lowmem::chromaDiagonal(const uint16_t*, const uint16_t*, const PlaneView&) { return 0; }
void amc_lowmem::clearWorkingRows() {}

amc_mix_lowmem::amc_mix_lowmem() { mMixEstimators = true; }
amc_mix_lowmem::~amc_mix_lowmem() = default;
uint16_t amc_mix_lowmem::greenHorizontal(const uint16_t*, const uint16_t*, const PlaneView&) { return 0; }
uint16_t amc_mix_lowmem::greenVertical(const uint16_t*, const uint16_t*, const PlaneView&) { return 0; }
uint16_t amc_mix_lowmem::chromaHorizontal(const uint16_t*, const uint16_t*, const PlaneView&, const PlaneView&) { return 0; }
uint16_t amc_mix_lowmem::chromaVertical(const uint16_t*, const uint16_t*, const PlaneView&, const PlaneView&) { return 0; }

} // namespace BayerKernels
