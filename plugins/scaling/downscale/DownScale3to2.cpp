/*
 * Filters each plane in two steps, first along the rows into a temporary image and then down its
 * columns into the output. DownScale3to2::process sizes both images, picks the kernel row for the
 * sharpness and lends everything to mProcessor as a job. The planes are then worked through
 * processPlane, either on one thread each or one after another on the calling thread. The job
 * holds bare pointers to images local to process, so it has to be cleared before process returns.
 * The thread setters pass their values on through configureProcessor.
 */
#include "plugins/scaling/downscale/DownScale3to2.h"

#include <algorithm>

#include "plugins/scaling/TapSums.h"

namespace {

const Orvik::ImgAlignment kAlignment(64, 16, 0, 8, 1);

// Nine taps per sharpness band, each summing to 512; the weighted mean position of every row is
// tap 4.25, so output 2m is centred on input 3m + 0.25 and, reversed, output 2m + 1 on 3m + 1.75.
const int kKernels[6][9] = {
    {4, 11, -71, 49, 364, 228, -61, -26, 14},        // s < 100
    {-10, 21, -23, -10, 401, 187, -77, 30, -7},      // 100 <= s < 150
    {8, 6, -83, 29, 395, 273, -90, -52, 26},         // 150 <= s < 200
    {-23, 22, -31, -91, 515, 307, -213, 36, -10},    // 200 <= s < 250
    {-33, 23, -26, -174, 609, 407, -324, 40, -10},   // 250 <= s < 300
    {-46, 26, -18, -304, 758, 544, -489, 48, -7},    // s >= 300
};

// Dividing by 2^9 = 512 undoes the kernel sum, so a flat area keeps its level: 1000 * 512 >> 9 =
// 1000. A kernel with another sum would brighten or darken the picture.
constexpr int kShift = 9;
// Output 2m reads from 3m - 4 with the kernel, output 2m + 1 from 3m - 2 with the kernel reversed.
constexpr int kEvenStart = -4;
// Reversal moves the kernel centre from tap 4.25 to tap 3.75, so the starts -4 and -2 give centres
// 0.25 and 1.75. These lie 1.5 input samples apart, as 3:2 needs; moving one start alone would
// space the outputs unevenly.
constexpr int kOddStart = -2;

// The two arrays must not overlap, as the second half would then read entries already overwritten.
void reversed(const int* k, int* r)
{
    for (int t = 0; t < 9; ++t) r[t] = k[8 - t];
}

// Rounds down to an even count because outputs are made in pairs: 1920 gives 1280, 8 gives 5 and
// then 4, and 2 gives 0.
int evenOutput(int n) { return 2 * ((2 * n / 3) / 2); }

}  // namespace

// Borrows the pointers without copying what they point to; the caller keeps the images alive until
// the planes are done, then passes nulls.
void DownScale3to2<unsigned short>::ParallelProcessor::setJob(const Image16* input, Image16* temp, Image16* output,
                                                              const int* kernel)
{
    mInput = input;
    mTemp = temp;
    mOutput = output;
    mKernel = kernel;
}

// Writes just the given plane of the temporary and output images, which is what lets several
// planes run at once. The horizontal pass must come first, since the vertical one reads its
// result.
ErrorValue DownScale3to2<unsigned short>::ParallelProcessor::processPlane(int plane)
{
    if (!mInput || !mTemp || !mOutput || !mKernel) return ErrorValue("no images to downscale");
    if (plane < 0 || plane >= mInput->numPlanes() || plane >= mTemp->numPlanes() || plane >= mOutput->numPlanes())
        return ErrorValue("plane %d out of range", plane);
    horizontalPass((*mTemp)[plane], (*mInput)[plane], mKernel, mOwner->getIsa());
    verticalPass((*mOutput)[plane], (*mTemp)[plane], mKernel, mOwner->getIsa());
    return ErrorValue();
}

// The thread count starts at 0, so planes run on the calling thread until setNumThreads asks for
// three. Handing out this early is fine because the processor's constructor merely stores it.
DownScale3to2<unsigned short>::DownScale3to2(const Vexa::Memory::MemAllocator& allocator)
    : mAllocator(allocator.clone()),
      mInputWidth(0),
      mInputHeight(0),
      mOutputWidth(0),
      mOutputHeight(0),
      mNumThreads(0),
      mProcessor(this),
      mThreadGroupId("default"),
      mIsa(TapSums::bestIsa())
{
}

DownScale3to2<unsigned short>::~DownScale3to2() {}

// The lower bound of a band belongs to it: 99 and negative values take row 0, 100 takes row 1, and
// 300 upwards takes row 5. The pointer returned refers to the static table and must not be freed.
ErrorValue DownScale3to2<unsigned short>::getKernel(int sharpness, int& taps, const int*& kernel)
{
    int band;
    if (sharpness < 100)
        band = 0;
    else if (sharpness < 150)
        band = 1;
    else if (sharpness < 200)
        band = 2;
    else if (sharpness < 250)
        band = 3;
    else if (sharpness < 300)
        band = 4;
    else
        band = 5;
    taps = kNumTaps;
    kernel = kKernels[band];
    return ErrorValue();
}

ErrorValue DownScale3to2<unsigned short>::configureProcessor(int threads)
{
    ErrorValue err = mProcessor.setThreadingModel(mThreadingModel.empty() ? "default" : mThreadingModel);
    if (err.isError()) return err;
    err = mProcessor.setThreadGroupId(mThreadGroupId);
    if (err.isError()) return err;
    return mProcessor.setNumThreads(threads);
}

ErrorValue DownScale3to2<unsigned short>::setNumThreads(int n)
{
    if (n < 1) return ErrorValue("Number of threads for downsampling is to low!");
    mNumThreads = std::min(n, 3);
    return configureProcessor(mNumThreads);
}

ErrorValue DownScale3to2<unsigned short>::setThreadingModel(const std::string& name)
{
    ErrorValue err = GenericParallelProcessor::checkThreadingModel(name);
    if (err.isError()) return err;
    if (name == mThreadingModel) return ErrorValue();
    mThreadingModel = name;
    // Before setNumThreads the count is still 0, a value setNumThreads itself refuses, so the
    // processor is given 1 while mNumThreads stays as it is.
    return configureProcessor(std::max(mNumThreads, 1));
}

ErrorValue DownScale3to2<unsigned short>::setThreadGroupId(const std::string& id)
{
    if (id == mThreadGroupId) return ErrorValue();
    mThreadGroupId = id;
    return configureProcessor(std::max(mNumThreads, 1));
}

void DownScale3to2<unsigned short>::horizontalPass(Orvik::matrix<unsigned short>& tmp,
                                                   const Orvik::matrix<unsigned short>& in, const int* kernel,
                                                   TapSums::Isa isa)
{
    int rev[9];
    reversed(kernel, rev);
    const int outCols = tmp.cols();
    for (int y = 0; y < in.rows(); ++y)
        TapSums::pairs3to2(tmp.row(y), outCols, in.row(y), in.cols(), kernel, kEvenStart, rev, kOddStart, kNumTaps,
                           kShift, isa);
}

void DownScale3to2<unsigned short>::verticalPass(Orvik::matrix<unsigned short>& out,
                                                 const Orvik::matrix<unsigned short>& tmp, const int* kernel,
                                                 TapSums::Isa isa)
{
    int rev[9];
    reversed(kernel, rev);
    const int H = tmp.rows();
    const int cols = out.cols();
    const unsigned short* rows[kNumTaps];
    for (int j = 0; j < out.rows(); ++j) {
        const int m = j / 2;
        const int start = 3 * m + ((j & 1) ? kOddStart : kEvenStart);
        // Clamping the row index repeats the edge row by pointer, without copying samples. Output
        // row 0 starts at -4 and so reads rows 0, 0, 0, 0, 0, 1, 2, 3, 4; row 5 has m = 2 and
        // starts at 3 * 2 - 2 = 4, reading rows 4 to 12.
        for (int t = 0; t < kNumTaps; ++t) rows[t] = tmp.row(std::min(std::max(start + t, 0), H - 1));
        TapSums::weightedRows(out.row(j), rows, (j & 1) ? rev : kernel, kNumTaps, kShift, cols, isa);
    }
}

ErrorValue DownScale3to2<unsigned short>::process(const Image16& in, Image16& out, int sharpness)
{
    try {
        // The passes and the one-thread-per-plane run are written for three planes of one size.
        if (in.numPlanes() != 3)
            throw ErrorValue("the 3:2 downscaler takes three planes, not %d", in.numPlanes());
        const Image16 src(in);  // keeps the input alive should out be in itself; refuses unequal planes
        mInputWidth = src.width();
        mInputHeight = src.height();
        mOutputWidth = evenOutput(mInputWidth);
        mOutputHeight = evenOutput(mInputHeight);
        Image16 temp;
        // Already reduced in width but still of full height: 1920 x 1080 goes through 1280 x 1080
        // to 1280 x 720.
        temp.adjust(3, mInputHeight, mOutputWidth, kAlignment, *mAllocator);
        out.adjust(3, mOutputHeight, mOutputWidth, kAlignment, *mAllocator);
        int taps = 0;
        const int* kernel = nullptr;
        getKernel(sharpness, taps, kernel);
        if (!kernel) throw ErrorValue("no kernel for sharpness %d", sharpness);
        if (taps != kNumTaps) throw ErrorValue("kernel for sharpness %d has %d tabs instead of 9", sharpness, taps);
        // An output without samples has no planes: nothing to filter.
        if (mOutputWidth > 0 && mOutputHeight > 0) {
            mProcessor.setJob(&src, &temp, &out, kernel);
            ErrorValue err;
            // Threads are used when the processor really has one per plane; otherwise the loop
            // does the same work in order and stops at the first plane that fails.
            if (mNumThreads >= src.numPlanes() && mProcessor.getNumThreads() == src.numPlanes()) {
                err = mProcessor.run();
            } else {
                for (int i = 0; i < src.numPlanes() && !err.isError(); ++i) err = mProcessor.processPlane(i);
            }
            mProcessor.setJob(nullptr, nullptr, nullptr, nullptr);
            if (err.isError()) throw err;
        }
    } catch (ErrorValue& e) {
        // Also reached when something threw with the job still set, so the pointers to src and
        // temp are dropped here too.
        mProcessor.setJob(nullptr, nullptr, nullptr, nullptr);
        return e.prependMsg("DownSample3to2 failed.");
    }
    return ErrorValue();
}
