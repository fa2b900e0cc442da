// The SSSE3 unpack kernel: one group per 16-byte shuffle, the same samples as the scalar kernel.

#include "rawformat/UnpackerKernels.h"
#include "rawformat/UnpackerKernelsInternal.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace KorvanePrivate {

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
    unpack12BitGroupsScalar(src + 12 * g, dst + 16 * g, groups - g);
}

}  // namespace KorvanePrivate

#else

namespace KorvanePrivate {

void unpack12BitGroupsSsse3(const void* source, void* target, std::size_t groups)
{
    unpack12BitGroupsScalar(source, target, groups);
}

}  // namespace KorvanePrivate

#endif
