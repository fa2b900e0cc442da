/*
 * Turns messages into canvas parameters and renders a frame from them. The parameter base sees a
 * message first, the image base gets what that one does not know, and a stored change marks the
 * node dirty. A frame reads those fields, fills a new canvas with the background and copies the
 * overlapping area over it. The canvas fields stay as set, so a size below 1 follows the input
 * from frame to frame.
 */
#include "plugins/scaling/paste/PasteCpuNode.h"

#include "plugins/scaling/paste/PastePlacement.h"

PasteCpuNode::PasteCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                           const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator), PasteNodeBase(id) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

PasteCpuNode::~PasteCpuNode() {}

DataAccessPolicy PasteCpuNode::getDataAccessPolicy() { return DataAccessReadOnly; }

NodeMsgResponse PasteCpuNode::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = receiveMsg(msg);
    return reply;
}

NodeMsgResponse PasteCpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    // The qualified name matters: an unqualified call would reach this class's override, which
    // calls receiveMsg again without end.
    PasteNodeBase::processMsg(reply, msg);
    if (reply.isDataChanged()) {
        setDirty();
        return reply;
    }
    if (reply.getResult() == Node::MsgUnknown) return NodeImgProcMonadic::receiveMsg(msg);
    return reply;
}

void PasteCpuNode::process(NodePortOut*, FrameInfo*) {
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        const Orvik::img<unsigned short>& in = inPort().getImage();
        const int width = canvasWidth >= 1 ? canvasWidth : in.width();
        const int height = canvasHeight >= 1 ? canvasHeight : in.height();
        Orvik::img<unsigned short> out;
        out.adjust(in.numPlanes(), height, width, getAlignment(), getAllocator());
        // Heights come before widths, yet x before y. A canvas 100 wide, an input 80 wide and
        // xOffset 40 give 60 columns: source 0 to 59, destination 40 to 99.
        const paste::Placement placement = paste::place(height, width, in.height(), in.width(), xOffset, yOffset);
        for (int p = 0; p < out.numPlanes(); ++p) out[p].fill(getBackground(p));
        logDebug("process: newsize %dx%d dC %d  inAOI %s  outAOI %s", canvasWidth, canvasHeight, in.numPlanes(),
                 placement.source.toString().c_str(), placement.destination.toString().c_str());
        paste::copyPlaced(in, out, placement);
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
}
