/*
 * Adds the red, green and blue offsets to an image's first planes on the CPU. Messages change the
 * offsets in the shared parameter base, and processing reads them from there. checkInput must pass
 * before processImage runs, since the kernel reads the colour planes over plane 0's size.
 */
#include "plugins/colour/coloroffset/ColorOffsetCpuNode.h"

#include <algorithm>

#include "plugins/colour/coloroffset/ColorOffsetKernel.h"

ColorOffsetCpuNode::ColorOffsetCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                       const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), ColorOffsetNodeBase(id) {}

ColorOffsetCpuNode::~ColorOffsetCpuNode() {}

NodeMsgResponse ColorOffsetCpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<ColorOffsetNodeBase&>(*this), nullptr);
}

void ColorOffsetCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colourframe::checkPlaneSizes(in, 3);
}

void ColorOffsetCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                      bool inPlace) {
    const int planes = in.numPlanes();
    if (mRed == 0 && mGreen == 0 && mBlue == 0) {
        // In place, the output is mapped onto the input and needs no copy.
        if (!inPlace)
            colourframe::copyPlanes(in, out, 0, planes);
        return;
    }
    logDebug("ColorOffsetCpuNode processing %dx%dx%d, offsets: r %d, g %d, b %d", planes, in.height(), in.width(),
             mRed, mGreen, mBlue);
    const int offsets[3] = {mRed, mGreen, mBlue};
    colour::applyColourOffsets(in, out, offsets);
    // Of 5 planes the kernel wrote 0 to 2, so 3 and 4 are copied; of 2 planes the range 2 to 2 is
    // empty.
    if (!inPlace)
        colourframe::copyPlanes(in, out, std::min(planes, 3), planes);
}
