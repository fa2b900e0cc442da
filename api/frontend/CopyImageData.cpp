#include "api/frontend/CopyImageData.h"

#include <algorithm>
#include <cstring>

#include "nodegraph/NodePortImg.h"

namespace KorvanePrivate {

namespace {

bool isInterleavedRgb(const Korvane::RgbImageData& d) {
    const Korvane::ChannelData &r = d.channelData(0), &g = d.channelData(1), &b = d.channelData(2);
    return r.elementStride == 3 && g.elementStride == 3 && b.elementStride == 3 && r.data != nullptr &&
           g.data == r.data + 1 && b.data == g.data + 1;
}

// The copy writes each channel's row r at its data pointer + r * rowStride bytes, its samples
// elementStride apart. A destination whose strides describe anything else (an RGBA buffer, rows
// closer than a row's samples, an odd byte stride) would get samples in the wrong places, so it is
// refused before anything is written.
Korvane::ErrorValue checkRowStride(const Korvane::ChannelData& channel, int c, int height, int rowBytes) {
    const std::int64_t stride = channel.rowStride;
    if (height > 1 && (stride % 2 != 0 || (stride < 0 ? -stride : stride) < rowBytes))
        return Korvane::ErrorValue(
            "copyImageData: channel %d of the destination has a row stride of %d bytes; the copy writes rows of %d "
            "bytes and needs an even stride of at least that",
            c, channel.rowStride, rowBytes);
    return Korvane::ErrorValue();
}

Korvane::ErrorValue checkPlanarStrides(const Korvane::RgbImageData& d, int channels, int width) {
    for (int c = 0; c < channels; ++c) {
        const Korvane::ChannelData& channel = d.channelData(c);
        if (channel.elementStride != 1)
            return Korvane::ErrorValue(
                "copyImageData: channel %d of the destination has an element stride of %d; the copy writes planar "
                "(element stride 1) or interleaved RGB or BGR (element stride 3, channels 2 bytes apart)",
                c, channel.elementStride);
        const Korvane::ErrorValue err = checkRowStride(channel, c, d.height(), width * 2);
        if (err.isError()) return err;
    }
    return Korvane::ErrorValue();
}

// The interleaved rows are written with the red channel's row stride: the other two must say the same.
Korvane::ErrorValue checkInterleavedStrides(const Korvane::RgbImageData& d, int width) {
    const std::int32_t r = d.channelData(0).rowStride, g = d.channelData(1).rowStride, b = d.channelData(2).rowStride;
    if (d.height() > 1 && (g != r || b != r))
        return Korvane::ErrorValue(
            "copyImageData: the channels of the interleaved destination have row strides of %d, %d and %d bytes; "
            "they must be equal",
            r, g, b);
    return checkRowStride(d.channelData(0), 0, d.height(), width * 6);
}

// Destinations of at least this many bytes are written with streaming stores: they are far larger
// than what a core's caches keep of them until the host reads them.
constexpr std::int64_t kStreamingBytes = std::int64_t(4) << 20;

// Runs the job over all rows, in stripes when there are stripes to run it on.
Korvane::ErrorValue forRows(RowStripes* stripes, int rows, const std::function<void(int, int)>& job) {
    if (stripes == nullptr || stripes->getNumThreads() <= 1) {
        job(0, rows);
        return Korvane::ErrorValue();
    }
    const ::ErrorValue err = stripes->runRows(rows, job);
    if (err.isError()) return Korvane::ErrorValue("copyImageData: %s", err.getMsg().c_str());
    return Korvane::ErrorValue();
}

constexpr int kBandsPerThread = 8;
constexpr int kMinBandRows = 8;

}  // namespace

ErrorValue RowStripes::runRows(int rows, const std::function<void(int, int)>& job) {
    setHeight(rows);
    // About eight bands per thread, at least eight rows each: a band of a 2880-wide interleaved
    // image is some 100 KB and longer than it takes to claim it.
    const int threads = std::max(getNumThreads(), 1);
    const int bands = threads * kBandsPerThread;
    mRows = std::max(rows, 0);
    mBandRows = std::max((mRows + bands - 1) / bands, kMinBandRows);
    mNextBand.store(0, std::memory_order_relaxed);
    mJob = &job;
    const ErrorValue err = run();
    mJob = nullptr;
    return err;
}

ErrorValue RowStripes::processThread(int) {
    if (mJob == nullptr) return ErrorValue();
    for (;;) {
        const int band = mNextBand.fetch_add(1, std::memory_order_relaxed);
        const std::int64_t first = static_cast<std::int64_t>(band) * mBandRows;
        if (band < 0 || first >= mRows) return ErrorValue();
        (*mJob)(static_cast<int>(first), static_cast<int>(std::min<std::int64_t>(mBandRows, mRows - first)));
    }
}

ErrorValue RowStripes::processStripe(int firstRow, int numRows) {
    if (mJob != nullptr && numRows > 0) (*mJob)(firstRow, numRows);
    return ErrorValue();
}

Korvane::ErrorValue ImageCopy::prepare(const Orvik::img<unsigned short>& src, Korvane::RgbImageData& dst) {
    *this = ImageCopy();
    const int width = src.width(), height = src.height();
    if (dst.width() == 0 || dst.height() == 0) {
        const Korvane::ErrorValue err = dst.allocPlanarImage(height, width, 0);
        if (err.isError()) return err;
    }
    if (dst.width() != width || dst.height() != height)
        return Korvane::ErrorValue("copyImageData: image size mismatch %dx%d != %dx%d", width, height, dst.width(),
                                   dst.height());
    const int planes = src.numPlanes();
    for (int p = 0; p < planes; ++p) {
        if (src.plane(p).rows() != height || src.plane(p).cols() != width)
            return Korvane::ErrorValue("copyImageData: plane %d of the output image is %dx%d, not %dx%d", p,
                                       src.plane(p).cols(), src.plane(p).rows(), width, height);
    }
    const bool streaming = static_cast<std::int64_t>(width) * height * 6 >= kStreamingBytes;
    const CopyKernels& kernels = bestCopyKernels(streaming);
    mFence = kernels.fence;

    const bool rgb = isInterleavedRgb(dst);
    const bool bgr = !rgb && dst.isInterleavedBGR();
    if (rgb || bgr) {
        if (planes != 3)
            return Korvane::ErrorValue("transfer of output image of %d colors to a RgbImage not yet implemented",
                                       planes);
        const Korvane::ErrorValue strideErr = checkInterleavedStrides(dst, width);
        if (strideErr.isError()) return strideErr;
        static const int kRgb[3] = {0, 1, 2};
        static const int kBgr[3] = {2, 1, 0};
        const int* order = rgb ? kRgb : kBgr;
        for (int k = 0; k < 3; ++k) mPlanes[k] = &src.plane(order[k]);
        mBase = std::min(dst.channelData(0).data, std::min(dst.channelData(1).data, dst.channelData(2).data));
        mRowSamples = dst.channelData(0).rowStride / 2;
        mInterleave = kernels.interleave;
        mLayout = Layout::Interleaved;
    } else {
        // Planar: the destination has three channels; further source planes have nowhere to go.
        const int copied = std::min(planes, 3);
        for (int p = 0; p < copied; ++p)
            if (dst.channelData(p).data == nullptr)
                return Korvane::ErrorValue("copyImageData: channel %d of the destination has no data", p);
        const Korvane::ErrorValue strideErr = checkPlanarStrides(dst, copied, width);
        if (strideErr.isError()) return strideErr;
        mCopied = copied;
        for (int p = 0; p < copied; ++p) {
            mPlanes[p] = &src.plane(p);
            mChannel[p] = dst.channelData(p).data;
            mChannelRowSamples[p] = dst.channelData(p).rowStride / 2;
        }
        mCopy = kernels.copy;
        mLayout = Layout::Planar;
    }
    mRows = height;
    mWidth = width;
    return Korvane::ErrorValue();
}

void ImageCopy::copyRows(int firstRow, int rowCount) const {
    const int begin = std::max(firstRow, 0);
    const int end = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(firstRow) + rowCount, mRows));
    if (mLayout == Layout::Interleaved) {
        for (int r = begin; r < end; ++r)
            mInterleave(mBase + r * mRowSamples, mPlanes[0]->row(r), mPlanes[1]->row(r), mPlanes[2]->row(r), mWidth);
    } else if (mLayout == Layout::Planar) {
        for (int p = 0; p < mCopied; ++p)
            for (int r = begin; r < end; ++r)
                mCopy(mChannel[p] + r * mChannelRowSamples[p], mPlanes[p]->row(r), mWidth);
    }
    // Streaming stores are weakly ordered: they must be done before whatever ends this range's work
    // (a stripe's completion, the return to the host) is seen by another thread.
    if (mFence != nullptr) mFence();
}

bool ImageCopy::destinationView(Orvik::img<unsigned short>& view) const {
    if (mLayout != Layout::Planar || mCopied != 3) return false;
    // Each channel's rows in order, and no channel's samples among another's: the chain's rows may
    // read back what they wrote into one channel, which another channel's rows must not overwrite.
    const unsigned short* ends[3];
    for (int p = 0; p < mCopied; ++p) {
        if (mChannelRowSamples[p] < mWidth) return false;
        ends[p] = mChannel[p] + mChannelRowSamples[p] * (mRows - 1) + mWidth;
    }
    for (int p = 0; p < mCopied; ++p)
        for (int q = p + 1; q < mCopied; ++q)
            if (mChannel[p] < ends[q] && mChannel[q] < ends[p]) return false;
    Orvik::matrix<unsigned short> planes[3];
    for (int p = 0; p < mCopied; ++p) {
        Orvik::MatrixBuffer buffer;
        buffer.pointer = mChannel[p];
        buffer.size = static_cast<std::uint64_t>(mChannelRowSamples[p]) * mRows * sizeof(unsigned short);
        buffer.padding = static_cast<std::int32_t>((mChannelRowSamples[p] - mWidth) * sizeof(unsigned short));
        planes[p].map(mRows, mWidth, buffer);
    }
    const Orvik::matrix<unsigned short>* pointers[3] = {&planes[0], &planes[1], &planes[2]};
    view.map(pointers, mCopied);
    return true;
}

const char* const HostImageRowSink::kTimeName = "(no node) copy into the host's image";

bool HostImageRowSink::beginRows(NodePortOut* port) {
    if (mTaken || port == nullptr || port != mTarget || mDst.width() == 0 || mDst.height() == 0) return false;
    try {
        mSource.map(mTarget->getImage());
        if (mCopy.prepare(mSource, mDst).isError()) {
            mSource = Orvik::img<unsigned short>();
            return false;
        }
    } catch (...) {
        mSource = Orvik::img<unsigned short>();
        return false;
    }
    mRowBytes = static_cast<std::size_t>(mSource.width()) * 3 * sizeof(unsigned short);
    mView = Orvik::img<unsigned short>();
    mDirect = false;
    if (mSource.numPlanes() == 3) {
        try {
            mCopy.destinationView(mView);
        } catch (...) {
            mView = Orvik::img<unsigned short>();
        }
    }
    mTaken = true;
    mComplete = false;
    return true;
}

const Orvik::img<unsigned short>* HostImageRowSink::destination() const {
    return mView.numPlanes() > 0 ? &mView : nullptr;
}

void HostImageRowSink::endRows(bool complete) {
    mComplete = complete;
    mCopy = ImageCopy();
    mSource = Orvik::img<unsigned short>();
    if (!complete || !mDirect) mView = Orvik::img<unsigned short>();
}

Korvane::ErrorValue copyImageData(const Orvik::img<unsigned short>& src, Korvane::RgbImageData& dst,
                                  RowStripes* stripes) {
    ImageCopy copy;
    const Korvane::ErrorValue err = copy.prepare(src, dst);
    if (err.isError()) return err;
    return forRows(stripes, copy.rows(), [&copy](int first, int count) { copy.copyRows(first, count); });
}

}  // namespace KorvanePrivate
