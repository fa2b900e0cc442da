/*
 * Blends the second input image into a copy of the first and sends the result out with the
 * metadata of both. Messages go through OverlayNodeBase, which holds xOffset, yOffset and
 * blendFactor; a changed value marks the node dirty, and process() reads the three when it blends.
 * Each path of process() fills a newly allocated image, so the inputs are not written to.
 */
#include "plugins/scaling/paste/OverlayCpuNode.h"

#include <algorithm>

#include "imagelib/Matrix.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/scaling/paste/PastePlacement.h"

OverlayCpuNode::OverlayCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                               const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcDyadic(id, alignment, allocator), OverlayNodeBase(id) {
    // Read-only access suffices on both ports because process() writes just to images it has
    // allocated itself.
    inPort0().setDataAccessPolicy(DataAccessReadOnly);
    inPort1().setDataAccessPolicy(DataAccessReadOnly);
}

OverlayCpuNode::~OverlayCpuNode() {}

NodeMsgResponse OverlayCpuNode::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = receiveMsg(msg);
    return reply;
}

NodeMsgResponse OverlayCpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    // The base class must be named: processMsg() of this class calls receiveMsg(), so an
    // unqualified call would recurse without end.
    OverlayNodeBase::processMsg(reply, msg);
    if (reply.isDataChanged()) setDirty();
    if (reply.getResult() == Node::MsgUnknown) return NodeMsgHandlers::unknownMessage(*this, msg);
    return reply;
}

Orvik::img<unsigned short> OverlayCpuNode::copyOf(const Orvik::img<unsigned short>& in) {
    Orvik::img<unsigned short> out;
    out.adjust(in.numPlanes(), in.height(), in.width(), getAlignment(), getAllocator());
    for (int p = 0; p < in.numPlanes(); ++p) Orvik::matcopy(out[p], in[p]);
    return out;
}

void OverlayCpuNode::process(NodePortOut*, FrameInfo*) {
    try {
        const bool first = inPort0().getConnectedPort() != nullptr;
        const bool second = inPort1().getConnectedPort() != nullptr;
        if (!first || !second) {
            // One input: its copy. Neither: the port's "not connected" error.
            NodePortInImg& only = first ? inPort0() : inPort1();
            const Orvik::img<unsigned short>& in = only.getImage();
            if (!first) {
                logDebug("OverlayCpuNode::process(): input 1 only : dC %ld  dY %ld  dX %ld",
                         static_cast<long>(in.numPlanes()), static_cast<long>(in.height()),
                         static_cast<long>(in.width()));
            }
            outPort().setImage(copyOf(in));
            outPort().setMetaData(only.getMetaData());
            return;
        }
        const Orvik::img<unsigned short>& in0 = inPort0().getImage();
        const Orvik::img<unsigned short>& in1 = inPort1().getImage();
        const int n0 = in0.numPlanes();
        const int n1 = in1.numPlanes();
        Orvik::img<unsigned short> out;
        if (n0 < 1 || n1 < 1) {
            // Nothing to blend (or nothing to blend into): the first input as it is.
            out = copyOf(in0);
        } else {
            const int planes = std::max(n0, n1);
            out.adjust(planes, in0.height(), in0.width(), getAlignment(), getAllocator());
            logDebug("OverlayCpuNode::process output image size is %d colors, %dx%d", planes, in0.height(),
                     in0.width());
            // The placement depends on sizes and offsets alone, so one serves all planes. Mind the
            // argument order: heights come before widths, but xOffset before yOffset.
            const paste::Placement placement =
                paste::place(in0.height(), in0.width(), in1.height(), in1.width(), xOffset, yOffset);
            logDebug("OverlayCpuNode::process(): inAOI %s  outAOI %s", placement.source.toString().c_str(),
                     placement.destination.toString().c_str());
            for (int p = 0; p < planes; ++p) {
                // The copy has to come first, since the blend works on what out[p] holds and the
                // area outside the placement keeps the first image. With n0 = 1 and n1 = 3, plane
                // 2 is a copy of in0[0] blended with in1[2]. The index n - 1 is valid because both
                // counts were found to be at least 1.
                Orvik::matcopy(out[p], in0[std::min(p, n0 - 1)]);
                paste::blendPlaced(in1[std::min(p, n1 - 1)], out[p], placement, blendFactor);
            }
        }
        MetaDataMap metaData(inPort0().getMetaData());
        metaData.merge(inPort1().getMetaData());
        outPort().setImage(out);
        outPort().setMetaData(metaData);
    } catch (ErrorValue& e) {
        // Logging before the prefix is added keeps the log line to the cause alone.
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
}
