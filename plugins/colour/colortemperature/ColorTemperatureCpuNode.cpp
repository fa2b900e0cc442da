/*
 * Multiplies the first three planes by the factors of the stored temperature, on the CPU. Messages
 * go to mParameters, which recomputes the factors when the temperature changes, so processing only
 * reads them. Planes past the third are copied when the output is a separate image.
 */
#include "plugins/colour/colortemperature/ColorTemperatureCpuNode.h"

#include <algorithm>

#include "plugins/colour/colorbalance/ColorBalanceKernel.h"

ColorTemperatureCpuNode::ColorTemperatureCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                                 const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator) {}

ColorTemperatureCpuNode::~ColorTemperatureCpuNode() {}

NodeMsgResponse ColorTemperatureCpuNode::receiveMsg(const NodeMessage& msg) {
    return mParameters.receive(*this, true, msg, [&] { return ColourCpuNode::receiveMsg(msg); });
}

void ColorTemperatureCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    // The kernel gets plane 0's height and width for each colour plane, so planes 1 and 2 must be
    // at least that large.
    colourframe::checkPlaneSizes(in, 3);
}

void ColorTemperatureCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                           bool inPlace) {
    const int planes = in.numPlanes();
    const int colourPlanes = std::min(planes, 3);
    const double* factors = mParameters.getFactors();
    for (int c = 0; c < colourPlanes; ++c) {
        logDebug("ColorTemperatureCpuNode processing color channel %d: %dx%dx%d factor %f", c, planes, in.height(),
                 in.width(), factors[c]);
        colour::scaleRowsAboutOffset(in[c], out[c], 0, in.height(), in.width(), factors[c],
                                     mParameters.getImageDataOffset());
    }
    if (!inPlace)
        colourframe::copyPlanes(in, out, colourPlanes, planes);
}
