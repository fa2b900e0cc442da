// The AVX2 unpack kernel: two groups per 32-byte shuffle, the same samples as the scalar kernel.

#include "rawformat/UnpackerKernels.h"
#include "rawformat/UnpackerKernelsInternal.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace KorvanePrivate {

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
    unpack12BitGroupsScalar(src + 12 * g, dst + 16 * g, groups - g);
}

}  // namespace KorvanePrivate

#else

namespace KorvanePrivate {

void unpack12BitGroupsAvx2(const void* source, void* target, std::size_t groups)
{
    unpack12BitGroupsScalar(source, target, groups);
}

}  // namespace KorvanePrivate

#endif
