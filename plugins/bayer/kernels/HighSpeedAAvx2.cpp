// AVX2 twin of the HighSpeedA footprint sum (HighSpeedAAvx2.h): 8 samples of a kernel row widened to
// 32-bit lanes and multiplied by their weights per step, the lanes summed at the end.

#include "plugins/bayer/kernels/HighSpeedAAvx2.h"

#include "foundation/platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace BayerKernels {
namespace highspeeda {

namespace {

__attribute__((target("avx2"))) int32_t denseSum(const uint16_t* base, ptrdiff_t rowStride, const int32_t* w,
                                                 int rows, bool wide) {
    __m256i acc = _mm256_setzero_si256();
    for (int r = 0; r < rows; ++r) {
        const uint16_t* p = base + r * rowStride;
        const int32_t* wr = w + 16 * r;
        const __m256i s0 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(s0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wr))));
        if (wide) {
            const __m256i s1 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
            acc = _mm256_add_epi32(acc,
                                   _mm256_mullo_epi32(s1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wr + 8))));
        }
    }
    __m128i x = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4E));
    x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xB1));
    return _mm_cvtsi128_si32(x);
}

} // namespace

DenseSumFn avx2DenseSum() { return Vexa::Platform::cpuFeatures().avx2 ? &denseSum : nullptr; }

} // namespace highspeeda
} // namespace BayerKernels

#else

namespace BayerKernels {
namespace highspeeda {
DenseSumFn avx2DenseSum() { return nullptr; }
} // namespace highspeeda
} // namespace BayerKernels

#endif
