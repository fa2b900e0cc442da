#include "plugins/scaling/downscale/DownScale32GpuNode.h"

#include "plugins/scaling/downscale/DownScaleGpuRender.h"

DownScale32GpuNode::DownScale32GpuNode(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcMonadic(id, source),
      DownScale32NodeBase(id),
      mOutput(source),
      mIntermediate(source),
      mFilterDirty(true),
      mHorizontal(source),
      mVertical(source)
{
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

DownScale32GpuNode::~DownScale32GpuNode() {}

DataAccessPolicy DownScale32GpuNode::getDataAccessPolicy() { return DataAccessReadOnly; }

void DownScale32GpuNode::init()
{
    NodeGpuProcMonadic::init();
    mFilterDirty = true;
}

NodeMsgResponse DownScale32GpuNode::receiveMsg(const NodeMessage& msg)
{
    NodeMsgResponse reply = processMsg(msg);
    if (reply.isDataChanged()) {
        mFilterDirty = true;
        outPort().setDirty(true);
        return reply;
    }
    if (reply.getResult() == Node::MsgUnknown) return NodeGpuProcMonadic::receiveMsg(msg);
    return reply;
}

void DownScale32GpuNode::process(NodePortOut* port, FrameInfo* frameInfo)
{
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        NodeGpuProcMonadic::process(port, frameInfo);
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        kelmo::Texture& in = inPort().getTexture();
        if (mFilterDirty) {
            ErrorValue err = updateFilterSet();
            if (!err.isError()) err = mHorizontal.generate(mFilterSet, 0);
            if (!err.isError()) err = mVertical.generate(mFilterSet, 1);
            if (err.isError()) throw err;
            mFilterDirty = false;
        }
        DownScaleGpuRender::render(getContextSource(), in, mFilterSet, mHorizontal, mVertical, mIntermediate, mOutput);
        outPort().setTexture(mOutput);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("Process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s.", getId().toString().c_str());
    }
}
