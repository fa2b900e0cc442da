#pragma once
// CPU node of the type "debayering": a one-plane 16-bit Bayer mosaic on "in" becomes a three-plane RGB
// image (red, green, blue) on "out" by one of fifteen methods, full size, half size or two thirds.
//
// The mosaic must be in the phase every kernel is written for, "GRBG" (green at even row and even
// column, red at even row and odd column); any other "pattern" is refused when the node processes.
// Samples of 12 and 14 bits are brought to 16 bits (saturating) before the 16-bit methods; the 12-bit
// reference method gets 12-bit samples and its result is brought to 16 bits afterwards.
//
// Threads: the image is cut into stripes of rows that the stripe processors run on worker threads.
// Every stripe copies its own input rows (with their context rows) inside its worker and writes only
// its own output rows, so the result is the same for every thread count and threading model.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/parallel/StripedOverlapParallelProcessor.h"
#include "foundation/parallel/StripedParallelProcessor.h"
#include "nodegraph/NodeImgProcMonadic.h"
#include "plugins/bayer/debayer/DeBayerLUT.h"
#include "plugins/bayer/debayer/DebayerAmc.h"
#include "plugins/bayer/debayer/DebayerNodeBase.h"
#include "plugins/bayer/debayer/DebayerStripeNode.h"
#include "plugins/bayer/kernels/DeBayer.h"

// The adaptive stripe processors see the node through DebayerStripeNode only.
class NodeImgProcDeBayering : public NodeImgProcMonadic, public DebayerNodeBase, private DebayerStripeNode {
public:
    using Image16 = Orvik::img<unsigned short>;

    NodeImgProcDeBayering(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                          const Vexa::Memory::MemAllocator* allocator);
    ~NodeImgProcDeBayering() override;

    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The node's own parameters first, then "DebayerMethod", then "disable". Never throws.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessReadOnly: the input is never written (the 16-bit scaling works on a copy);
    // DataAccessPropagate while disabled.
    DataAccessPolicy getDataAccessPolicy() override;

    // Output size of a method for an input of rows x cols.
    static void outputSize(int method, int rows, int cols, int& outRows, int& outCols);

    // Stripes of methods 0 to 3: each worker copies its rows with up to `overlap` rows of context from
    // the mosaic into all three planes of a private stripe image (scaled on the way), runs the in-place
    // kernel and copies its own rows to the output.
    class ParallelProcessor : public StripedOverlapImageProcessor<Image16> {
    public:
        explicit ParallelProcessor(NodeImgProcDeBayering* owner);
        ErrorValue processStripe(int first, int count, int above, int below, int thread) override;
        ErrorValue prepareStripeData(int, int, int, int, int) override { return ErrorValue(); }
        ErrorValue finishStripeData(int first, int count, int above, int below, int thread) override;

        NodeImgProcDeBayering* node;
        const Image16* input = nullptr; // the mosaic (plane 0)
        Image16* output = nullptr;      // three planes
        DeBayer<16>* kernel = nullptr;
        int threshold = 128;
        bool borderHandling = false;
        int method = 0;
        // Left shift (positive) or right shift (negative) that brings the input to the kernel's range.
        int inputShift = 0;
        // Left shift of the kernel's result into the 16-bit range (method 3).
        int outputShift = 0;
    };

    // NearestRelFast's red/blue step in the output itself, stripes of rows without context: phase 0
    // the horizontal pass, phase 1 (a second run, once every row has had phase 0) the rest.
    class RedBlueProcessor : public StripedParallelProcessor {
    public:
        ErrorValue processStripe(int first, int count) override;
        Image16* output = nullptr;
        int phase = 0;
    };

    // NearestRelFast's green step on the output's green plane as a wavefront of tiles (row tile i,
    // column block k). Tile (i, k) may run once (i - 1, k) and (i, k - 1) are done; every stripe of a
    // run takes whichever tiles are ready until all are done, so one worker alone finishes the frame
    // and no worker waits for another that has not started.
    class GreenWavefrontProcessor : public StripedParallelProcessor {
    public:
        // Sets the tiles of a rows x cols image for up to `threads` workers.
        void plan(int rows, int cols, int threads);
        ErrorValue processStripe(int first, int count) override;
        Image16* output = nullptr;
        int threshold = 128;
        int rowTiles = 0;
        int tileRows = 0;
        // Column block boundaries: block k is columns columnStarts[k] .. columnStarts[k + 1] - 1.
        std::vector<int> columnStarts;

    private:
        // Per block: tiles claimed and tiles done (the next row tile to claim, the rows finished).
        std::unique_ptr<std::atomic<int>[]> mClaimed;
        std::unique_ptr<std::atomic<int>[]> mDone;
        std::atomic<int> mFinished{0};
        std::atomic<bool> mFailed{false};
        int mBlocks = 0;
    };

    // Stripes of output rows for the half-size methods (4, 5), which read the mosaic through views:
    // output rows first .. first + count - 1 from input rows 2 first .. 2 (first + count) - 1.
    class BilinearParallelProcessor : public StripedParallelProcessor {
    public:
        explicit BilinearParallelProcessor(NodeImgProcDeBayering* owner);
        // Brings the stripe's input rows to 16 bits into the stripe's own buffer first (when
        // inputShift is not 0), then processStripe's work on them.
        ErrorValue processThread(int index) override;
        ErrorValue processStripe(int first, int count) override;
        // One buffer per stripe for the scaled input rows; called before a run.
        void prepareBuffers(int stripes) { mScaled.resize(static_cast<size_t>(stripes < 1 ? 1 : stripes)); }

        NodeImgProcDeBayering* node;
        const Image16* input = nullptr;
        Image16* output = nullptr;
        DeBayer<16>* kernel = nullptr;
        int method = 4;
        // Shift that brings the input to 16 bits (see the ParallelProcessor).
        int inputShift = 0;

    private:
        // The kernel on output rows first .. first + count - 1; `rows` holds the matching input rows.
        ErrorValue work(int first, int count, const BayerKernels::ConstPlaneView& rows);
        std::vector<Image16> mScaled;
    };

    // Brings a mosaic to 16 bits into plane targetPlane of another image (all three planes when it is
    // negative), saturating at 65535, by stripes of rows.
    class ScaleProcessor : public StripedParallelProcessor {
    public:
        ErrorValue processStripe(int first, int count) override;
        const Image16* source = nullptr;
        Image16* target = nullptr;
        int targetPlane = 0;
        int shift = 0;
    };

    // Overlapping stripes of the adaptive mix methods (8, 9, 10) and VerySimple (14), one kernel
    // object per worker kept across frames, and the HighSpeedA stripes (13) (DebayerAmc.h).
    using AmcParallelProcessor = DebayerStripes::AmcParallelProcessor;
    using HighSpeedAParallelProcessor = DebayerStripes::HighSpeedAParallelProcessor;

    // Read access for tests and benchmarks.
    int getThreshold() const { return mThreshold; }
    int getImageBitDepth() const { return mImageBitDepth; }
    bool getSaturationCorrection() const { return mSaturationCorrection; }
    int getHighSpeedTabs() const { return mHighSpeedTabs; }
    int getStripeOverlap() const { return mStripeOverlap; }
    int getNumCpuThreads() const { return mNumCpuThreads; }
    const std::string& getThreadingModel() const { return mThreadingModel; }
    const std::string& getThreadingGroupId() const { return mThreadingGroupId; }
    bool isThreadingChanged() const { return mThreadingChanged; }
    int getAmcInputDomain() const { return mAmcInputDomain; }
    int getAmcInternalDomain() const { return mAmcInternalDomain; }
    int getAmcOutputDomain() const { return mAmcOutputDomain; }
    const std::string& getPattern() const { return mPattern; }
    const DeBayerLUT& getLut() const { return mLut; }
    const DeBayerLUTMatrix& getPreLutMatrix() const { return mPreLutMatrix; }
    const DeBayerLUTMatrix& getPostLutMatrix() const { return mPostLutMatrix; }
    const ParallelProcessor& getStripeProcessor() const { return mStripeProcessor; }
    const BilinearParallelProcessor& getBilinearProcessor() const { return mBilinearProcessor; }
    const AmcParallelProcessor& getAmcProcessor() const { return *mAmcProcessor; }
    const HighSpeedAParallelProcessor& getHighSpeedAProcessor() const { return *mHighSpeedAProcessor; }

    // The rows of context a stripe of methods 0 to 3 carries above and below.
    static const int kStripeOverlap = 4;

private:
    // DebayerStripeNode.
    const Vexa::Memory::MemAllocator& stripeAllocator() const override { return getAllocator(); }
    void logStripeError(const std::string& message) const override;
    int highSpeedTaps() const override { return mHighSpeedTabs; }
    double highSpeedSharpnessG() const override { return mHighSpeedSharpnessG; }
    double highSpeedSharpnessRB() const override { return mHighSpeedSharpnessRB; }

    // The node's own messages; forward is set for a name that is none of them.
    void handleMessage(const NodeMessage& msg, NodeMsgResponse& reply, bool& forward);
    // The messages that only store their value (from a table of name to member); false for others.
    bool updatePlainParameter(const NodeMessage& msg, NodeMsgResponse& reply);
    void setUpThreading();
    void runFullSize(const Image16& mosaic);
    // NearestRelFast: the green step as a wavefront over the whole image, then red/blue in stripes of
    // the output.
    void runNearestRelFast(const Image16& source);
    // The stripe processor of methods 0 to 3 over source into the output.
    void runStripes(const Image16& source, int method);
    void runHalfSize(const Image16& mosaic);
    // VerySimple on the adaptive stripes, with the stored overlap.
    void runVerySimple(const Image16& mosaic);
    // Methods 6 to 13: the adaptive kernels and HighSpeedA.
    void runAdaptive(const Image16& mosaic);
    // The mosaic itself at 16 bits, else its copy brought to 16 bits (the working mosaic).
    const Image16& scaledTo16Bits(const Image16& mosaic);
    int numThreads() const { return mNumCpuThreads < 1 ? 1 : mNumCpuThreads; }
    Orvik::ImgAlignment outputAlignment() const { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }

    int mThreshold;
    bool mSaturationCorrection;
    int mDeSaturationGain;
    int mDeSaturationOffset;
    bool mBorderHandling;
    bool mXTalkCorrect;
    int mImageBitDepth;
    double mColorBalance[3];
    double mWeightRedGreen;
    bool mAlternatingWeightRedGreen;
    int mImageDataOffset;
    int mHighSpeedTabs;
    double mHighSpeedSharpnessG;
    double mHighSpeedSharpnessRB;
    bool mHighSpeedIgnoreDeadPix;
    DeBayerLUT mLut;
    DeBayerLUTMatrix mPreLutMatrix;
    DeBayerLUTMatrix mPostLutMatrix;
    bool mThreadingChanged;
    int mNumCpuThreads;
    ParallelProcessor mStripeProcessor;
    BilinearParallelProcessor mBilinearProcessor;
    ScaleProcessor mScaleProcessor;
    GreenWavefrontProcessor mGreenWaveProcessor;
    RedBlueProcessor mRedBlueProcessor;
    std::string mThreadingModel;
    std::string mThreadingGroupId;
    std::unique_ptr<DeBayer<16>> mKernel;
    int mAmcInputDomain;
    int mAmcInternalDomain;
    int mAmcOutputDomain;
    int mStripeOverlap;
    std::string mPattern;
    std::unique_ptr<AmcParallelProcessor> mAmcProcessor;
    std::unique_ptr<HighSpeedAParallelProcessor> mHighSpeedAProcessor;
    // The working mosaic brought to 16 bits, the output and, with border handling, the enlarged
    // mosaic.
    Image16 mWork;
    // Two outputs used in turn: a frame writes the one the out port does not hold, so a frame that
    // fails leaves the published output as it was.
    Image16 mOutputBuffers[2];
    Image16* mOutput;
    Image16 mExpanded;
};
