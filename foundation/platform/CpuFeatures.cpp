/*
 * Detects the processor's instruction sets once and combines them with the environment variable
 * into one decision. Function-local statics hold both results, so the first call does the work,
 * even among racing threads, and later changes to the variable have no effect.
 */
#include "foundation/platform/CpuFeatures.h"

#include <cstdlib>
#include <cstring>

namespace Vexa {
namespace Platform {

namespace {

CpuFeatures askProcessor() {
    // All flags start false, so other architectures report no SIMD.
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    f.sse2 = __builtin_cpu_supports("sse2");
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.sse41 = __builtin_cpu_supports("sse4.1");
    f.avx2 = __builtin_cpu_supports("avx2");
    // The compiler's check also asks the operating system whether it saves the 512-bit state.
    f.avx512bw = f.avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    // Each AVX-512 flag requires the one before it: VNNI implies byte/word, which implies AVX2.
    f.avx512vnni = f.avx512bw && __builtin_cpu_supports("avx512vnni");
#endif
    return f;
}

struct Decision {
    CpuFeatures usable;
    bool disabled = false;
};

const Decision& decision() {
    static const Decision d = [] {
        Decision r;
        const char* value = std::getenv(kDisableSimdVariable);
        r.usable = usableFeatures(processorFeatures(), value);
        r.disabled = value != nullptr && std::strcmp(value, "0") != 0;
        return r;
    }();
    return d;
}

}  // namespace

const CpuFeatures& processorFeatures() {
    static const CpuFeatures features = askProcessor();
    return features;
}

const CpuFeatures& cpuFeatures() { return decision().usable; }

bool simdDisabled() { return decision().disabled; }

CpuFeatures usableFeatures(const CpuFeatures& processor, const char* disableValue) {
    // Only the exact text "0" keeps SIMD on; "00" or "false" turns it off.
    if (disableValue != nullptr && std::strcmp(disableValue, "0") != 0) return CpuFeatures();
    return processor;
}

}  // namespace Platform
}  // namespace Vexa
