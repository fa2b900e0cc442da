#include "plugins/scaling/downscale/DownScaleCpuNode.h"

#include "foundation/HighPerfTimer.h"

DownScaleCpuNode::DownScaleCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                   const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator), DownScaleNodeBase(id, NodeImgProcMonadic::getAllocator())
{
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

DownScaleCpuNode::~DownScaleCpuNode() {}

DataAccessPolicy DownScaleCpuNode::getDataAccessPolicy() { return DataAccessReadOnly; }

NodeMsgResponse DownScaleCpuNode::receiveMsg(const NodeMessage& msg)
{
    NodeMsgResponse reply = processMsg(msg);
    if (reply.isDataChanged()) {
        setDirty();
        return reply;
    }
    if (reply.getResult() == Node::MsgUnknown) return NodeImgProcMonadic::receiveMsg(msg);
    return reply;
}

void DownScaleCpuNode::process(NodePortOut*, FrameInfo*)
{
    logDebug("\n\r>>>>>>>>>>>>> Downscale Version May 13 2011 14:12:14 <<<<<<<<<<<<<");
    if (isDisabled()) {
        // A disabled node hands its input on unchanged.
        processIfDisabled();
        return;
    }
    const Orvik::img<unsigned short>& in = inPort().getImage();
    Orvik::img<unsigned short> out;
    Vexa::HighPerfTimer timer;
    timer.start();
    logDebug("Downscaling with method %i", mMethod);
    ErrorValue err;
    if (isPassThrough()) {
        try {
            out.adjust(in.numPlanes(), in.height(), in.width(), NodeImgProcMonadic::getAlignment(),
                       NodeImgProcMonadic::getAllocator());
            out.copy(in);
        } catch (const ErrorValue& e) {
            err = e;
        }
    } else if (mMethod >= 10) {
        MultiphaseFilterSet set;
        err = setupFilterSet(&set);
        if (!err.isError()) err = downscaleReferenceImplemenation(out, in, set);
        if (err.isError()) throw err;
    } else {
        err = downscale(out, in);
    }
    logDebug("process: BENCH Downscale %.2f ms", timer.stop() * 1000.0);
    if (err.isError()) {
        logError("process failed: %s", err.getMsg().c_str());
        throw err.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
    outPort().setImage(out);
    outPort().setMetaData(inPort().getMetaData());
}
