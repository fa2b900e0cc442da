// The AVX2 row of the Bayer colour balance: sixteen photosites at a time in the same 32-bit
// fixed-point arithmetic as the scalar loop, so every sample comes out the same.

#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"

#include "foundation/platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace colour {

namespace {

// Eight photosites widened to 32 bits: (((v - o) * k) >> 13) + o limited to 0 ... top.
__attribute__((target("avx2"))) inline __m256i eight(__m256i samples, __m256i k, __m256i o, __m256i top) {
    const __m256i v = _mm256_sub_epi32(samples, o);
    const __m256i t = _mm256_add_epi32(_mm256_srai_epi32(_mm256_mullo_epi32(v, k), 13), o);
    return _mm256_min_epi32(_mm256_max_epi32(t, _mm256_setzero_si256()), top);
}

} // namespace

bool bayerRowHasAvx2() {
    return Vexa::Platform::cpuFeatures().avx2;
}

__attribute__((target("avx2"))) int bayerBalanceRowAvx2(const unsigned short* src, unsigned short* dst, int width,
                                                        std::int32_t ke, std::int32_t ko, std::int32_t offset,
                                                        std::int32_t maxValue) {
    // A run of 16 starts on an even column: lanes alternate even, odd.
    const __m256i k = _mm256_setr_epi32(ke, ko, ke, ko, ke, ko, ke, ko);
    const __m256i o = _mm256_set1_epi32(offset);
    const __m256i top = _mm256_set1_epi32(maxValue);
    const __m256i zero = _mm256_setzero_si256();
    const int n = width & ~15;
    for (int c = 0; c < n; c += 16) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + c));
        // Widened within each 128-bit half: columns 0-3 and 8-11, then 4-7 and 12-15, so that the
        // lanes still alternate even, odd and the saturating pack puts every sample back in place.
        const __m256i lo = eight(_mm256_unpacklo_epi16(in, zero), k, o, top);
        const __m256i hi = eight(_mm256_unpackhi_epi16(in, zero), k, o, top);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + c), _mm256_packus_epi32(lo, hi));
    }
    return n;
}

} // namespace colour

#else

namespace colour {

bool bayerRowHasAvx2() {
    return false;
}

int bayerBalanceRowAvx2(const unsigned short*, unsigned short*, int, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t) {
    return 0;
}

} // namespace colour

#endif
