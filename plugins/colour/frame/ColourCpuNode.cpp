#include "plugins/colour/frame/ColourCpuNode.h"

#include "imagelib/Matrix.h"
#include "plugins/colour/frame/ColourThreadSettings.h"

ColourCpuNode::ColourCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                             const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

ColourCpuNode::~ColourCpuNode() {}

DataAccessPolicy ColourCpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessCopyOnWrite;
}

NodeMsgResponse ColourCpuNode::receiveAfterModel(const NodeMessage& msg, ColourThreadSettings* threads) {
    NodeMsgResponse reply;
    if (threads && threads->receive(reply, msg, getId().toString()))
        return reply;
    return NodeImgProcMonadic::receiveMsg(msg);
}

void ColourCpuNode::beginFrame() {}

void ColourCpuNode::checkInput(const Orvik::img<unsigned short>&) {}

int ColourCpuNode::outputPlanes(const Orvik::img<unsigned short>& in) const {
    return in.numPlanes();
}

void ColourCpuNode::process(NodePortOut*, FrameInfo*) {
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        beginFrame();
        const Orvik::img<unsigned short>& in = inPort().getImage();
        checkInput(in);
        Orvik::img<unsigned short> out;
        const bool inPlace = !inPort().getCopyMark() && getDataAccessPolicy() != DataAccessReadOnly;
        if (inPlace) {
            out.map(in);
        } else {
            // A fresh image every frame: the previous frame's output may still be held downstream.
            out.adjust(outputPlanes(in), in.height(), in.width(), getAlignment(), getAllocator());
        }
        processImage(in, out, inPlace);
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
}

namespace colourframe {

void checkPlaneSizes(const Orvik::img<unsigned short>& in, int planes) {
    for (int p = 1; p < planes && p < in.numPlanes(); ++p) {
        if (in[p].rows() < in.height() || in[p].cols() < in.width())
            throw ErrorValue("plane %d (%dx%d) is smaller than plane 0 (%dx%d)", p, in[p].rows(), in[p].cols(),
                             in.height(), in.width());
    }
}

void copyPlanes(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int first, int last) {
    for (int p = first; p < last; ++p)
        Orvik::matcopy(out[p], in[p]);
}

} // namespace colourframe
