/*
 * Applies the saturation-weighted colour matrix to 16-bit images on the CPU. In the striped node,
 * messages change the model and the thread settings, beginImage copies the parameters into
 * mProcessor, its stripes run the kernel, and endImage carries over the further planes.
 * takeCellMap may add a table for the frame, but only after beginImage, which resets it. The
 * gain-and-offset node does the same kind of work in a single processImage call without stripes.
 */
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixCpuNode.h"

AdaptiveColorMatrixCpuNode::ParallelProcessor::ParallelProcessor()
    : lowThreshold(0.0), highThreshold(0.0), negativeValueGain(0.0) {}

void AdaptiveColorMatrixCpuNode::ParallelProcessor::processRows(int firstRow, int endRow) {
    // All stripes share the same parameters and differ only in their rows; table is null unless
    // takeCellMap accepted a map for this frame.
    colour::applyAdaptiveMatrix(*input, *output, firstRow, endRow, matrix, dataOffset, lowThreshold, highThreshold,
                                negativeValueGain, true, table);
}

AdaptiveColorMatrixCpuNode::AdaptiveColorMatrixCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                                       const Vexa::Memory::MemAllocator* allocator)
    : ColourRowNode(id, alignment, allocator), AdaptiveColorMatrixNodeBase(id) {}

AdaptiveColorMatrixCpuNode::~AdaptiveColorMatrixCpuNode() {}

NodeMsgResponse AdaptiveColorMatrixCpuNode::receiveMsg(const NodeMessage& msg) {
    // The cast has to be made inside the class, because the model is a private base.
    return receiveThroughModel(msg, static_cast<AdaptiveColorMatrixNodeBase&>(*this), &mThreads);
}

void AdaptiveColorMatrixCpuNode::beginFrame() {
    // Thread messages reach only mThreads; mProcessor takes the settings over here, at the start
    // of a frame.
    mThreads.apply(mProcessor);
}

void AdaptiveColorMatrixCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colour::checkColourPlanes(in);
}

void AdaptiveColorMatrixCpuNode::beginImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                            bool) {
    logDebug("AdaptiveColorMatrixCpuNode processing %dx%dx%d", in.numPlanes(), in.height(), in.width());
    // Only the addresses are stored, so both images must stay alive until the last stripe has
    // finished.
    mProcessor.input = &in;
    mProcessor.output = &out;
    // mProcessor lives on between frames, so a table left over from an earlier one would also be
    // applied to this output.
    mProcessor.table = nullptr;
    mProcessor.lowThreshold = mLowThreshold;
    mProcessor.highThreshold = mHighThreshold;
    mProcessor.dataOffset = mDataOffset;
    mProcessor.negativeValueGain = mNegativeValueGain;
    mProcessor.matrix = colour::toMatrix3(mMatrix);
}

bool AdaptiveColorMatrixCpuNode::takeCellMap(const CellSampleMap& map) {
    return mProcessor.takeTable(map);
}

void AdaptiveColorMatrixCpuNode::endImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                          bool inPlace) {
    // In place, the planes from 3 on are already in the output and need no copy.
    if (!inPlace) {
        logDebug("Processing copyOnWrite");
        colourframe::copyPlanes(in, out, 3, in.numPlanes());
    }
}

bool AdaptiveColorMatrixCpuNode::endImageWrites(const Orvik::img<unsigned short>& in, bool inPlace) const {
    // Must agree with endImage: out of place, 4 planes give true because plane 3 is copied, while
    // 3 planes leave nothing to copy and give false.
    return !inPlace && in.numPlanes() > 3;
}

AdaptiveColorMatrixGainOffsCpuNode::AdaptiveColorMatrixGainOffsCpuNode(ElementIdHashedString id,
                                                                       const Orvik::ImgAlignment& alignment,
                                                                       const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), AdaptiveColorMatrixGainOffsNodeBase(id) {}

AdaptiveColorMatrixGainOffsCpuNode::~AdaptiveColorMatrixGainOffsCpuNode() {}

NodeMsgResponse AdaptiveColorMatrixGainOffsCpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<AdaptiveColorMatrixGainOffsNodeBase&>(*this), nullptr);
}

void AdaptiveColorMatrixGainOffsCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colour::checkColourPlanes(in);
}

void AdaptiveColorMatrixGainOffsCpuNode::processImage(const Orvik::img<unsigned short>& in,
                                                      Orvik::img<unsigned short>& out, bool inPlace) {
    logDebug("ColorMatrixCpuNode processing %dx%dx%d", in.numPlanes(), in.height(), in.width());
    // The thresholds passed here were derived by the model when gain or offs last changed, so
    // nothing is derived per frame.
    colour::applyAdaptiveGainOffsMatrix(in, out, colour::toMatrix3(mMatrix), mDataOffset, mAlgorithm, mGain, mOffs,
                                        mLowThreshold, mHighThreshold);
    if (!inPlace)
        colourframe::copyPlanes(in, out, 3, in.numPlanes());
}
