#include "plugins/bayer/kernels/HighSpeedA.h"

#include "foundation/Logger.h"

namespace BayerKernels {

Debayer_HighSpeed_A::Debayer_HighSpeed_A() {}
bool Debayer_HighSpeed_A::setSize(int, int) {
    logError("Debayer_HighSpeed_A: not built yet");
    return false;
}
PlaneView Debayer_HighSpeed_A::plane(int) { return PlaneView{}; }
void Debayer_HighSpeed_A::setTaps(uint16_t) {}
void Debayer_HighSpeed_A::setSharpnessG(double) {}
void Debayer_HighSpeed_A::setSharpnessRB(double) {}
void Debayer_HighSpeed_A::buildTables() {}
bool Debayer_HighSpeed_A::runImage() { return false; }
bool Debayer_HighSpeed_A::runStripe(int, int) { return false; }
uint16_t Debayer_HighSpeed_A::sample(int, int, int, int) const { return 0; }
void Debayer_HighSpeed_A::filter(int, int) {}

} // namespace BayerKernels
