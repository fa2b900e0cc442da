/*
 * Runs the colour matrix over stripes of rows on several threads: beginImage fills mProcessor with
 * the images, the offset and the matrix, and processRows reads them for its own range of rows.
 * mIdentityFrame, set at the same point, decides for the rest of the image whether rows are
 * computed, whether a table is taken and which planes endImage copies.
 */
#include "plugins/colour/colormatrix/ColorMatrixCpuNode.h"

void ColorMatrixCpuNode::ParallelProcessor::processRows(int firstRow, int endRow) {
    colour::applyColourMatrix(*input, *output, firstRow, endRow, matrix, dataOffset, true, table);
}

ColorMatrixCpuNode::ColorMatrixCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                       const Vexa::Memory::MemAllocator* allocator)
    : ColourRowNode(id, alignment, allocator), ColorMatrixNodeBase(id) {}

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

void ColorMatrixCpuNode::beginImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool) {
    // A table serves one image only, so the previous one is dropped here; takeCellMap has to come
    // after this call.
    mProcessor.table = nullptr;
    mIdentityFrame = isIdentity();
    if (mIdentityFrame) return;
    logDebug("ColorMatrixCpuNode processing %dx%dx%d  data offset %d", in.numPlanes(), in.height(), in.width(),
             mDataOffset);
    mProcessor.input = &in;
    mProcessor.output = &out;
    mProcessor.dataOffset = mDataOffset;
    mProcessor.matrix = colour::toMatrix3(mMatrix);
}

bool ColorMatrixCpuNode::takeCellMap(const CellSampleMap& map) {
    return !mIdentityFrame && mProcessor.takeTable(map);
}

void ColorMatrixCpuNode::endImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) {
    // Out of place with 5 planes, planes 3 and 4 are copied, or 0 to 4 for the identity, whose
    // rows wrote nothing.
    if (!inPlace) colourframe::copyPlanes(in, out, mIdentityFrame ? 0 : 3, in.numPlanes());
}

bool ColorMatrixCpuNode::endImageWrites(const Orvik::img<unsigned short>& in, bool inPlace) const {
    return !inPlace && (mIdentityFrame || in.numPlanes() > 3);
}

bool ColorMatrixCpuNode::writeOutInto(Orvik::img<unsigned short>& destination) {
    // Only the row output is redirected below, so an identity frame, which computes no rows, has
    // to refuse.
    if (mIdentityFrame || destination.numPlanes() != 3) return false;
    mProcessor.output = &destination;
    return true;
}
