#include "plugins/colour/colortemperature/ColorTemperatureCpuNode.h"

#include <algorithm>

#include "plugins/colour/colorbalance/ColorBalanceKernel.h"
#include "plugins/colour/frame/ColourMessages.h"

ColorTemperatureCpuNode::ColorTemperatureCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                                 const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator) {}

ColorTemperatureCpuNode::~ColorTemperatureCpuNode() {}

NodeMsgResponse ColorTemperatureCpuNode::receiveMsg(const NodeMessage& msg) {
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(*this, msg, [&](NodeMsgResponse& r) {
        const ColorTemperatureParameters::Change change = mParameters.take(msg);
        if (change == ColorTemperatureParameters::kNotMine) {
            forward = true;
            return;
        }
        if (change == ColorTemperatureParameters::kUnchanged)
            return;
        if (change == ColorTemperatureParameters::kTemperatureChanged) {
            const double* f = mParameters.getFactors();
            logDebug("ColorTemperatureCpuNode set new color temperature %f", mParameters.getTemperature());
            logDebug("ColorTemperatureCpuNode set new color temperature %f to (%f,%f,%f)",
                     mParameters.getTemperature(), f[0], f[1], f[2]);
        }
        setDirty();
        r.setDataChanged(true);
    });
    return forward ? ColourCpuNode::receiveMsg(msg) : reply;
}

void ColorTemperatureCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colour::checkColourPlaneSizes(in, 3);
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
