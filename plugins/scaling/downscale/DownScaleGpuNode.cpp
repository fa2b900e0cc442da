#include "plugins/scaling/downscale/DownScaleGpuNode.h"

#include "foundation/MemoryManager.h"
#include "plugins/scaling/downscale/DownScaleGpuRender.h"

DownScaleGpuNode::DownScaleGpuNode(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcMonadic(id, source),
      DownScaleNodeBase(id, Vexa::Memory::ManagedMemAllocator()),
      mOutput(source),
      mIntermediate(source),
      mFilterDirty(true),
      mHorizontal(source),
      mVertical(source)
{
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

DownScaleGpuNode::~DownScaleGpuNode() {}

DataAccessPolicy DownScaleGpuNode::getDataAccessPolicy() { return DataAccessReadOnly; }

void DownScaleGpuNode::init()
{
    NodeGpuProcMonadic::init();
    mFilterDirty = true;
}

NodeMsgResponse DownScaleGpuNode::receiveMsg(const NodeMessage& msg)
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

void DownScaleGpuNode::process(NodePortOut* port, FrameInfo* frameInfo)
{
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        if (isPassThrough()) {
            outPort().setTexture(inPort().getTexture());
            outPort().setMetaData(inPort().getMetaData());
            return;
        }
        NodeGpuProcMonadic::process(port, frameInfo);
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        kelmo::Texture& in = inPort().getTexture();
        if (mFilterDirty) {
            ErrorValue err = setupFilterSet(&mFilterSet);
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
