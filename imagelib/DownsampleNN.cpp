/*
 * Shrinks image planes by picking single source samples, without any averaging. The source columns
 * and rows are worked out once per plane as two index tables, and the copy loop then only looks
 * them up. The colour entry point runs the one-plane function on planes 0, 1 and 2 in turn and
 * stops at the first error.
 */
#include "imagelib/DownsampleNN.h"

#include <vector>

#include "imagelib/SampleClamp.h"

namespace Orvik {

namespace {

// Source index of every destination index along one axis.
std::vector<long> nearestIndices(long dstN, long srcN) {
    std::vector<long> idx(static_cast<size_t>(dstN > 0 ? dstN : 0), 0);
    if (dstN <= 1) return idx;  // one sample: index 0, no division
    // The ends map onto the ends: 6 samples to 3 give f = 2.5 and the indices 0, 2 and 5, since
    // 2.5 is cut to 2.
    const float f = static_cast<float>(srcN - 1) / static_cast<float>(dstN - 1);
    for (long i = 0; i < dstN; ++i) idx[i] = clampIndex(static_cast<double>(static_cast<float>(i) * f), srcN);
    return idx;
}

} // namespace

ErrorValue downsamplePlaneNN(matrix<unsigned short>& dst, const matrix<unsigned short>& src) {
    const long dr = dst.rows(), dc = dst.cols(), sr = src.rows(), sc = src.cols();
    if (sc < dc || sr < dr)
        return ErrorValue(2, "can't downsample since output image size [%ld][%ld] is larger than input image size [%ld][%ld]",
                          dr, dc, sr, sc);
    // Past this point the source has at least one row and column too, because it is no smaller
    // than the destination.
    if (dr < 1 || dc < 1) return ErrorValue();
    const std::vector<long> cols = nearestIndices(dc, sc);
    const std::vector<long> rows = nearestIndices(dr, sr);
    for (long r = 0; r < dr; ++r) {
        const unsigned short* s = src.row(static_cast<int32_t>(rows[r]));
        unsigned short* d = dst.row(static_cast<int32_t>(r));
        for (long c = 0; c < dc; ++c) d[c] = s[cols[c]];
    }
    return ErrorValue();
}

ErrorValue downsampleRGB_NN(img<unsigned short>& dst, const img<unsigned short>& src) {
    if (dst.numPlanes() < 3 || src.numPlanes() < 3)
        return ErrorValue("downsampleRGB_NN needs images with a least 3 color channels");
    ErrorValue e = downsamplePlaneNN(dst[0], src[0]);
    if (e.isError())
        return ErrorValue(e.getErrorCode(), "%s\n  (called by %s:%d)", e.getMsg().c_str(), "IlvanMatrixIP_downsample",
                          __LINE__);
    // Sizes are checked plane by plane, so an error here leaves plane 0 already written.
    e = downsamplePlaneNN(dst[1], src[1]);
    if (e.isError())
        return ErrorValue(e.getErrorCode(), "%s\n  (called by %s:%d)", e.getMsg().c_str(), "IlvanMatrixIP_downsample",
                          __LINE__);
    e = downsamplePlaneNN(dst[2], src[2]);
    if (e.isError())
        return ErrorValue(e.getErrorCode(), "%s\n  (called by %s:%d)", e.getMsg().c_str(), "IlvanMatrixIP_downsample",
                          __LINE__);
    return ErrorValue();
}

} // namespace Orvik
