// The AVX-512 form of a block-linear curve table: the 128 blocks' bases and steps sit in eight
// registers, and each sample's entry is base + (s & 511) * step of its block s >> 9 in 16-bit
// arithmetic, which is the table's entry (findBlockLinear compared them all).

#include "plugins/curves/nodes/CurveLutKernel.h"

#include "foundation/platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define KORVANE_AVX512BW __attribute__((target("avx2,avx512f,avx512bw")))

namespace curves {

bool blockLinearHasAvx512() {
    return Vexa::Platform::cpuFeatures().avx512bw;
}

namespace {

struct Blocks {
    // Blocks 0-31, 32-63, 64-95 and 96-127 of the bases and of the steps.
    __m512i base[4];
    __m512i step[4];
};

// The entries of 32 samples: the block's low six bits pick within two registers, its bit 6 picks
// the pair (every sample is below 65536, so the block is below 128).
KORVANE_AVX512BW inline __m512i entries(__m512i v, const Blocks& k) {
    const __m512i block = _mm512_srli_epi16(v, 9);
    const __mmask32 upper = _mm512_test_epi16_mask(block, _mm512_set1_epi16(64));
    const __m512i base = _mm512_mask_blend_epi16(upper, _mm512_permutex2var_epi16(k.base[0], block, k.base[1]),
                                                 _mm512_permutex2var_epi16(k.base[2], block, k.base[3]));
    const __m512i step = _mm512_mask_blend_epi16(upper, _mm512_permutex2var_epi16(k.step[0], block, k.step[1]),
                                                 _mm512_permutex2var_epi16(k.step[2], block, k.step[3]));
    return _mm512_add_epi16(base, _mm512_mullo_epi16(_mm512_and_si512(v, _mm512_set1_epi16(511)), step));
}

KORVANE_AVX512BW void blockLinearRow(const std::uint16_t* src, std::uint16_t* dst, int cols, const Blocks& k) {
    int c = 0;
    for (; c + 32 <= cols; c += 32) {
        const __m512i v = _mm512_loadu_si512(src + c);
        _mm512_storeu_si512(dst + c, entries(v, k));
    }
    if (c < cols) {
        const __mmask32 tail = static_cast<__mmask32>((1ull << (cols - c)) - 1);
        const __m512i v = _mm512_maskz_loadu_epi16(tail, src + c);
        _mm512_mask_storeu_epi16(dst + c, tail, entries(v, k));
    }
}

}  // namespace

KORVANE_AVX512BW void applyBlockLinear(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                       const BlockLinearTable& form, int firstRow, int endRow) {
    if (firstRow < 0) firstRow = 0;
    if (endRow > in.height()) endRow = in.height();
    if (firstRow >= endRow) return;
    Blocks k;
    for (int i = 0; i < 4; ++i) {
        k.base[i] = _mm512_loadu_si512(form.base + 32 * i);
        k.step[i] = _mm512_loadu_si512(form.step + 32 * i);
    }
    const int cols = in.width();
    for (int p = 0; p < in.numPlanes(); ++p) {
        const Orvik::matrix<unsigned short>& src = in[p];
        Orvik::matrix<unsigned short>& dst = out[p];
        for (int r = firstRow; r < endRow; ++r) blockLinearRow(src.row(r), dst.row(r), cols, k);
    }
}

}  // namespace curves

#else

namespace curves {

bool blockLinearHasAvx512() {
    return false;
}

void applyBlockLinear(const Orvik::img<unsigned short>&, Orvik::img<unsigned short>&, const BlockLinearTable&, int,
                      int) {}

}  // namespace curves

#endif
