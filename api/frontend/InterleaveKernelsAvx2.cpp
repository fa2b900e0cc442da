// The AVX2 row kernels of the output copy: sixteen pixels per step, the same bytes as the scalar ones.
#include "api/frontend/InterleaveKernels.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace KorvanePrivate {

namespace {

// Per 128-bit lane (eight pixels, 24 output samples in three vectors k = 0..2), the byte shuffle
// that puts plane p's samples into their places of output vector k; -128 leaves a zero there.
alignas(16) const int8_t kPlaces[3][3][16] = {
    {{0, 1, -128, -128, -128, -128, 2, 3, -128, -128, -128, -128, 4, 5, -128, -128},
     {-128, -128, 6, 7, -128, -128, -128, -128, 8, 9, -128, -128, -128, -128, 10, 11},
     {-128, -128, -128, -128, 12, 13, -128, -128, -128, -128, 14, 15, -128, -128, -128, -128}},
    {{-128, -128, 0, 1, -128, -128, -128, -128, 2, 3, -128, -128, -128, -128, 4, 5},
     {-128, -128, -128, -128, 6, 7, -128, -128, -128, -128, 8, 9, -128, -128, -128, -128},
     {10, 11, -128, -128, -128, -128, 12, 13, -128, -128, -128, -128, 14, 15, -128, -128}},
    {{-128, -128, -128, -128, 0, 1, -128, -128, -128, -128, 2, 3, -128, -128, -128, -128},
     {4, 5, -128, -128, -128, -128, 6, 7, -128, -128, -128, -128, 8, 9, -128, -128},
     {-128, -128, 10, 11, -128, -128, -128, -128, 12, 13, -128, -128, -128, -128, 14, 15}}};

struct Places {
    __m256i m[3][3];
};

__attribute__((target("avx2"))) inline Places loadPlaces() {
    Places p;
    for (int plane = 0; plane < 3; ++plane)
        for (int k = 0; k < 3; ++k)
            p.m[plane][k] =
                _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kPlaces[plane][k])));
    return p;
}

// Sixteen pixels: 48 samples at out.
template <bool Stream>
__attribute__((target("avx2"))) inline void interleave16(unsigned short* out, const unsigned short* a,
                                                         const unsigned short* b, const unsigned short* c,
                                                         const Places& p) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i vc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
    __m256i v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(va, p.m[0][k]), _mm256_shuffle_epi8(vb, p.m[1][k])),
                               _mm256_shuffle_epi8(vc, p.m[2][k]));
    // Lane 0 holds pixels 0-7 as v[0..2], lane 1 pixels 8-15: the three 32-byte stores take them in order.
    const __m256i s0 = _mm256_permute2x128_si256(v[0], v[1], 0x20);
    const __m256i s1 = _mm256_permute2x128_si256(v[2], v[0], 0x30);
    const __m256i s2 = _mm256_permute2x128_si256(v[1], v[2], 0x31);
    __m256i* o = reinterpret_cast<__m256i*>(out);
    if (Stream) {
        _mm256_stream_si256(o, s0);
        _mm256_stream_si256(o + 1, s1);
        _mm256_stream_si256(o + 2, s2);
    } else {
        _mm256_storeu_si256(o, s0);
        _mm256_storeu_si256(o + 1, s1);
        _mm256_storeu_si256(o + 2, s2);
    }
}

}  // namespace

__attribute__((target("avx2"))) void interleaveRowAvx2(unsigned short* out, const unsigned short* a,
                                                       const unsigned short* b, const unsigned short* c, int width) {
    const Places p = loadPlaces();
    int x = 0;
    for (; x + 16 <= width; x += 16) interleave16<false>(out + 3 * x, a + x, b + x, c + x, p);
    interleaveRowScalar(out + 3 * x, a + x, b + x, c + x, width - x);
}

__attribute__((target("avx2"))) void interleaveRowStreamAvx2(unsigned short* out, const unsigned short* a,
                                                             const unsigned short* b, const unsigned short* c,
                                                             int width) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(out);
    if (address % 2 != 0) {
        interleaveRowAvx2(out, a, b, c, width);
        return;
    }
    // Streaming stores need 32-byte aligned addresses. Pixels are 6 bytes, so some pixel among the
    // first 16 starts on a 32-byte boundary (3 is invertible modulo 16); from there every 16 pixels
    // (96 bytes) do again.
    int head = 0;
    while (head < 16 && (address + 6 * static_cast<uintptr_t>(head)) % 32 != 0) ++head;
    if (head > width) head = width;
    interleaveRowScalar(out, a, b, c, head);
    const Places p = loadPlaces();
    int x = head;
    for (; x + 16 <= width; x += 16) interleave16<true>(out + 3 * x, a + x, b + x, c + x, p);
    interleaveRowScalar(out + 3 * x, a + x, b + x, c + x, width - x);
}

__attribute__((target("avx2"))) void copyRowStreamAvx2(unsigned short* out, const unsigned short* in, int width) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(out);
    if (address % 2 != 0) {
        copyRowScalar(out, in, width);
        return;
    }
    int head = static_cast<int>(((32 - address % 32) % 32) / 2);
    if (head > width) head = width;
    copyRowScalar(out, in, head);
    int x = head;
    for (; x + 64 <= width; x += 64) {
        __m256i* o = reinterpret_cast<__m256i*>(out + x);
        const __m256i* i = reinterpret_cast<const __m256i*>(in + x);
        const __m256i v0 = _mm256_loadu_si256(i), v1 = _mm256_loadu_si256(i + 1);
        const __m256i v2 = _mm256_loadu_si256(i + 2), v3 = _mm256_loadu_si256(i + 3);
        _mm256_stream_si256(o, v0);
        _mm256_stream_si256(o + 1, v1);
        _mm256_stream_si256(o + 2, v2);
        _mm256_stream_si256(o + 3, v3);
    }
    for (; x + 16 <= width; x += 16)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)));
    copyRowScalar(out + x, in + x, width - x);
}

void streamFenceAvx2() {
    _mm_sfence();
}

}  // namespace KorvanePrivate

#else

namespace KorvanePrivate {

void interleaveRowAvx2(unsigned short* out, const unsigned short* a, const unsigned short* b, const unsigned short* c,
                       int width) {
    interleaveRowScalar(out, a, b, c, width);
}
void interleaveRowStreamAvx2(unsigned short* out, const unsigned short* a, const unsigned short* b,
                             const unsigned short* c, int width) {
    interleaveRowScalar(out, a, b, c, width);
}
void copyRowStreamAvx2(unsigned short* out, const unsigned short* in, int width) {
    copyRowScalar(out, in, width);
}

}  // namespace KorvanePrivate

#endif
