#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/ErrorValue.h"

namespace colour {

std::string upperCasePattern(const std::string& pattern) {
    std::string upper = pattern;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void buildBayerFactors(const std::string& pattern, double red, double green, double blue, BayerFactors& factors) {
    int reds = 0, greens = 0, blues = 0;
    for (int i = 0; i < 4; ++i) {
        double& cell = factors.cell[i / 2][i % 2];
        const char c = i < static_cast<int>(pattern.size()) ? pattern[static_cast<size_t>(i)] : '\0';
        if (c == 'R') {
            cell = red;
            ++reds;
        } else if (c == 'G') {
            cell = green;
            ++greens;
        } else if (c == 'B') {
            cell = blue;
            ++blues;
        } else {
            // The end of a short pattern has no character to show; "%c" of it would cut the text.
            const char shown[2] = {c, '\0'};
            throw ErrorValue("invalid bayer pattern '%s' (color specifier '%s' is not allowed, must bei R,G or B",
                             pattern.c_str(), shown);
        }
    }
    if (reds != 1 || greens != 2 || blues != reds)
        throw ErrorValue("invalid bayer pattern '%s' (incorrect color counts)", pattern.c_str());
}

std::int32_t fixedPointFactor(double gain) {
    const double k = gain * 8192.0;
    if (!(k > std::numeric_limits<std::int32_t>::min()))
        return std::isnan(k) ? 0 : std::numeric_limits<std::int32_t>::min();
    if (k >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(k);
}

namespace {

template <typename Acc>
inline unsigned short balanceOne(unsigned short v, Acc k, Acc offset, Acc maxValue) {
    const Acc t = (((static_cast<Acc>(v) - offset) * k) >> 13) + offset;
    return static_cast<unsigned short>(std::min(std::max(t, Acc(0)), maxValue));
}

// One row: even columns with ke, odd ones with ko. Acc is the integer type wide enough for
// (v - offset) * K; chosen once per frame so the loop has no test but the clamp.
template <typename Acc>
void balanceRow(const unsigned short* src, unsigned short* dst, int width, Acc ke, Acc ko, Acc offset, Acc maxValue,
                int c) {
    const auto one = [&](unsigned short v, Acc k) { return balanceOne<Acc>(v, k, offset, maxValue); };
    for (; c + 1 < width; c += 2) {
        dst[c] = one(src[c], ke);
        dst[c + 1] = one(src[c + 1], ko);
    }
    if (c < width)
        dst[c] = one(src[c], ke);
}

template <typename Acc>
void balanceRows(const Orvik::matrix<unsigned short>& src, Orvik::matrix<unsigned short>& dst, int firstRow, int endRow,
                 const std::int32_t k[2][2], int offset, int bitDepth, bool avx2, bool avx512) {
    const int width = src.cols();
    const Acc maxValue = (Acc(1) << bitDepth) - 1;
    for (int r = firstRow; r < endRow; ++r) {
        const int parity = r & 1;
        const std::int32_t top = static_cast<std::int32_t>(maxValue);
        const int first =
            avx512 ? bayerBalanceRowAvx512(src.row(r), dst.row(r), width, k[parity][0], k[parity][1], offset, top)
            : avx2 ? bayerBalanceRowAvx2(src.row(r), dst.row(r), width, k[parity][0], k[parity][1], offset, top)
                   : 0;
        balanceRow<Acc>(src.row(r), dst.row(r), width, k[parity][0], k[parity][1], offset, maxValue, first);
    }
}

} // namespace

void balanceSamples(const unsigned short* in, unsigned short* out, std::size_t n, std::int32_t k, int offset,
                    int bitDepth) {
    // 64 bits hold every product (see applyBayerBalance) and give what the 32-bit path gives where
    // that one is taken.
    const std::int64_t maxValue = (std::int64_t(1) << bitDepth) - 1;
    for (std::size_t i = 0; i < n; ++i) out[i] = balanceOne<std::int64_t>(in[i], k, offset, maxValue);
}

void applyBayerBalance(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int firstRow,
                       int endRow, const BayerFactors& factors, int offset, int bitDepth, bool simd) {
    if (in.numPlanes() < 1 || firstRow >= endRow)
        return;
    std::int32_t k[2][2];
    std::int64_t largestK = 0;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            k[r][c] = fixedPointFactor(factors.cell[r][c]);
            largestK = std::max<std::int64_t>(largestK, std::llabs(k[r][c]));
        }
    }
    // 32-bit arithmetic is exact while |v - offset| * |K| and the sum with the offset stay below 2^31;
    // larger gains or offsets take the 64-bit path, where |v - offset| < 2^32 and |K| <= 2^31.
    const std::int64_t o = offset;
    const std::int64_t largestDiff = std::max(std::llabs(o), std::llabs(65535 - o));
    const bool narrow = largestDiff * largestK < (std::int64_t(1) << 31) && std::llabs(o) < (std::int64_t(1) << 30);
    if (narrow)
        balanceRows<std::int32_t>(in[0], out[0], firstRow, endRow, k, offset, bitDepth, simd && bayerRowHasAvx2(),
                                  simd && bayerRowHasAvx512());
    else
        balanceRows<std::int64_t>(in[0], out[0], firstRow, endRow, k, offset, bitDepth, false, false);
}

} // namespace colour
