#include "plugins/colour/colormatrix/ColorMatrixCpuNode.h"

void ColorMatrixCpuNode::ParallelProcessor::processRows(int firstRow, int endRow) {
    colour::applyColourMatrix(*input, *output, firstRow, endRow, matrix, dataOffset);
}

ColorMatrixCpuNode::ColorMatrixCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                       const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), ColorMatrixNodeBase(id) {}

ColorMatrixCpuNode::~ColorMatrixCpuNode() {}

NodeMsgResponse ColorMatrixCpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<ColorMatrixNodeBase&>(*this), &mThreads);
}

void ColorMatrixCpuNode::beginFrame() {
    mThreads.apply(mProcessor);
}

void ColorMatrixCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colour::checkColourPlanes(in);
}

void ColorMatrixCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                      bool inPlace) {
    const int planes = in.numPlanes();
    if (isIdentity()) {
        if (!inPlace)
            colourframe::copyPlanes(in, out, 0, planes);
        return;
    }
    logDebug("ColorMatrixCpuNode processing %dx%dx%d  data offset %d", planes, in.height(), in.width(), mDataOffset);
    mProcessor.setHeight(in.height());
    mProcessor.input = &in;
    mProcessor.output = &out;
    mProcessor.dataOffset = mDataOffset;
    mProcessor.matrix = colour::toMatrix3(mMatrix);
    const ErrorValue err = mProcessor.run();
    if (err.isError())
        throw err;
    if (!inPlace)
        colourframe::copyPlanes(in, out, 3, planes);
}
