#pragma once
// Parameter model and CPU engine of the node type "DownScale", shared by its CPU and GPU nodes: the
// messages become a few enumerated settings, which choose one ratio of a fixed table, run the
// matching fixed-ratio downsampler (or the 3:2 nine-tap downscaler), squeeze anamorphic pictures
// and frame the result; for the GPU node and the filter-set methods it fills a polyphase filter set.

#include <memory>
#include <string>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "nodegraph/Node.h"
#include "plugins/scaling/DownSampleXtoY.h"
#include "plugins/scaling/MultiphaseFilterSet.h"
#include "plugins/scaling/downscale/DownScale3to2.h"

namespace DownScaleMessages {
extern const char* const kSetMethod;                  // int
extern const char* const kSetSharpness;               // int
extern const char* const kSetSharpnessLimit;          // int
extern const char* const kSetFilterOptMaxIterations;  // int
extern const char* const kSetWorkflow;                // "full", "2K", "HD"
extern const char* const kSetAspect;                  // "1_31", "1_33", "1_78", "1_85", "2_39"
extern const char* const kSetCropmode;                // "none", "crop", "box"
extern const char* const kSetAnamorph;                // "none", "compress"
extern const char* const kSetDownScale;               // "1_00" .. "3_75", "off"
extern const char* const kSetDirection;               // "Both", "Horizontal", "Vertical"
extern const char* const kSetFilterSize;              // "7", "9"
extern const char* const kSetNumCpuThreads;           // int
extern const char* const kSetThreadingModel;          // a threading model name
extern const char* const kSetThreadingStrategy;       // "planes", "stripes"
extern const char* const kSetThreadingGroupId;        // string
}  // namespace DownScaleMessages

class DownScaleNodeBase {
public:
    enum Workflow { WorkflowFull = 0, Workflow2K = 1, WorkflowHD = 2 };
    enum Aspect { Aspect131 = 0, Aspect133 = 1, Aspect178 = 2, Aspect185 = 3, Aspect239 = 4 };
    enum CropMode { CropNone = 0, CropCrop = 1, CropBox = 2 };
    // Ratio table indices; 4 is 3:2.
    static constexpr int kNumRatios = 13;
    static constexpr int kIndex3to2 = 4;

    // The allocator is cloned; the clone outlives every image made with it.
    DownScaleNodeBase(ElementIdHashedString id, const Vexa::Memory::MemAllocator& allocator);
    virtual ~DownScaleNodeBase();
    DownScaleNodeBase(const DownScaleNodeBase&) = delete;
    DownScaleNodeBase& operator=(const DownScaleNodeBase&) = delete;

    // One message: code 0 (dirty when a stored value changed), 1 for a name it does not know, 2 for
    // a bad value (the setting keeps its value). Never throws.
    NodeMsgResponse processMsg(const NodeMessage& msg);

    // The downsampler of table index 0 .. 12; another index: "unknown downscaler selected".
    ErrorValue selectDownSampler(int index, DownSampleXtoYBase<unsigned short>*& out);
    // The CPU run of the methods below 10: downsample, squeeze, frame.
    ErrorValue downscale(Orvik::img<unsigned short>& out, const Orvik::img<unsigned short>& in);
    // The 1:1 downsampler when its run in both directions is all that downscale does for these
    // settings (no squeeze, no framing, methods below 10, not off), with the threading settings
    // handed to it; null otherwise. Only at 1:1 do rows in a chain pay for the filtered rows each
    // thread then carries from band to band: there the vertical pass looks a curve's table up beside
    // its sums; at the other ratios the rows are no faster and the carried rows only cost memory.
    DownSampleXtoYBase<unsigned short>* wholeRunSampler(ErrorValue& err);
    // Fills set for the chosen ratio (GPU node, CPU methods 10 and above).
    ErrorValue setupFilterSet(MultiphaseFilterSet* set);

    // The ratio index after the workflow rules.
    int effectiveIndex() const;
    bool isPassThrough() const { return mDownScaleOff && mDownScaleIndex == 0; }

    int getMethod() const { return mMethod; }
    int getSharpness() const { return mSharpness; }
    int getSharpnessLimit() const { return mSharpnessLimit; }
    int getFilterOptMaxIterations() const { return mFilterOptMaxIterations; }
    int getWorkflow() const { return mWorkflow; }
    int getAspect() const { return mAspect; }
    int getCropMode() const { return mCropMode; }
    int getDownScaleIndex() const { return mDownScaleIndex; }
    int getAnamorph() const { return mAnamorph; }
    int getDirection() const { return mDirection; }
    int getFilterSize() const { return mFilterSize; }
    bool isDownScaleOff() const { return mDownScaleOff; }
    int getNumCpuThreads() const { return mNumCpuThreads; }
    const std::string& getThreadingModel() const { return mThreadingModel; }
    const std::string& getThreadingGroupId() const { return mThreadingGroupId; }
    int getThreadingStrategy() const { return mThreadingStrategy; }
    const Vexa::Memory::MemAllocator& allocator() const { return *mAllocator; }

protected:
    void handleMessage(NodeMsgResponse& reply, const NodeMessage& msg);
    // The threading settings and the iteration limit, handed to a downsampler before its run.
    ErrorValue configureSampler(DownSampleXtoYBase<unsigned short>& sampler);
    ErrorValue frame(Orvik::img<unsigned short>& out, int cropMode);

    int mMethod;
    int mSharpness;
    int mSharpnessLimit;
    int mFilterOptMaxIterations;
    int mWorkflow;
    int mAspect;
    int mCropMode;
    int mDownScaleIndex;
    int mAnamorph;
    int mDirection;
    int mFilterSize;
    bool mDownScaleOff;
    std::unique_ptr<Vexa::Memory::MemAllocator> mAllocator;
    DownScale3to2<unsigned short> mDownScale3to2;
    DownSampleXtoY<unsigned short, 1, 1> mDownSample1to1;
    DownSampleXtoY<unsigned short, 3, 2> mDownSample3to2;
    DownSampleXtoY<unsigned short, 7, 5> mDownSample7to5;
    DownSampleXtoY<unsigned short, 45, 32> mDownSample45to32;
    DownSampleXtoY<unsigned short, 5, 4> mDownSample5to4;
    DownSampleXtoY<unsigned short, 2, 1> mDownSample2to1;
    DownSampleXtoY<unsigned short, 3, 1> mDownSample3to1;
    DownSampleXtoY<unsigned short, 15, 4> mDownSample15to4;
    DownSampleXtoY<unsigned short, 8, 5> mDownSample8to5;
    DownSampleXtoY<unsigned short, 5, 3> mDownSample5to3;
    DownSampleXtoY<unsigned short, 7, 4> mDownSample7to4;
    DownSampleXtoY<unsigned short, 16, 9> mDownSample16to9;
    DownSampleXtoY<unsigned short, 9, 5> mDownSample9to5;
    ElementIdHashedString mNodeId;
    int mNumCpuThreads;
    std::string mThreadingModel;
    std::string mThreadingGroupId;
    int mThreadingStrategy;
};
