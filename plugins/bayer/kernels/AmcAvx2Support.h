#pragma once
// Internal to the AVX2 twins of the AMC passes (AmcLowmemAvx2.cpp, AmcSharpAvx2.cpp, AmcHwAvx2.cpp):
// lane helpers in 32-bit lanes, each the lane twin of the scalar formula it names. Include only from
// files whose callers check the processor first; every function carries the avx2 target itself.

#if defined(__x86_64__) || defined(__i386__)
#include <cstdint>

#include <immintrin.h>

#define AMC_AVX2 __attribute__((target("avx2")))
#define AMC_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace BayerKernels {
namespace amcavx2 {

AMC_AVX2_INLINE __m256i load(const void* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
AMC_AVX2_INLINE void store(void* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
AMC_AVX2_INLINE __m256i lo(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)); }
AMC_AVX2_INLINE __m256i hi(__m256i v) { return _mm256_srli_epi32(v, 16); }
// Writes values (0 .. 65535 per lane) into the low or high halves of the 16 samples at p.
AMC_AVX2_INLINE void storeLo(uint16_t* p, __m256i values) {
    store(p, _mm256_or_si256(_mm256_and_si256(load(p), _mm256_set1_epi32(int(0xFFFF0000u))), values));
}
AMC_AVX2_INLINE void storeHi(uint16_t* p, __m256i values) {
    store(p, _mm256_or_si256(_mm256_and_si256(load(p), _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(values, 16)));
}
AMC_AVX2_INLINE __m256i clampV(__m256i v, __m256i maxV) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), maxV);
}
AMC_AVX2_INLINE __m256i haV(__m256i cm, __m256i gm, __m256i c0, __m256i gp, __m256i cp) {
    const __m256i s = _mm256_add_epi32(_mm256_add_epi32(c0, gm), gp);
    const __m256i t = _mm256_add_epi32(_mm256_slli_epi32(s, 1), _mm256_set1_epi32(2));
    return _mm256_srai_epi32(_mm256_sub_epi32(_mm256_sub_epi32(t, cm), cp), 2);
}
AMC_AVX2_INLINE __m256i meanV(__m256i a, __m256i b) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(a, b), _mm256_set1_epi32(1)), 1);
}

// Lanes shifted up by one, lane 0 taking `first`.
AMC_AVX2_INLINE __m256i previousLanes(__m256i v, int32_t first) {
    const __m256i shifted = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
    return _mm256_blend_epi32(shifted, _mm256_set1_epi32(first), 1);
}

// 2 both, 0 horizontal (sv >= sh), 1 vertical, as lanes.
AMC_AVX2_INLINE __m256i decideV(__m256i sh, __m256i sv, uint32_t threshold) {
    const __m256i ad = _mm256_abs_epi32(_mm256_sub_epi32(sv, sh));
    // Unsigned ad < threshold: flip the sign bits and compare signed.
    const __m256i bias = _mm256_set1_epi32(int(0x80000000u));
    const __m256i both = _mm256_cmpgt_epi32(_mm256_xor_si256(_mm256_set1_epi32(int(threshold)), bias), _mm256_xor_si256(ad, bias));
    const __m256i d = _mm256_and_si256(_mm256_cmpgt_epi32(sh, sv), _mm256_set1_epi32(1));
    return _mm256_blendv_epi8(d, _mm256_set1_epi32(2), both);
}
AMC_AVX2_INLINE __m256i pickV(__m256i d, __m256i h, __m256i v) {
    const __m256i isV = _mm256_cmpeq_epi32(d, _mm256_set1_epi32(1));
    const __m256i isBoth = _mm256_cmpeq_epi32(d, _mm256_set1_epi32(2));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(h, v, isV), meanV(h, v), isBoth);
}
// Eight 32-bit lanes (0 .. 65535) as eight 16-bit values.
AMC_AVX2_INLINE __m128i pack16(__m256i v) {
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08));
}
// The even and the odd entries of the 16 32-bit entries at p, eight lanes each.
AMC_AVX2_INLINE void deinterleave(const void* p, __m256i& even, __m256i& odd) {
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(load(p), order);
    const __m256i b = _mm256_permutevar8x32_epi32(load(static_cast<const int32_t*>(p) + 8), order);
    even = _mm256_permute2x128_si256(a, b, 0x20);
    odd = _mm256_permute2x128_si256(a, b, 0x31);
}
// Eight lanes each to the even and the odd entries of the 16 32-bit entries at p.
AMC_AVX2_INLINE void interleave(void* p, __m256i even, __m256i odd) {
    const __m256i a = _mm256_unpacklo_epi32(even, odd), b = _mm256_unpackhi_epi32(even, odd);
    store(p, _mm256_permute2x128_si256(a, b, 0x20));
    store(static_cast<int32_t*>(p) + 8, _mm256_permute2x128_si256(a, b, 0x31));
}
// Eight lane values to the odd (even) entries, zeros to the others.
AMC_AVX2_INLINE void storeOdd(int32_t* p, __m256i v) { interleave(p, _mm256_setzero_si256(), v); }
AMC_AVX2_INLINE void storeEven(int32_t* p, __m256i v) { interleave(p, v, _mm256_setzero_si256()); }

} // namespace amcavx2
} // namespace BayerKernels

#endif
