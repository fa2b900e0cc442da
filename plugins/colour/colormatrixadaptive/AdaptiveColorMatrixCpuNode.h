#pragma once

#include "plugins/colour/colormatrix/ColorMatrixKernel.h"
#include "plugins/colour/colormatrix/MatrixStripeProcessor.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixNodeBase.h"
#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/frame/ColourThreadSettings.h"

// "ColorMatrixAdaptive" on the CPU: the colour matrix blended with the input colour by saturation
// (full matrix up to the low threshold, the input colour from the high one on), negative results
// scaled by the negative value gain; striped over threads. Needs 3 planes of at least plane 0's
// size; further planes are carried over. No identity short cut.
class AdaptiveColorMatrixCpuNode : public ColourRowNode, private AdaptiveColorMatrixNodeBase {
public:
    AdaptiveColorMatrixCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                               const Vexa::Memory::MemAllocator* allocator);
    ~AdaptiveColorMatrixCpuNode() override;

    // The parameter model's messages, then the thread messages, then the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using AdaptiveColorMatrixNodeBase::coefficient;
    using AdaptiveColorMatrixNodeBase::getImageDataOffset;
    using AdaptiveColorMatrixNodeBase::getNegativeValueGain;
    using AdaptiveColorMatrixNodeBase::getSaturationHighThreshold;
    using AdaptiveColorMatrixNodeBase::getSaturationLowThreshold;
    const ColourThreadSettings& getThreadSettings() const { return mThreads; }

    // Row stage: a curve's table over the three planes of the output, in place after this node,
    // is taken where the rows look it up themselves (see MatrixStripeProcessor::takeTable).
    bool takeCellMap(const CellSampleMap& map) override;

    class ParallelProcessor : public MatrixStripeProcessor {
    public:
        ParallelProcessor();

        double lowThreshold;
        double highThreshold;
        double negativeValueGain;

    protected:
        void processRows(int firstRow, int endRow) override;
    };

protected:
    void beginFrame() override;
    void checkInput(const Orvik::img<unsigned short>& in) override;
    StripedParallelProcessor& rowProcessor() override { return mProcessor; }
    void beginImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
    // Out of place: planes 3 and up copied from the input.
    void endImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
    bool endImageWrites(const Orvik::img<unsigned short>& in, bool inPlace) const override;

private:
    ColourThreadSettings mThreads;
    ParallelProcessor mProcessor;
};

// "ColorMatrixAdaptiveGainOffs" on the CPU: the blend with thresholds derived from gain and offs,
// by the fixed-point algorithm 0 or the floating-point algorithm 1 (another value fails the frame
// with "invalid algorithm %d"). Single-threaded, no thread messages.
class AdaptiveColorMatrixGainOffsCpuNode : public ColourCpuNode, private AdaptiveColorMatrixGainOffsNodeBase {
public:
    AdaptiveColorMatrixGainOffsCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                       const Vexa::Memory::MemAllocator* allocator);
    ~AdaptiveColorMatrixGainOffsCpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using AdaptiveColorMatrixGainOffsNodeBase::getAlgorithm;
    using AdaptiveColorMatrixGainOffsNodeBase::getGain;
    using AdaptiveColorMatrixGainOffsNodeBase::getHighThreshold;
    using AdaptiveColorMatrixGainOffsNodeBase::getLowThreshold;
    using AdaptiveColorMatrixGainOffsNodeBase::getOffs;

protected:
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
};
