#include "rawformat/UnpackerKernels.h"

#include "foundation/platform/CpuFeatures.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVANE_UNPACK_X86 1
#endif

namespace KorvanePrivate {

namespace {

inline void unpackOneGroup(const unsigned char* src, unsigned char* dst)
{
    uint32_t w[3];
    std::memcpy(w, src, sizeof w);
    uint16_t p[8];
    p[0] = static_cast<uint16_t>((w[0] >> 8) & 0xFFF);
    p[1] = static_cast<uint16_t>(w[0] >> 20);
    p[2] = static_cast<uint16_t>((w[1] >> 16) & 0xFFF);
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

#ifdef KORVANE_UNPACK_X86

// Byte pairs (lo, hi) of the eight 16-bit lanes, as in the table in the header; even lanes keep
// their lower 12 bits, odd lanes are shifted right by 4.
#define KORVANE_UNPACK_SHUFFLE 1, 2, 2, 3, 6, 7, 7, 0, 11, 4, 4, 5, 8, 9, 9, 10

__attribute__((target("ssse3"))) void unpack12BitGroupsSsse3(const void* source, void* target,
                                                              std::size_t groups)
{
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(target);
    const __m128i shuffle = _mm_setr_epi8(KORVANE_UNPACK_SHUFFLE);
    const __m128i evenMask = _mm_setr_epi16(0x0FFF, 0, 0x0FFF, 0, 0x0FFF, 0, 0x0FFF, 0);
    const __m128i oddMask = _mm_setr_epi16(0, -1, 0, -1, 0, -1, 0, -1);
    std::size_t g = 0;
    // A 16-byte load covers one group and 4 bytes of the next: stop one group before the end.
    for (; g + 2 <= groups; ++g) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12 * g));
        const __m128i v = _mm_shuffle_epi8(in, shuffle);
        const __m128i out = _mm_or_si128(_mm_and_si128(v, evenMask),
                                         _mm_and_si128(_mm_srli_epi16(v, 4), oddMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * g), out);
    }
    for (; g < groups; ++g) unpackOneGroup(src + 12 * g, dst + 16 * g);
}

namespace {

// Two groups: dwords 0-3 to the low lane (group 0 and 4 bytes more), dwords 3-6 to the high lane
// (group 1), then the same byte pairs in both lanes. Reads 32 bytes at src.
__attribute__((target("avx2"))) inline void unpackTwoGroupsAvx2(const unsigned char* src, unsigned char* dst)
{
    const __m256i shuffle = _mm256_setr_epi8(KORVANE_UNPACK_SHUFFLE, KORVANE_UNPACK_SHUFFLE);
    const __m256i evenMask = _mm256_set1_epi32(0x00000FFF);
    const __m256i oddMask = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i v = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(in, spread), shuffle);
    const __m256i out =
        _mm256_or_si256(_mm256_and_si256(v, evenMask), _mm256_and_si256(_mm256_srli_epi16(v, 4), oddMask));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
}

}  // namespace

__attribute__((target("avx2"))) void unpack12BitGroupsAvx2(const void* source, void* target,
                                                            std::size_t groups)
{
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(target);
    std::size_t g = 0;
    // A 32-byte load covers two groups and 8 bytes of the third: keep a whole group after each load.
    for (; g + 5 <= groups; g += 4) {
        unpackTwoGroupsAvx2(src + 12 * g, dst + 16 * g);
        unpackTwoGroupsAvx2(src + 12 * (g + 2), dst + 16 * (g + 2));
    }
    for (; g + 3 <= groups; g += 2) unpackTwoGroupsAvx2(src + 12 * g, dst + 16 * g);
    for (; g < groups; ++g) unpackOneGroup(src + 12 * g, dst + 16 * g);
}

bool cpuHasSsse3()
{
    return Vexa::Platform::cpuFeatures().ssse3;
}

bool cpuHasAvx2()
{
    return Vexa::Platform::cpuFeatures().avx2;
}

#else

void unpack12BitGroupsSsse3(const void* source, void* target, std::size_t groups)
{
    unpack12BitGroupsScalar(source, target, groups);
}

void unpack12BitGroupsAvx2(const void* source, void* target, std::size_t groups)
{
    unpack12BitGroupsScalar(source, target, groups);
}

bool cpuHasSsse3()
{
    return false;
}

bool cpuHasAvx2()
{
    return false;
}

#endif

namespace {

struct KernelChoice {
    Unpack12BitKernel kernel;
    const char* name;
};

const KernelChoice& choice()
{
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
