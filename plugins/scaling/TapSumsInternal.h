#pragma once
// Pieces the scalar code (TapSums.cpp) shares with its SSE4.1 and AVX2 forms (TapSumsSse41.cpp,
// TapSumsAvx2.cpp) and the AVX-512 forms (TapSumsAvx512.cpp). Only these files include it.

#include "plugins/scaling/TapSums.h"

#include <cstdint>

namespace TapSums {

namespace {

inline uint16_t clampShift(int32_t acc, int shift)
{
    const int32_t r = acc >> shift;
    return static_cast<uint16_t>(r < 0 ? 0 : (r > 65535 ? 65535 : r));
}

// Taps 2p and 2p + 1 (0 past the last) as the low and high halves of one 32-bit lane: the
// multiplier of a 16-bit multiply-add against samples interleaved tap pair by tap pair.
inline int32_t tapPair(const int* w, int n, int p)
{
    const int a = w[2 * p];
    const int b = 2 * p + 1 < n ? w[2 * p + 1] : 0;
    return static_cast<int32_t>((static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(a) & 0xffff));
}

// 32768 times the sum of the taps: what the sums of samples taken as x - 32768 lack.
inline int32_t offsetBias(const int* w, int n)
{
    int32_t sum = 0;
    for (int t = 0; t < n; ++t) sum += w[t];
    return sum * 32768;
}

// p0[i] = s[3i], p1[i] = s[3i + 1], p2[i] = s[3i + 2] for i in [0, count).
inline void deinterleave3Scalar(const uint16_t* s, uint16_t* p0, uint16_t* p1, uint16_t* p2, int count)
{
    for (int i = 0; i < count; ++i) {
        p0[i] = s[3 * i];
        p1[i] = s[3 * i + 1];
        p2[i] = s[3 * i + 2];
    }
}

// o[2i] = e[i], o[2i + 1] = d[i] for i in [0, count).
inline void interleave2Scalar(const uint16_t* e, const uint16_t* d, uint16_t* o, int count)
{
    for (int i = 0; i < count; ++i) {
        o[2 * i] = e[i];
        o[2 * i + 1] = d[i];
    }
}

}  // namespace

namespace detail {

// The SSE forms of the phase split and merge of pairs3to2: the scalar loops above, eight samples at
// a time (any count).
void deinterleave3Ssse3(const uint16_t* s, uint16_t* p0, uint16_t* p1, uint16_t* p2, int count);
void interleave2Sse2(const uint16_t* e, const uint16_t* d, uint16_t* o, int count);

// The tables of a picker for limitedShuffledAvx2.
struct ShuffleTables {
    const int8_t (*masks)[2][16];
    const uint8_t* advance;
    const uint8_t* next;
    const int32_t* pairs;  // as PositionPicker::mPairs
    const int32_t* bias;
    int maxPairs;
};

// PositionPicker's AVX2 form for n = 3, 5, 7 or 9 from phase r and window start b: the outputs it
// has done (a multiple of 16; 0 for any other n or without AVX2); the caller finishes the rest.
int limitedShuffledAvx2(uint16_t* out, const uint16_t* x, long long L, const ShuffleTables& tab, int n, int shift,
                        int r, long long b, int count);

// The tables of a picker for limitedPermutedAvx512.
struct WideTables {
    const int16_t* starts;
    const int32_t* advance;
    const int32_t* next;
    const int32_t* pairs;
    const int32_t* bias;
};

// PositionPicker's AVX-512 form for n = 3, 5, 7 or 9 from phase r and window start b: the outputs it
// has done (a multiple of 32; 0 for any other n or without AVX-512); the caller finishes the rest.
int limitedPermutedAvx512(uint16_t* out, const uint16_t* x, long long L, const WideTables& tab, int n, int shift, int r,
                          long long b, int count);

// p[i] = table[p[i]] for i in [0, count) (nothing without a table).
void lookUpRow(uint16_t* p, int count, const uint16_t* table);

// The AVX-512 forms of limitedRowsTo, limitedRowPairTo and limitedRowQuadTo (taps simdExact,
// n < kMaxTaps); they fall back to the narrower forms where theirs do not fit.
void limitedRowsToAvx512(uint16_t* out, const uint16_t* const* rows, const int* w, int n, int shift, int count,
                         const RowStore& store);
void limitedRowPairToAvx512(uint16_t* out0, uint16_t* out1, const uint16_t* const* rows, int step, const int* w0,
                            const int* w1, int n, int shift, int count, const RowStore& store);
void limitedRowQuadToAvx512(uint16_t* const* out, const uint16_t* const* rows, const int* w, int n, int shift,
                            int count, const RowStore& store);

}  // namespace detail

}  // namespace TapSums
