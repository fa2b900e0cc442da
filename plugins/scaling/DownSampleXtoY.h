#pragma once
// Fixed-ratio downsamplers: every X input samples of a line become Y output samples, horizontally,
// vertically or both, filtered with the polyphase kernel set of the ratio (FilterKernel) in separable
// passes that the nested processors run on the calling thread or split over threads by planes or by
// stripes. An output line of an n-sample input line has (n Y) / X samples.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "foundation/parallel/PlanesParallelProcessor.h"
#include "foundation/parallel/StripedParallelProcessor.h"
#include "imagelib/Img.h"
#include "plugins/scaling/DownSamplePasses.h"
#include "plugins/scaling/FilterKernel.h"

template <typename T>
class DownSampleXtoYBase {
public:
    // Values of the direction argument of process.
    enum Direction { kBoth = 0, kHorizontal = 1, kVertical = 2 };

    DownSampleXtoYBase() = default;
    virtual ~DownSampleXtoYBase() = default;
    DownSampleXtoYBase(const DownSampleXtoYBase&) = delete;
    DownSampleXtoYBase& operator=(const DownSampleXtoYBase&) = delete;

    virtual ErrorValue init(int sharpness, int filterSize) = 0;
    virtual ErrorValue process(const Orvik::img<T>& src, Orvik::img<T>& dst, int sharpness, int sharpnessLimit,
                               int filterSize, int direction, const Vexa::Memory::MemAllocator& allocator) = 0;
    // The second argument is accepted for the callers that pass a tolerance (-1) and not used.
    virtual ErrorValue setMaxIterations(int maxIterations, int tolerance = -1) = 0;
    virtual ErrorValue setNumThreads(int n) = 0;
    virtual ErrorValue setThreadingModel(const std::string& name) = 0;
    virtual ErrorValue setThreadingStrategy(const std::string& strategy) = 0;
    virtual ErrorValue setThreadGroupId(const std::string& id) = 0;
    virtual const FilterKernel& getFilterKernel() const { return mFilterKernel; }
    // Both directions by ranges of output rows, for a node at the head of a row chain. beginRows does
    // what process does for direction kBoth before it filters (the checks, the kernel set, dst sized
    // and kept for the frame) and fails as process fails; runRows(first, end) then filters output rows
    // [first, end) of every plane, from any threads for disjoint ranges, and endRows ends the frame.
    // The rows are the samples process gives, stored as usual rather than streamed past the cache:
    // the chain's next stages read them right away.
    virtual ErrorValue beginRows(const Orvik::img<T>& src, Orvik::img<T>& dst, int sharpness, int sharpnessLimit,
                                 int filterSize, const Vexa::Memory::MemAllocator& allocator) = 0;
    virtual ErrorValue runRows(int first, int end) = 0;
    virtual void endRows() = 0;
    // After beginRows, before the frame's rows: every out sample s of the frame becomes table[s]
    // (65536 entries), which must stay valid until endRows.
    virtual void mapRowsThrough(const std::uint16_t* table) = 0;
    // The processor whose threading model, group and thread count the row ranges should run on.
    virtual const GenericParallelProcessor& rowThreads() const = 0;
    virtual int getX() const = 0;
    virtual int getY() const = 0;

protected:
    FilterKernel mFilterKernel;
};

namespace downsample_detail {

using Image16 = Orvik::img<unsigned short>;

// Band buffers kept from run to run: a plane or stripe takes one, fills it and gives it back, so that
// frames of one size allocate none after the first. Taken and given back from the worker threads.
class BandPool {
public:
    // A band of exactly cols columns and at least rows rows.
    std::unique_ptr<Orvik::matrix<unsigned short>> take(int rows, int cols);
    void giveBack(std::unique_ptr<Orvik::matrix<unsigned short>> band);

private:
    std::mutex mMutex;
    std::vector<std::unique_ptr<Orvik::matrix<unsigned short>>> mFree;
};

// Output rows a run of both passes filters vertically at a time from its band.
constexpr int kBandChunkRows = 16;

// The horizontally filtered input rows a run of both passes over one plane leaves for a run of the
// output rows right after it.
struct CarriedBand {
    std::unique_ptr<Orvik::matrix<unsigned short>> band;
    // The band's rows 0 .. held - 1 are the filtered input rows first .. first + held - 1.
    int first = 0;
    int held = 0;
};

// Output rows [first, first + count) of one plane by both passes: the horizontal pass of the input
// rows they read into a cache-sized band, then the vertical pass from the band, chunk by chunk. The
// same samples as the horizontal pass of the whole plane followed by the vertical pass, without a
// temporary image of the whole plane. Each input row is read once, before any output row at or below
// it is written, so out may share in's memory when one call covers all rows. The band comes from
// bands (a band of its own when null). With carried, the band stays there afterwards instead of going
// back, and the filtered rows it holds serve this call when the call starts where the one that left
// them ended (the caller resets held to 0 for any other start, and for a new input).
ErrorValue bandedBothPasses(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in,
                            const FilterKernel& kernel, const DownSamplePassParams& params, int first, int count,
                            BandPool* bands = nullptr, CarriedBand* carried = nullptr);

// Both passes of every plane by ranges of output rows, for a node that is the head of a row chain:
// the threads of the chain ask for the rows of their stripes band by band, each thread's ranges one
// after the other, and a range that starts where one of an earlier call ended takes over the filtered
// input rows the two share instead of filtering them again.
class RowRun {
public:
    // A new frame: in and out keep their planes, the kernel must outlive the frame's rows.
    void begin(const Image16& in, const Image16& out, const FilterKernel& kernel, const DownSamplePassParams& params);
    // Output rows [first, end) of every plane; called concurrently for disjoint ranges.
    ErrorValue rows(int first, int end);
    // Drops the frame's images; the bands stay for the next frame.
    void end();
    DownSamplePassParams& params() { return mParams; }

private:
    struct Slot {
        int nextRow = -1;
        bool busy = false;
        std::vector<CarriedBand> planes;
    };
    Slot& claim(int first);
    void release(Slot& slot, int nextRow);

    Image16 mIn;
    Image16 mOut;
    const FilterKernel* mKernel = nullptr;
    DownSamplePassParams mParams;
    BandPool mBands;
    std::mutex mMutex;
    std::vector<std::unique_ptr<Slot>> mSlots;
};

// Both passes of plane i, from the source into the destination (bandedBothPasses over all rows).
class BothPlanesProcessor : public PlanesParallelProcessor {
public:
    explicit BothPlanesProcessor(const DownSampleXtoYBase<unsigned short>* owner) : mOwner(owner) {}
    void setJob(const Image16* input, Image16* output, const DownSamplePassParams& params) {
        mInput = input;
        mOutput = output;
        mParams = params;
    }
    ErrorValue processPlane(int index) override;

private:
    const DownSampleXtoYBase<unsigned short>* mOwner;
    const Image16* mInput = nullptr;
    Image16* mOutput = nullptr;
    DownSamplePassParams mParams;
    BandPool mBands;
};

// One pass (vertical or horizontal) of plane i.
class PassPlanesProcessor : public PlanesParallelProcessor {
public:
    PassPlanesProcessor(const DownSampleXtoYBase<unsigned short>* owner, bool vertical)
        : mOwner(owner), mVertical(vertical)
    {
    }
    void setJob(const Image16* input, Image16* output, const DownSamplePassParams& params)
    {
        mInput = input;
        mOutput = output;
        mParams = params;
    }
    ErrorValue processPlane(int index) override;

private:
    const DownSampleXtoYBase<unsigned short>* mOwner;
    const bool mVertical;
    const Image16* mInput = nullptr;
    Image16* mOutput = nullptr;
    DownSamplePassParams mParams;
};

// A stripe of every plane: the vertical pass for a range of columns, the horizontal pass for a range
// of rows, or both passes for a range of output rows. The height to split is the input's column count
// (vertical), its row count (horizontal) or the output's row count (both). Both passes run the
// horizontal pass of the input rows the stripe's outputs read into a band of the stripe's own, then
// the vertical pass from the band: the same samples as the two passes one after the other, without a
// temporary image of the whole frame and without a hand-over between the passes. In a run of both
// passes the work is one item per stripe and plane, which the threads claim one after the other
// wherever their own stripe lies, so that a thread that starts late or is held up leaves its planes to
// the others.
class PassStripesProcessor : public StripedParallelProcessor {
public:
    enum Pass { kVerticalPass, kHorizontalPass, kBothPasses };

    PassStripesProcessor(const DownSampleXtoYBase<unsigned short>* owner, Pass pass) : mOwner(owner), mPass(pass) {}
    void setJob(const Image16* input, Image16* output, const DownSamplePassParams& params)
    {
        mInput = input;
        mOutput = output;
        mParams = params;
    }
    ErrorValue run() override;
    ErrorValue processStripe(int first, int count) override;

private:
    ErrorValue bothPasses(int first, int count);
    ErrorValue bothPassesPlane(int plane, int first, int count);
    // The items of a run of both passes, claimed by processStripe while mClaiming (set by run around
    // the threads' work).
    ErrorValue claimItems();

    const DownSampleXtoYBase<unsigned short>* mOwner;
    const Pass mPass;
    const Image16* mInput = nullptr;
    Image16* mOutput = nullptr;
    DownSamplePassParams mParams;
    BandPool mBands;
    bool mClaiming = false;
    std::atomic<int> mNextItem{0};
};

}  // namespace downsample_detail

template <typename T, int X, int Y>
class DownSampleXtoY : public DownSampleXtoYBase<T> {
    static_assert(std::is_same<T, unsigned short>::value, "the passes filter 16-bit samples");
    static_assert(X >= 1 && Y >= 1, "a ratio of positive integers");

public:
    class ParallelProcessor : public downsample_detail::BothPlanesProcessor {
    public:
        using BothPlanesProcessor::BothPlanesProcessor;
    };
    class ParallelVerticalProcessor : public downsample_detail::PassPlanesProcessor {
    public:
        explicit ParallelVerticalProcessor(const DownSampleXtoYBase<T>* owner) : PassPlanesProcessor(owner, true) {}
    };
    class ParallelHorizontalProcessor : public downsample_detail::PassPlanesProcessor {
    public:
        explicit ParallelHorizontalProcessor(const DownSampleXtoYBase<T>* owner) : PassPlanesProcessor(owner, false)
        {
        }
    };
    class StripedParallelVerticalProcessor : public downsample_detail::PassStripesProcessor {
    public:
        explicit StripedParallelVerticalProcessor(const DownSampleXtoYBase<T>* owner)
            : PassStripesProcessor(owner, kVerticalPass)
        {
        }
    };
    class StripedParallelHorizontalProcessor : public downsample_detail::PassStripesProcessor {
    public:
        explicit StripedParallelHorizontalProcessor(const DownSampleXtoYBase<T>* owner)
            : PassStripesProcessor(owner, kHorizontalPass)
        {
        }
    };
    class StripedParallelBothProcessor : public downsample_detail::PassStripesProcessor {
    public:
        explicit StripedParallelBothProcessor(const DownSampleXtoYBase<T>* owner)
            : PassStripesProcessor(owner, kBothPasses)
        {
        }
    };

    DownSampleXtoY();
    ~DownSampleXtoY() override = default;

    // Sharpness clamped to 10 .. 500; the kernel set is rebuilt only when the clamped sharpness or
    // the filter size changed (or the set is empty). An error when the kernel set cannot be built.
    ErrorValue init(int sharpness, int filterSize) override;
    // Shrinks src into dst. direction 0 both (horizontal pass, then vertical, through bands of
    // rows), 1 horizontal only, 2 vertical only, any other value does nothing. dst is sized through
    // img::adjust with the alignment (64,16,0,8,1) and the allocator.
    ErrorValue process(const Orvik::img<T>& src, Orvik::img<T>& dst, int sharpness, int sharpnessLimit,
                       int filterSize, int direction, const Vexa::Memory::MemAllocator& allocator) override;
    ErrorValue beginRows(const Orvik::img<T>& src, Orvik::img<T>& dst, int sharpness, int sharpnessLimit,
                         int filterSize, const Vexa::Memory::MemAllocator& allocator) override;
    ErrorValue runRows(int first, int end) override;
    void endRows() override;
    void mapRowsThrough(const std::uint16_t* table) override { mRowRun.params().table = table; }
    const GenericParallelProcessor& rowThreads() const override { return mStripesProcessorBoth; }
    ErrorValue setMaxIterations(int maxIterations, int tolerance = -1) override;
    ErrorValue setNumThreads(int n) override;
    ErrorValue setThreadingModel(const std::string& name) override;
    // "planes" or "stripes".
    ErrorValue setThreadingStrategy(const std::string& strategy) override;
    ErrorValue setThreadGroupId(const std::string& id) override;
    int getX() const override { return X; }
    int getY() const override { return Y; }

    int getSharpness() const { return mSharpness; }
    int getFilterSize() const { return mFilterSize; }
    int getMaxIterations() const { return mMaxIterations; }
    int getNumThreads() const { return mNumThreads; }
    const std::string& getThreadingModel() const { return mThreadingModel; }
    bool usesPlanes() const { return mUsePlanes; }
    const std::string& getThreadGroupId() const { return mThreadGroupId; }
    // The widest SIMD form the passes may use (lowered to what the processor has); every form gives
    // the same samples, so only the tests and benchmarks that compare them set it.
    void setIsa(TapSums::Isa isa) { mIsa = TapSums::usableIsa(isa); }
    TapSums::Isa getIsa() const { return mIsa; }
    const GenericParallelProcessor& planesProcessor() const { return mPlanesProcessor; }
    const GenericParallelProcessor& planesProcessorVertical() const { return mPlanesProcessorVertical; }
    const GenericParallelProcessor& planesProcessorHorizontal() const { return mPlanesProcessorHorizontal; }
    const GenericParallelProcessor& stripesProcessorVertical() const { return mStripesProcessorVertical; }
    const GenericParallelProcessor& stripesProcessorHorizontal() const { return mStripesProcessorHorizontal; }
    const GenericParallelProcessor& stripesProcessorBoth() const { return mStripesProcessorBoth; }

private:
    ErrorValue configureProcessors(int n);
    // The checks and the kernel set of a run (process, beginRows).
    ErrorValue prepare(int sharpness, int sharpnessLimit, int filterSize);
    DownSamplePassParams passParams() const;
    void downsampleBoth(const Orvik::img<T>& src, Orvik::img<T>& dst);
    void downsampleHorizontal(const Orvik::img<T>& src, Orvik::img<T>& dst);
    void downsampleVertical(const Orvik::img<T>& src, Orvik::img<T>& dst);
    // Plane by plane on this thread, or one plane per thread when there are more than two threads
    // and the processor's threads match the planes one to one. Throws the first error.
    void runPlanes(PlanesParallelProcessor& processor, int numPlanes);
    // The horizontal limiter's picker for the current kernel set and form, built when either changed.
    void updatePicker();

    int mSharpness;
    int mSharpnessLimit;
    int mKernelShape;
    int mFilterSize;
    int mMaxIterations;
    int mNumThreads;
    ParallelProcessor mPlanesProcessor;
    ParallelVerticalProcessor mPlanesProcessorVertical;
    ParallelHorizontalProcessor mPlanesProcessorHorizontal;
    StripedParallelVerticalProcessor mStripesProcessorVertical;
    StripedParallelHorizontalProcessor mStripesProcessorHorizontal;
    // Both directions by stripes of output rows.
    StripedParallelBothProcessor mStripesProcessorBoth;
    downsample_detail::RowRun mRowRun;
    std::string mThreadingModel;
    bool mUsePlanes;
    std::string mThreadGroupId;
    TapSums::Isa mIsa;
    // The picker of the polyphase horizontal limiter (none for 1:1 and 3:2, whose passes take other
    // forms), with the kernel rows it reads; mPickerStale after a kernel rebuild.
    std::vector<const int*> mPickerRows;
    std::unique_ptr<TapSums::PositionPicker> mPicker;
    TapSums::Isa mPickerIsa = TapSums::Isa::Scalar;
    bool mPickerStale = true;
};

#define KORVANE_DOWNSAMPLE_RATIOS(M) \
    M(1, 1) M(3, 2) M(7, 5) M(45, 32) M(5, 4) M(2, 1) M(3, 1) M(15, 4) M(8, 5) M(5, 3) M(7, 4) M(16, 9) M(9, 5)

#define KORVANE_DOWNSAMPLE_EXTERN(x, y) extern template class DownSampleXtoY<unsigned short, x, y>;
KORVANE_DOWNSAMPLE_RATIOS(KORVANE_DOWNSAMPLE_EXTERN)
#undef KORVANE_DOWNSAMPLE_EXTERN
