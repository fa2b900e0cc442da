/*
 * Applies the red, green and blue gains to an image in stripes of rows. processImage loads the
 * processor with the images, gains and offset, runs it, and detaches it again; processStripe
 * handles one range of rows using only that loaded state. Planes beyond the third are not balanced
 * but copied when the output is a separate image.
 */
#include "plugins/colour/colorbalance/ColorBalanceCpuNode.h"

#include <algorithm>

#include "plugins/colour/colorbalance/ColorBalanceKernel.h"

ColorBalanceCpuNode::ParallelProcessor::ParallelProcessor()
    : mInput(nullptr), mOutput(nullptr), mGains{1.0, 1.0, 1.0}, mOffset(0) {}

ColorBalanceCpuNode::ParallelProcessor::~ParallelProcessor() {}

void ColorBalanceCpuNode::ParallelProcessor::setRun(const Orvik::img<unsigned short>* input,
                                                    Orvik::img<unsigned short>* output, const double gains[3],
                                                    int offset) {
    // Only the pointers are kept, so both images must outlive the run; the gains are copied, as
    // the caller's array is a local.
    mInput = input;
    mOutput = output;
    std::copy(gains, gains + 3, mGains);
    mOffset = offset;
}

ErrorValue ColorBalanceCpuNode::ParallelProcessor::processStripe(int firstRow, int numRows) {
    // With no run loaded a stripe does nothing and reports success.
    if (mInput == nullptr || mOutput == nullptr)
        return ErrorValue();
    const int height = mInput->height();
    const int first = std::max(firstRow, 0);
    // Clips the stripe to the image: for height 10, a stripe of 4 rows from row 8 covers rows 8
    // and 9, and one starting at row 10 is empty.
    const int end = std::min(firstRow + numRows, height);
    if (first < end)
        colour::applyChannelGains(*mInput, *mOutput, mGains, mOffset, first, end);
    return ErrorValue();
}

ColorBalanceCpuNode::ColorBalanceCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                         const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), ColorBalanceNodeBase(id) {}

ColorBalanceCpuNode::~ColorBalanceCpuNode() {}

NodeMsgResponse ColorBalanceCpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<ColorBalanceNodeBase&>(*this), &mThreadSettings);
}

void ColorBalanceCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colourframe::checkPlaneSizes(in, 3);
}

void ColorBalanceCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                       bool inPlace) {
    mThreadSettings.apply(mProcessor);
    const double gains[3] = {mRed, mGreen, mBlue};
    mProcessor.setHeight(in.height());
    mProcessor.setRun(&in, &out, gains, mDataOffset);
    const ErrorValue result = mProcessor.run();
    // Detached before the result is checked, so a reported error does not leave pointers to this
    // frame's images behind.
    mProcessor.setRun(nullptr, nullptr, gains, mDataOffset);
    if (result.isError())
        throw result;
    // Four planes give the bounds 3 and 4, so plane 3 is carried over; with three or fewer the
    // bounds are equal. In place, the extra planes are already there.
    if (!inPlace)
        colourframe::copyPlanes(in, out, std::min(in.numPlanes(), 3), in.numPlanes());
}
