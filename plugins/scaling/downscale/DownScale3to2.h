#pragma once
// 3:2 reduction of a three-plane 16-bit image in both directions with fixed nine-tap kernels whose
// taps sum to 512 (9 fractional bits), one of six chosen by the sharpness.
//
// Output size W' = 2 floor(floor(2W / 3) / 2) (and H' alike). Horizontal pass into a temporary image
// of H rows and W' columns, then the vertical pass:
//   tmp[y][2m]     = clamp((sum_j k[j] in[y][3m - 4 + j]) >> 9)
//   tmp[y][2m + 1] = clamp((sum_j k[j] in[y][3m + 6 - j]) >> 9)
// and the same along the columns; a tap outside the plane reads the nearest edge sample, ">> 9" is
// an arithmetic shift and clamp maps to 0 .. 65535.

#include <memory>
#include <string>

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "foundation/parallel/PlanesParallelProcessor.h"
#include "imagelib/Img.h"
#include "plugins/scaling/TapSums.h"

template <typename T>
class DownScale3to2;

template <>
class DownScale3to2<unsigned short> {
public:
    using Image16 = Orvik::img<unsigned short>;

    static constexpr int kNumTaps = 9;
    static constexpr int kUnit = 512;

    // Both passes of plane i.
    class ParallelProcessor : public PlanesParallelProcessor {
    public:
        explicit ParallelProcessor(DownScale3to2* owner) : mOwner(owner) {}
        void setJob(const Image16* input, Image16* temp, Image16* output, const int* kernel);
        ErrorValue processPlane(int plane) override;

    private:
        DownScale3to2* mOwner;
        const Image16* mInput = nullptr;
        Image16* mTemp = nullptr;
        Image16* mOutput = nullptr;
        const int* mKernel = nullptr;
    };

    explicit DownScale3to2(const Vexa::Memory::MemAllocator& allocator);
    ~DownScale3to2();
    DownScale3to2(const DownScale3to2&) = delete;
    DownScale3to2& operator=(const DownScale3to2&) = delete;

    // The kernel row of the sharpness band; taps is always 9. Always succeeds.
    static ErrorValue getKernel(int sharpness, int& taps, const int*& kernel);

    // n < 1 is refused ("Number of threads for downsampling is to low!"). The count kept is min(n, 3):
    // with 3 a run takes one thread per plane, with fewer it runs the planes on the calling thread.
    ErrorValue setNumThreads(int n);
    ErrorValue setThreadingModel(const std::string& name);
    ErrorValue setThreadGroupId(const std::string& id);

    // Refuses an input other than three planes of one size. Errors get "DownSample3to2 failed." in
    // front.
    ErrorValue process(const Image16& in, Image16& out, int sharpness);

    // The two passes of one plane (exposed for the kernel tests); tmp and out must be sized. isa: the
    // widest SIMD form the sums may use.
    static void horizontalPass(Orvik::matrix<unsigned short>& tmp, const Orvik::matrix<unsigned short>& in,
                               const int* kernel, TapSums::Isa isa);
    static void verticalPass(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& tmp,
                             const int* kernel, TapSums::Isa isa);

    // As for the fixed-ratio downsamplers: every form gives the same samples.
    void setIsa(TapSums::Isa isa) { mIsa = TapSums::usableIsa(isa); }
    TapSums::Isa getIsa() const { return mIsa; }

    int getNumThreads() const { return mNumThreads; }
    const std::string& getThreadingModel() const { return mThreadingModel; }
    const std::string& getThreadGroupId() const { return mThreadGroupId; }
    const ParallelProcessor& processor() const { return mProcessor; }

private:
    ErrorValue configureProcessor(int threads);

    std::unique_ptr<Vexa::Memory::MemAllocator> mAllocator;
    int mInputWidth;
    int mInputHeight;
    int mOutputWidth;
    int mOutputHeight;
    int mNumThreads;
    ParallelProcessor mProcessor;
    std::string mThreadingModel;
    std::string mThreadGroupId;
    TapSums::Isa mIsa;
};
