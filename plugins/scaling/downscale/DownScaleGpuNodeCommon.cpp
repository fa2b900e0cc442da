/*
 * Runs the two shader passes of a GPU downscale for either parameter model. A changed parameter or
 * init raises mPassesDirty, and the next process call that gets as far as the shaders rebuilds the
 * filter set and both of them. Disabled and pass-through frames return earlier and leave the flag
 * raised.
 */
#include "plugins/scaling/downscale/DownScaleGpuNodeCommon.h"

#include "plugins/scaling/downscale/DownScale32NodeBase.h"
#include "plugins/scaling/downscale/DownScaleGpuRender.h"
#include "plugins/scaling/downscale/DownScaleNodeBase.h"

template <class Settings>
DownScaleGpuNodeCommon<Settings>::~DownScaleGpuNodeCommon() {}

template <class Settings>
DataAccessPolicy DownScaleGpuNodeCommon<Settings>::getDataAccessPolicy() { return DataAccessReadOnly; }

template <class Settings>
void DownScaleGpuNodeCommon<Settings>::init()
{
    NodeGpuProcMonadic::init();
    mPassesDirty = true;
}

template <class Settings>
NodeMsgResponse DownScaleGpuNodeCommon<Settings>::receiveMsg(const NodeMessage& msg)
{
    NodeMsgResponse reply = Settings::processMsg(msg);
    if (reply.isDataChanged()) {
        mPassesDirty = true;
        outPort().setDirty(true);
        return reply;
    }
    if (reply.getResult() == Node::MsgUnknown) return NodeGpuProcMonadic::receiveMsg(msg);
    return reply;
}

template <class Settings>
void DownScaleGpuNodeCommon<Settings>::process(NodePortOut* port, FrameInfo* frameInfo)
{
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        if (passesThrough()) {
            outPort().setTexture(inPort().getTexture());
            outPort().setMetaData(inPort().getMetaData());
            return;
        }
        NodeGpuProcMonadic::process(port, frameInfo);
        // Asked again because the base process has run since the first test.
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        kelmo::Texture& in = inPort().getTexture();
        if (mPassesDirty) {
            // The filter set comes first because both shaders are generated from it. The flag
            // falls after all three steps succeed, so a failure is tried again on the next frame.
            ErrorValue err = rebuildFilterSet();
            if (!err.isError()) err = mHorizontal.generate(passFilterSet(), 0);
            if (!err.isError()) err = mVertical.generate(passFilterSet(), 1);
            if (err.isError()) throw err;
            mPassesDirty = false;
        }
        DownScaleGpuRender::render(getContextSource(), in, passFilterSet(), mHorizontal, mVertical, mIntermediate,
                                   mOutput);
        outPort().setTexture(mOutput);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("Process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s.", getId().toString().c_str());
    }
}

// The member bodies are visible in this file alone, so a further Settings type needs its own line
// here or its node will not link.
template class DownScaleGpuNodeCommon<DownScaleNodeBase>;
template class DownScaleGpuNodeCommon<DownScale32NodeBase>;
