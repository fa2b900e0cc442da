/*
 * Expands frames of packed 12-bit samples, either on the calling thread or split into one
 * contiguous run of groups per thread. For the threaded path, unpack() checks the size, refreshes
 * the job list, stores the buffer pointers and then calls run(). processThread() reads that shared
 * state without changing it, so it must be complete before run() starts.
 */
#include "rawformat/Unpacker.h"

#include <algorithm>
#include <climits>

#include "rawformat/UnpackerKernels.h"

namespace KorvanePrivate {

ErrorValue checkUnpackSize(int width, int height)
{
    if (width < 1 || height < 1)
        return ErrorValue(ErrorValue::ParamErr, "Cannot unpack a frame of %d x %d pixels", width, height);
    // The product is formed in 64 bits: 65536 x 32768 is 2^31 samples and is refused, where an int
    // would overflow.
    if (static_cast<int64_t>(width) * height > INT32_MAX)
        return ErrorValue(ErrorValue::ParamErr, "Cannot unpack a frame of %d x %d pixels: too many samples",
                          width, height);
    return ErrorValue();
}

void unpack12Bit(const uint32_t* source, uint32_t* target, int width, int height)
{
    if (checkUnpackSize(width, height).isError()) return;
    const std::size_t groups = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8;
    bestUnpack12BitKernel()(source, target, groups);
}

Unpacker::Unpacker() : mSource(nullptr), mTarget(nullptr), mJobListBuilds(0) {}

Unpacker::~Unpacker() = default;

ErrorValue Unpacker::buildJobList(int width, int height)
{
    // At least one thread, since n is a divisor below.
    const int n = std::max(1, getNumThreads());
    if (width == mCache.width && height == mCache.height && n == mCache.numThreads && mCache.bitsPerSample == 12)
        return ErrorValue();

    mJobs.clear();
    // Sizes are checked: width * height fits 32 bits, so do all offsets below (at most 3/4 and 1/2
    // of the sample count in words) and every sample count.
    const int64_t groups = static_cast<int64_t>(width) * height / 8;
    // Rounded up, so the last threads may get less: 10 groups on 4 threads give runs of 3, 3, 3
    // and 1.
    const int64_t run = (n + groups - 1) / n;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t begin = i * run;
        // With 3 groups on 8 threads the run is 1, and the last thread gets begin 7, end 3 and a
        // count of -32.
        const int64_t end = std::min((i + 1) * run, groups);
        // A thread whose start lies at or beyond the end gets a count of zero or below and does nothing.
        mJobs.push_back({static_cast<int32_t>(3 * begin), static_cast<int32_t>(4 * begin),
                         static_cast<int32_t>((end - begin) * 8)});
    }
    mCache = {width, height, 12, n};
    ++mJobListBuilds;
    return ErrorValue();
}

ErrorValue Unpacker::unpack(const uint32_t* source, uint32_t* target, int width, int height)
{
    ErrorValue checked = checkUnpackSize(width, height);
    if (checked.isError()) return checked;
    ErrorValue built = buildJobList(width, height);
    if (built.isError()) return built;
    mSource = source;
    mTarget = target;
    return run();
}

ErrorValue Unpacker::processThread(int index)
{
    if (index < 0 || index >= static_cast<int>(mJobs.size()))
        return ErrorValue("Internal error: thread id out of range");
    const UnpackJob& job = mJobs[index];
    // Must come before the cast to size_t below, which would turn a negative count into a huge
    // one.
    if (job.sampleCount <= 0) return ErrorValue();
    const auto* src = reinterpret_cast<const unsigned char*>(mSource) + 4 * static_cast<std::size_t>(job.sourceOffset);
    auto* dst = reinterpret_cast<unsigned char*>(mTarget) + 4 * static_cast<std::size_t>(job.targetOffset);
    bestUnpack12BitKernel()(src, dst, static_cast<std::size_t>(job.sampleCount) / 8);
    return ErrorValue();
}

}  // namespace KorvanePrivate
