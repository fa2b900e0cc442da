/*
 * Applies the gamma to at most three planes and carries the others over unchanged.
 */
#include "plugins/colour/gamma/GammaCpuNode.h"

#include <algorithm>

#include "plugins/colour/gamma/GammaKernel.h"

GammaCpuNode::GammaCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                           const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), GammaNodeBase(id) {}

GammaCpuNode::~GammaCpuNode() {}

NodeMsgResponse GammaCpuNode::receiveMsg(const NodeMessage& msg) {
    // The null pointer means this node has no thread settings, so thread messages get no special
    // handling here.
    return receiveThroughModel(msg, static_cast<GammaNodeBase&>(*this), nullptr);
}

void GammaCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colourframe::checkPlaneSizes(in, 3);
}

void GammaCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) {
    const int planes = in.numPlanes();
    // Only exactly 1.0 takes this shortcut; a separate output still needs every plane copied.
    if (mGamma == 1.0) {
        if (!inPlace)
            colourframe::copyPlanes(in, out, 0, planes);
        return;
    }
    logDebug("GammaCpuNode processing %dx%dx%d, gamma %f", planes, in.height(), in.width(), mGamma);
    const int colourPlanes = std::min(planes, 3);
    colour::applyGamma(in, out, colourPlanes, mGamma);
    // With four planes this copies plane 3; with three or fewer the range is empty. In place,
    // those planes are already in the output.
    if (!inPlace)
        colourframe::copyPlanes(in, out, colourPlanes, planes);
}
