/*
 * Provides the portable scalar kernel and selects the kernel that the rest of the unpacking code
 * uses. The SIMD kernels hand their last groups to the scalar one, so its samples must match
 * theirs exactly.
 */
#include "rawformat/UnpackerKernels.h"

#include "foundation/platform/CpuFeatures.h"

#include <cstdint>
#include <cstring>

namespace KorvanePrivate {

namespace {

inline void unpackOneGroup(const unsigned char* src, unsigned char* dst)
{
    uint32_t w[3];
    // Copies exactly 12 bytes, which makes this usable for the last group of a buffer and for
    // unaligned sources.
    std::memcpy(w, src, sizeof w);
    uint16_t p[8];
    p[0] = static_cast<uint16_t>((w[0] >> 8) & 0xFFF);
    p[1] = static_cast<uint16_t>(w[0] >> 20);
    p[2] = static_cast<uint16_t>((w[1] >> 16) & 0xFFF);
    // This sample straddles two words: a low byte of 0xAB in w[0] and a top nibble of 0xC in w[1]
    // give 0xABC. The next one joins w[1] and w[2] likewise.
    p[3] = static_cast<uint16_t>((w[1] >> 28) | ((w[0] & 0xFF) << 4));
    p[4] = static_cast<uint16_t>((w[2] >> 24) | ((w[1] & 0xF) << 8));
    p[5] = static_cast<uint16_t>((w[1] >> 4) & 0xFFF);
    p[6] = static_cast<uint16_t>(w[2] & 0xFFF);
    p[7] = static_cast<uint16_t>((w[2] >> 12) & 0xFFF);
    std::memcpy(dst, p, sizeof p);
}

}  // namespace

void unpack12BitGroupsScalar(const void* source, void* target, std::size_t groups)
{
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(target);
    for (std::size_t g = 0; g < groups; ++g) unpackOneGroup(src + 12 * g, dst + 16 * g);
}

bool cpuHasSsse3()
{
    return Vexa::Platform::cpuFeatures().ssse3;
}

bool cpuHasAvx2()
{
    return Vexa::Platform::cpuFeatures().avx2;
}

namespace {

struct KernelChoice {
    Unpack12BitKernel kernel;
    const char* name;
};

const KernelChoice& choice()
{
    // Initialized once, even with concurrent first calls, so later changes to the CPU feature
    // flags have no effect. The widest instruction set is tried first.
    static const KernelChoice chosen = [] {
        if (cpuHasAvx2()) return KernelChoice{unpack12BitGroupsAvx2, "avx2"};
        if (cpuHasSsse3()) return KernelChoice{unpack12BitGroupsSsse3, "ssse3"};
        return KernelChoice{unpack12BitGroupsScalar, "scalar"};
    }();
    return chosen;
}

}  // namespace

Unpack12BitKernel bestUnpack12BitKernel()
{
    return choice().kernel;
}

const char* bestUnpack12BitKernelName()
{
    return choice().name;
}

}  // namespace KorvanePrivate
