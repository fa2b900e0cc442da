#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ErrorValue.h"
#include "foundation/parallel/GenericParallelProcessor.h"

namespace KorvanePrivate {

// One thread's share of a frame: where its groups start in the source and target (in 32-bit words)
// and how many samples it writes (a multiple of 8; zero or below: nothing to do).
struct UnpackJob {
    int32_t sourceOffset;
    int32_t targetOffset;
    int32_t sampleCount;
};

// Expands a frame of packed 12-bit samples into one 16-bit sample per pixel (see UnpackerKernels.h
// for the layout), one contiguous run of 8-sample groups per thread under the processor's threading
// model. The samples of a final incomplete group (width * height not a multiple of 8) are not written.
//
// The caller guarantees that the source holds width * height * 12 / 8 bytes and the target width *
// height samples; neither needs any alignment. The job list is rebuilt only when the size or the
// thread count change. One Unpacker serves one frame at a time.
class Unpacker : public GenericParallelProcessor {
public:
    Unpacker();
    ~Unpacker() override;

    // Refuses a width or height below 1 and frames of more than 2^31 - 1 samples.
    ErrorValue unpack(const uint32_t* source, uint32_t* target, int width, int height);
    ErrorValue processThread(int index) override;

    // Inspection: the current job list, and how many times a job list was built.
    const std::vector<UnpackJob>& jobs() const { return mJobs; }
    int jobListBuilds() const { return mJobListBuilds; }

private:
    struct JobCache {
        int width = 0;
        int height = 0;
        int bitsPerSample = 0;
        int numThreads = 0;
    };

    ErrorValue buildJobList(int width, int height);

    const uint32_t* mSource;
    uint32_t* mTarget;
    std::vector<UnpackJob> mJobs;
    JobCache mCache;
    int mJobListBuilds;
};

// Checks a frame size for unpacking: an error for a width or height below 1 or a sample count that
// does not fit 32-bit offsets.
ErrorValue checkUnpackSize(int width, int height);

// The whole frame on the calling thread. Does nothing for a size that checkUnpackSize refuses.
void unpack12Bit(const uint32_t* source, uint32_t* target, int width, int height);

}  // namespace KorvanePrivate
