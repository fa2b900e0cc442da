/*
 * Scales the colour saturation of the first three planes by a single factor. receiveMsg stores the
 * factor and marks the node dirty when it changes, checkInput makes sure three planes of matching
 * size exist, and processImage runs the kernel or, at a factor of 1, passes the samples on.
 */
#include "plugins/colour/saturation/SaturationCpuNode.h"

#include "plugins/colour/frame/ColourMessages.h"
#include "plugins/colour/saturation/SaturationKernel.h"
#include "plugins/colour/saturation/SaturationMessages.h"

SaturationCpuNode::SaturationCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), mSaturation(1.0) {}

SaturationCpuNode::~SaturationCpuNode() {}

NodeMsgResponse SaturationCpuNode::receiveMsg(const NodeMessage& msg) {
    // Other names go straight to the base, so the guarded reply below deals with one message only.
    if (msg.first != SaturationMessages::kSetSaturation)
        return ColourCpuNode::receiveMsg(msg);
    return colourframe::guardedReply(*this, msg, [&](NodeMsgResponse& r) {
        // Setting the present value again neither logs nor marks the node dirty.
        if (colourframe::takeValue(msg, mSaturation)) {
            logDebug("SaturationCpuNode set new saturation %f", mSaturation);
            setDirty();
            r.setDataChanged(true);
        }
    });
}

void SaturationCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    if (in.numPlanes() < 3)
        throw ErrorValue("saturation needs at least 3 color channels (image has only %d)", in.numPlanes());
    colourframe::checkPlaneSizes(in, 3);
}

void SaturationCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                     bool inPlace) {
    const int planes = in.numPlanes();
    logDebug("SaturationCpuNode processing %dx%dx%d saturation %f", planes, in.height(), in.width(), mSaturation);
    // The starting factor is 1.0, so a new node passes images on unchanged. The comparison is
    // exact: 1.0001 already runs the kernel.
    if (mSaturation == 1.0) {
        // Here all planes are copied, from 0 on, because no kernel has written any of them.
        if (!inPlace)
            colourframe::copyPlanes(in, out, 0, planes);
        return;
    }
    colour::applySaturation(in, out, mSaturation);
    if (!inPlace)
        colourframe::copyPlanes(in, out, 3, planes);
}
