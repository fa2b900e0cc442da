/*
 * Filters on the CPU with settings held by the node base. A message that changes a setting marks
 * the node dirty, and process rebuilds the filter set when needed before it touches the image.
 */
#include "plugins/scaling/downscale/DownScale32CpuNode.h"

DownScale32CpuNode::DownScale32CpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                       const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator), DownScale32NodeBase(id)
{
    setCanDisable(true);
    inPort().setDataAccessPolicy(DataAccessReadOnly);
}

DownScale32CpuNode::~DownScale32CpuNode() {}

DataAccessPolicy DownScale32CpuNode::getDataAccessPolicy()
{
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

NodeMsgResponse DownScale32CpuNode::receiveMsg(const NodeMessage& msg)
{
    NodeMsgResponse reply = processMsg(msg);
    if (reply.isDataChanged()) {
        setDirty();
        return reply;
    }
    // Names the settings code does not know go on to the image node class; a repeated value counts
    // as handled and does not reach setDirty.
    if (reply.getResult() == Node::MsgUnknown) return NodeImgProcMonadic::receiveMsg(msg);
    return reply;
}

void DownScale32CpuNode::process(NodePortOut*, FrameInfo*)
{
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        const Orvik::img<unsigned short>& in = inPort().getImage();
        ErrorValue err = updateFilterSet();
        if (err.isError()) throw err;
        // The result goes to the port only after filtering succeeds, so an error thrown before
        // that leaves the port untouched by this call.
        Orvik::img<unsigned short> out;
        err = downscaleReferenceImplemenation(out, in, mFilterSet);
        if (err.isError()) throw err;
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
}
