#pragma once
// The general resampling node: the first three planes of "in" (optionally cut to an area of interest)
// are resampled plane by plane to the output size and published on "out".
//
// Output size from the whole input (W x H), never from the area of interest:
//   resample mode: the given width and height; a width of 0 becomes trunc(W / (H / height)), else a
//     height of 0 becomes trunc(H / (W / width)), and the derived value is kept;
//   scale mode: (W numerator) / denominator by (H numerator) / denominator, the height halved when
//     anamorphic.
// With the for-83-downsampling padding both sides are raised to multiples of 8 and get a border of 12
// samples on every side; the result lands at row 12, column 12. Border, padding and planes beyond the
// third are written as zeros.

#include <string>

#include "foundation/parallel/PlanesParallelProcessor.h"
#include "imagelib/AOI.h"
#include "imagelib/Img.h"
#include "nodegraph/NodeImgProcMonadic.h"

class NodeImgProcResize : public NodeImgProcMonadic {
public:
    // Resamples plane i of the input view into plane i of the output view.
    class ParallelProcessor : public PlanesParallelProcessor {
    public:
        ParallelProcessor() = default;
        void setJob(const Orvik::img<unsigned short>* input, Orvik::img<unsigned short>* output, double scaleX,
                    double scaleY, int method);
        // Never throws.
        ErrorValue processPlane(int plane) override;

    private:
        const Orvik::img<unsigned short>* mInput = nullptr;
        Orvik::img<unsigned short>* mOutput = nullptr;
        double mScaleX = 1.0;
        double mScaleY = 1.0;
        int mMethod = 0;
    };

    // resampleMode: true for "resample", false for "ResampleByScale".
    NodeImgProcResize(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                      const Vexa::Memory::MemAllocator* allocator, bool resampleMode);
    ~NodeImgProcResize() override;

    // Errors are logged ("process failed: %s") and thrown with "Processing failed in node %s" in front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Read only: the output always goes into an image of its own.
    DataAccessPolicy getDataAccessPolicy() override;

    bool isResampleMode() const { return mResampleMode; }
    int getOutputWidth() const { return mOutputWidth; }
    int getOutputHeight() const { return mOutputHeight; }
    int getScaleNumerator() const { return mScaleNumerator; }
    int getScaleDenominator() const { return mScaleDenominator; }
    bool isAnamorph() const { return mAnamorph; }
    bool isFor83DownSampling() const { return mFor83DownSampling; }
    int getMethod() const { return mMethod; }
    const Orvik::AOI& getInputAOI() const { return mInputAOI; }
    int getNumCpuThreads() const { return mNumCpuThreads; }
    const std::string& getThreadingModel() const { return mThreadingModel; }
    const std::string& getThreadingGroupId() const { return mThreadingGroupId; }
    const ParallelProcessor& processor() const { return mProcessor; }

private:
    void handleMessage(NodeMsgResponse& reply, const NodeMessage& msg, bool& known);
    void markChanged(NodeMsgResponse& reply);
    void storeMethod(NodeMsgResponse& reply, int method);
    void applyThreadingSettings();
    void computeOutputSize(int W, int H);
    void resize();

    Orvik::AOI mInputAOI;
    bool mResampleMode;
    int mOutputWidth;
    int mOutputHeight;
    int mScaleNumerator;
    int mScaleDenominator;
    bool mAnamorph;
    bool mFor83DownSampling;
    int mMethod;
    bool mThreadingChanged;
    int mNumCpuThreads;
    std::string mThreadingModel;
    std::string mThreadingGroupId;
    ParallelProcessor mProcessor;
};
