#pragma once
// Copies the engine's output image into the caller's RGB image: planar, interleaved RGB or
// interleaved BGR. An empty destination is allocated planar; any other must have exactly the
// source's size, so that nothing is written past the host's buffers.
#include <korvane/KorvaneTypes.h>

#include <atomic>
#include <functional>
#include <string>

#include "api/frontend/InterleaveKernels.h"
#include "foundation/parallel/StripedParallelProcessor.h"
#include "imagelib/Img.h"
#include "nodegraph/OutputRowSink.h"

class NodePortOutImg;

namespace KorvanePrivate {

// Runs a job over the rows of an image on the threads of its threading settings. The rows are cut
// into bands of a few rows each, several per thread, that every thread claims in turn until none is
// left: a helper that wakes late leaves its share to the threads already running instead of holding
// the end of the run back by a whole stripe.
class RowStripes : public StripedParallelProcessor {
public:
    // Calls job(firstRow, rowCount) for disjoint bands that together cover rows 0 .. rows - 1, each
    // row once; bands run at the same time on different threads.
    ErrorValue runRows(int rows, const std::function<void(int, int)>& job);
    ErrorValue processThread(int index) override;
    ErrorValue processStripe(int firstRow, int numRows) override;

private:
    const std::function<void(int, int)>* mJob = nullptr;
    int mRows = 0;
    int mBandRows = 1;
    std::atomic<int> mNextBand{0};
};

// One copy of an engine image into a host's image, checked and set up once; then copyRows writes any
// range of rows. Ranges may be copied on different threads at once as long as they do not overlap;
// source and destination must stay as they are until the last range is written.
class ImageCopy {
public:
    // Checks the source against the destination and sets the copy up; an empty destination is
    // allocated planar with the source's size first. Nothing of the destination is written here; on
    // an error, copyRows does nothing.
    Korvane::ErrorValue prepare(const Orvik::img<unsigned short>& src, Korvane::RgbImageData& dst);
    int rows() const { return mRows; }
    // Rows firstRow .. firstRow + rowCount - 1, clipped to the image.
    void copyRows(int firstRow, int rowCount) const;
    // After prepare: the destination as an image of the source's size when it is planar with a
    // channel for every source plane and rows one after the other (a row stride of at least a row),
    // so that writing the image's rows writes what the copy would; false (view untouched) otherwise.
    bool destinationView(Orvik::img<unsigned short>& view) const;

private:
    enum class Layout { None, Interleaved, Planar };
    Layout mLayout = Layout::None;
    int mRows = 0;
    int mWidth = 0;
    // Interleaved: the source planes in output order and the destination's rows.
    const Orvik::matrix<unsigned short>* mPlanes[3] = {nullptr, nullptr, nullptr};
    unsigned short* mBase = nullptr;
    std::ptrdiff_t mRowSamples = 0;
    // Planar: the source planes and the destination channels, mCopied of them.
    int mCopied = 0;
    unsigned short* mChannel[3] = {nullptr, nullptr, nullptr};
    std::ptrdiff_t mChannelRowSamples[3] = {0, 0, 0};
    InterleaveRowKernel mInterleave = nullptr;
    CopyRowKernel mCopy = nullptr;
    void (*mFence)() = nullptr;
};

// The copy of a render target's image into a host's image as the graph's output row sink: the rows
// are written band by band while the row chain that computes them still has them in cache. It takes
// a run's rows only for the given port and only into a host image that already has its size and a
// layout the copy supports, so that everything it refuses (an empty image to allocate, a size
// mismatch, a stride it cannot write) is left to the separate copy after the run, which allocates or
// reports as always.
class HostImageRowSink : public OutputRowSink {
public:
    // The name of the copy's entry in the run's node times: the time belongs to no node.
    static const char* const kTimeName;

    HostImageRowSink(NodePortOutImg* target, Korvane::RgbImageData& dst) : mTarget(target), mDst(dst) {}

    bool beginRows(NodePortOut* port) override;
    std::size_t rowBytes() const override { return mRowBytes; }
    void writeRows(int firstRow, int endRow) override { mCopy.copyRows(firstRow, endRow - firstRow); }
    // The host's image where it is planar with the target's planes and rows in order.
    const Orvik::img<unsigned short>* destination() const override;
    void destinationTaken() override { mDirect = true; }
    void endRows(bool complete) override;
    std::string timeName() const override { return kTimeName; }

    // True when the last run wrote every row of the host image and finished without a failure: the
    // host image then holds the target's image as the separate copy would have written it.
    bool complete() const { return mComplete; }
    // After a complete run whose rows the chain wrote into the host image itself: that image's
    // planes (the target's image then does not hold the frame); empty otherwise.
    const Orvik::img<unsigned short>& hostPlanes() const { return mView; }

private:
    NodePortOutImg* mTarget;
    Korvane::RgbImageData& mDst;
    Orvik::img<unsigned short> mSource;
    // The host's image as the chain's destination (destination()), or empty.
    Orvik::img<unsigned short> mView;
    ImageCopy mCopy;
    std::size_t mRowBytes = 0;
    bool mTaken = false;
    bool mComplete = false;
    bool mDirect = false;
};

// With stripes, the rows are copied on their threads; without, on the calling thread.
Korvane::ErrorValue copyImageData(const Orvik::img<unsigned short>& src, Korvane::RgbImageData& dst,
                                  RowStripes* stripes = nullptr);

}  // namespace KorvanePrivate
