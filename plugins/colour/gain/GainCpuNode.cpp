/*
 * Applies the gain to at most three planes and copies the rest when the output is a separate
 * image.
 */
#include "plugins/colour/gain/GainCpuNode.h"

#include <algorithm>
#include <cmath>

#include "plugins/colour/gain/GainKernel.h"

GainCpuNode::GainCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                         const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), GainNodeBase(id) {}

GainCpuNode::~GainCpuNode() {}

NodeMsgResponse GainCpuNode::receiveMsg(const NodeMessage& msg) {
    // The inheritance is protected, so the conversion to the model type has to happen inside this
    // class.
    return receiveThroughModel(msg, static_cast<GainNodeBase&>(*this), nullptr);
}

void GainCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colourframe::checkPlaneSizes(in, 3);
}

void GainCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) {
    const int planes = in.numPlanes();
    const int colourPlanes = std::min(planes, 3);
    // 2^0 is 1, which would return every sample unchanged; a new image must still be filled.
    if (mGain == 0.0) {
        if (!inPlace)
            colourframe::copyPlanes(in, out, 0, planes);
        return;
    }
    logDebug("GainCpuNode processing %dx%dx%d, gain %f", planes, in.height(), in.width(), mGain);
    // Gain is in stops: 1 gives factor 2, -1 gives 0.5.
    colour::applyGain(in, out, colourPlanes, std::pow(2.0, mGain), mImageDataOffset);
    if (!inPlace)
        colourframe::copyPlanes(in, out, colourPlanes, planes);
}
