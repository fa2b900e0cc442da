/*
 * Scales samples about a black level on the CPU. receiveMsg stores the two parameters and marks
 * the node dirty, checkInput vets the plane sizes, and processImage passes the stored values to
 * the kernel in a single call.
 */
#include "plugins/colour/brightness/BrightnessCpuNode.h"

#include "plugins/colour/brightness/BrightnessKernel.h"
#include "plugins/colour/brightness/BrightnessMessages.h"
#include "plugins/colour/frame/ColourMessages.h"

BrightnessCpuNode::BrightnessCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), mBrightness(1.0), mImageDataOffset(0) {}

BrightnessCpuNode::~BrightnessCpuNode() {}

NodeMsgResponse BrightnessCpuNode::receiveMsg(const NodeMessage& msg) {
    // Set when the name is not one of ours; the base is then called outside the guard and its
    // answer replaces the local reply.
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(*this, msg, [&](NodeMsgResponse& r) {
        if (msg.first == BrightnessMessages::kSetBrightness) {
            if (colourframe::takeValue(msg, mBrightness)) {
                logDebug("BrightnessCpuNode set new brightness %f", mBrightness);
                setDirty();
                r.setDataChanged(true);
            }
        } else if (msg.first == BrightnessMessages::kSetImageDataOffsetValue) {
            if (colourframe::takeValue(msg, mImageDataOffset)) {
                setDirty();
                r.setDataChanged(true);
            }
        } else {
            forward = true;
        }
    });
    return forward ? ColourCpuNode::receiveMsg(msg) : reply;
}

void BrightnessCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    // All planes are checked because applyBrightness walks each one with the height and width of
    // plane 0.
    colourframe::checkPlaneSizes(in, in.numPlanes());
}

void BrightnessCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool) {
    logDebug("BrightnessCpuNode processing %dx%dx%d brightness %f", in.numPlanes(), in.height(), in.width(),
             mBrightness);
    // With brightness 1.5 and offset 1000, a sample of 3000 gives 2000 * 1.5 + 1000 + 0.5, stored
    // as 4000. All planes are written, so none is left to copy when the output is a separate
    // image.
    colour::applyBrightness(in, out, in.numPlanes(), mBrightness, mImageDataOffset);
}
