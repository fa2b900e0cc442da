#pragma once

// The instruction sets the SIMD kernels may use. The processor is asked once per process, and one
// environment variable, KORVANE_SDK_DISABLE_SIMD, read once at the same moment, turns every SIMD form
// off (set to anything but "0"), so that the scalar forms run end to end on any machine. Kernels pick
// their form from cpuFeatures() when they are set up; nothing else in the library asks the processor.
namespace Vexa {
namespace Platform {

struct CpuFeatures {
    bool sse2 = false;
    bool ssse3 = false;
    bool sse41 = false;
    bool avx2 = false;
    // AVX-512 foundation and byte/word instructions, with the operating system saving the 512-bit
    // registers.
    bool avx512bw = false;
    // The AVX-512 16-bit dot products that add into 32-bit sums (VNNI).
    bool avx512vnni = false;
};

// The environment variable that turns every SIMD form off.
constexpr const char* kDisableSimdVariable = "KORVANE_SDK_DISABLE_SIMD";

// What the processor offers, whatever the environment says (asked once).
const CpuFeatures& processorFeatures();

// What the kernels may use: processorFeatures(), or nothing while SIMD is turned off (decided once).
const CpuFeatures& cpuFeatures();

// True when the environment turned the SIMD forms off (read once, with cpuFeatures()).
bool simdDisabled();

// The rule behind cpuFeatures(): `disableValue` is the variable's value, null when it is not set.
CpuFeatures usableFeatures(const CpuFeatures& processor, const char* disableValue);

}  // namespace Platform
}  // namespace Vexa
