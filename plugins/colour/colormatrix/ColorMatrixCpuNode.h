#pragma once

#include "plugins/colour/colormatrix/ColorMatrixNodeBase.h"
#include "plugins/colour/colormatrix/MatrixStripeProcessor.h"
#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/frame/ColourThreadSettings.h"

// "ColorMatrix" on the CPU: planes 0 to 2 multiplied by the 3 x 3 matrix about the data offset,
// striped over threads; further planes are carried over. Needs 3 planes of at least plane 0's size.
// The exact identity computes nothing (in place the image stays untouched).
//
// Messages: the parameter model's, then the thread messages, then the base ("disable").
class ColorMatrixCpuNode : public ColourRowNode, private ColorMatrixNodeBase {
public:
    ColorMatrixCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                       const Vexa::Memory::MemAllocator* allocator);
    ~ColorMatrixCpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using ColorMatrixNodeBase::coefficient;
    using ColorMatrixNodeBase::getImageDataOffset;
    const ColourThreadSettings& getThreadSettings() const { return mThreads; }

    // Row stage: a curve's table over the three planes of the output, in place after this node,
    // is taken where the rows look it up themselves (see MatrixStripeProcessor::takeTable); not in
    // a frame of the identity, whose rows compute nothing.
    bool takeCellMap(const CellSampleMap& map) override;

    class ParallelProcessor : public MatrixStripeProcessor {
    protected:
        void processRows(int firstRow, int endRow) override;
    };

protected:
    void beginFrame() override;
    void checkInput(const Orvik::img<unsigned short>& in) override;
    StripedParallelProcessor& rowProcessor() override { return mProcessor; }
    void beginImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
    bool skipsRows() const override { return mIdentityFrame; }
    // Out of place: planes 3 and up (all planes for the identity) copied from the input.
    void endImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
    bool endImageWrites(const Orvik::img<unsigned short>& in, bool inPlace) const override;
    // Three planes: the rows write their results, through a taken table too, into destination.
    bool writeOutInto(Orvik::img<unsigned short>& destination) override;

private:
    ColourThreadSettings mThreads;
    ParallelProcessor mProcessor;
    // The identity check of the frame being processed.
    bool mIdentityFrame = false;
};
