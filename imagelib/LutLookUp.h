#pragma once
// Eight 16-bit samples replaced by their entries in a 65536-entry table, in the baseline instructions
// of every x86-64 processor (SSE2). The samples come in one 16-byte load (or a register) and reach the
// index registers through two 64-bit moves and shifts instead of eight loads; the entries go into one
// 16-byte store through insertions. Every sample is read before dst is written, so dst may be src.
// Eight loads and insertions cost less than a gather of eight entries (about 60 % of it, and 75 % for
// 32-bit entries, on the processor measured), and they ask for no wider instruction set.

#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__)
#define ORVIK_LUT_LOOKUP_EIGHT 1
#include <emmintrin.h>

namespace Orvik {

// The entries of the eight samples of v; always inlined, as a call in a hot loop costs about as much
// as the lookups.
__attribute__((always_inline)) inline __m128i lookUpEightOf(__m128i v, const std::uint16_t* table) {
    const std::uint64_t lo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(v));
    const std::uint64_t hi = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
    __m128i d = _mm_cvtsi32_si128(table[lo & 0xFFFFu]);
    d = _mm_insert_epi16(d, table[(lo >> 16) & 0xFFFFu], 1);
    d = _mm_insert_epi16(d, table[(lo >> 32) & 0xFFFFu], 2);
    d = _mm_insert_epi16(d, table[lo >> 48], 3);
    d = _mm_insert_epi16(d, table[hi & 0xFFFFu], 4);
    d = _mm_insert_epi16(d, table[(hi >> 16) & 0xFFFFu], 5);
    d = _mm_insert_epi16(d, table[(hi >> 32) & 0xFFFFu], 6);
    d = _mm_insert_epi16(d, table[hi >> 48], 7);
    return d;
}

inline void lookUpEight(const std::uint16_t* src, std::uint16_t* dst, const std::uint16_t* table) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     lookUpEightOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), table));
}

}  // namespace Orvik
#endif
