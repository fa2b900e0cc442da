// The AVX-512 row of the Bayer colour balance: thirty-two photosites at a time in the same 32-bit
// fixed-point arithmetic as the scalar loop (and the AVX2 row), so every sample comes out the same.

#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"

#include "foundation/platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)

// GCC 12's AVX-512 intrinsics start from an "undefined" register that it then reports as maybe used
// uninitialized; every lane of those registers is written.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define KORVANE_AVX512BW __attribute__((target("avx2,avx512f,avx512bw")))

namespace colour {

namespace {

// Sixteen photosites widened to 32 bits: (((v - o) * k) >> 13) + o limited to 0 ... top.
KORVANE_AVX512BW inline __m512i sixteen(__m512i samples, __m512i k, __m512i o, __m512i top) {
    const __m512i v = _mm512_sub_epi32(samples, o);
    const __m512i t = _mm512_add_epi32(_mm512_srai_epi32(_mm512_mullo_epi32(v, k), 13), o);
    return _mm512_min_epi32(_mm512_max_epi32(t, _mm512_setzero_si512()), top);
}

}  // namespace

bool bayerRowHasAvx512() {
    return Vexa::Platform::cpuFeatures().avx512bw;
}

KORVANE_AVX512BW int bayerBalanceRowAvx512(const unsigned short* src, unsigned short* dst, int width, std::int32_t ke,
                                           std::int32_t ko, std::int32_t offset, std::int32_t maxValue) {
    // A run of 32 starts on an even column: lanes alternate even, odd.
    const __m512i k = _mm512_set_epi32(ko, ke, ko, ke, ko, ke, ko, ke, ko, ke, ko, ke, ko, ke, ko, ke);
    const __m512i o = _mm512_set1_epi32(offset);
    const __m512i top = _mm512_set1_epi32(maxValue);
    const __m512i zero = _mm512_setzero_si512();
    const int n = width & ~31;
    for (int c = 0; c < n; c += 32) {
        const __m512i in = _mm512_loadu_si512(src + c);
        // Widened within each 128-bit quarter, as in the AVX2 row: the lanes still alternate even,
        // odd, and the saturating pack puts every sample back in place.
        const __m512i lo = sixteen(_mm512_unpacklo_epi16(in, zero), k, o, top);
        const __m512i hi = sixteen(_mm512_unpackhi_epi16(in, zero), k, o, top);
        _mm512_storeu_si512(dst + c, _mm512_packus_epi32(lo, hi));
    }
    return n;
}

}  // namespace colour

#else

namespace colour {

bool bayerRowHasAvx512() {
    return false;
}

int bayerBalanceRowAvx512(const unsigned short*, unsigned short*, int, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t) {
    return 0;
}

}  // namespace colour

#endif
