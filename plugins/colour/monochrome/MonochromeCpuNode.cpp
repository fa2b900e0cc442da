/*
 * Replaces the first three planes with one weighted grey, using weights the parameter object
 * derives from its current values. One-plane images bypass the weights in both the check and the
 * processing.
 */
#include "plugins/colour/monochrome/MonochromeCpuNode.h"

#include "plugins/colour/monochrome/MonochromeKernel.h"

MonochromeCpuNode::MonochromeCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator) {}

MonochromeCpuNode::~MonochromeCpuNode() {}

NodeMsgResponse MonochromeCpuNode::receiveMsg(const NodeMessage& msg) {
    return mParameters.receive(*this, "MonochromeCpuNode", msg, [&] { return ColourCpuNode::receiveMsg(msg); });
}

void MonochromeCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    const int planes = in.numPlanes();
    // Returns before the weights are looked at, so a grey image is accepted even if they sum to
    // zero.
    if (planes == 1)
        return;
    if (planes < 3)
        throw ErrorValue("can't make a %d channel image monochrome", planes);
    colourframe::checkPlaneSizes(in, 3);
    // The result is dropped; the call is made for its exception, which refuses weights that cannot
    // be normalised.
    mParameters.effectiveWeights();
}

void MonochromeCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                     bool inPlace) {
    const int planes = in.numPlanes();
    if (planes == 1) {
        if (!inPlace)
            colourframe::copyPlanes(in, out, 0, 1);
        return;
    }
    colour::applyMonochrome(in, out, mParameters.effectiveWeights());
    // The kernel has filled planes 0 to 2, so copying starts at 3.
    if (!inPlace)
        colourframe::copyPlanes(in, out, 3, planes);
}
