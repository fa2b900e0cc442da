/*
 * Connects the threshold model to the CPU kernel. Messages update the model, checkInput refuses
 * images or thresholds the kernel cannot work with, and processImage passes a snapshot of the
 * model to the kernel. The kernel writes three planes only, so the node itself carries over the
 * rest.
 */
#include "plugins/colour/highlightdesaturation/HighlightDesaturationCpuNode.h"

#include "plugins/colour/highlightdesaturation/HighlightDesaturationKernel.h"

namespace colour {

// Copies the values, so the kernel works on plain numbers and has no tie to the node. The
// initialisers must keep the field order of DesaturationSettings.
DesaturationSettings desaturationSettings(const HighlightDesaturationNodeBase& model) {
    return DesaturationSettings{model.getDarkThreshold(), model.getLowThreshold(), model.getMidThreshold(),
                                model.getHighThreshold(), model.getRedWeight(),    model.getGreenWeight(),
                                model.getBlueWeight()};
}

} // namespace colour

HighlightDesaturationCpuNode::HighlightDesaturationCpuNode(ElementIdHashedString id,
                                                           const Orvik::ImgAlignment& alignment,
                                                           const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), HighlightDesaturationNodeBase(id) {}

HighlightDesaturationCpuNode::~HighlightDesaturationCpuNode() {}

NodeMsgResponse HighlightDesaturationCpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<HighlightDesaturationNodeBase&>(*this), nullptr);
}

void HighlightDesaturationCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    if (in.numPlanes() < 3)
        throw ErrorValue("number of colors to small (%d), must be 3 at least", in.numPlanes());
    // The thresholds are checked once per image here, since the kernel relies on their order and
    // does not test it.
    checkThresholds();
    colourframe::checkPlaneSizes(in, 3);
}

void HighlightDesaturationCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                                bool inPlace) {
    logDebug("HighlightDesaturationCpuNode processing %dx%dx%d, w=(%f,%f,%f) dark,low,mid,high=(%f,%f,%f,%f)",
             in.numPlanes(), in.height(), in.width(), mRedWeight, mGreenWeight, mBlueWeight, mDark, mLow, mMid, mHigh);
    colour::applyHighlightDesaturation(in, out, colour::desaturationSettings(*this));
    // In place the further planes already hold their samples. With exactly three planes the range
    // from 3 to 3 is empty.
    if (!inPlace)
        colourframe::copyPlanes(in, out, 3, in.numPlanes());
}
