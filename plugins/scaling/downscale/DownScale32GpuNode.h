#pragma once
// GPU node of the type "DownScale32": two shader passes of the node's nine-tap 3:2 filter set.

#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "plugins/scaling/downscale/DownScale32NodeBase.h"
#include "plugins/scaling/downscale/DownScaleShader.h"

class DownScale32GpuNode : public NodeGpuProcMonadic, private DownScale32NodeBase {
public:
    DownScale32GpuNode(ElementIdHashedString id, GlContextSource* source);
    ~DownScale32GpuNode() override;

    void init() override;
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Read only: the output is a texture of its own.
    DataAccessPolicy getDataAccessPolicy() override;

    const DownScale32NodeBase& settings() const { return *this; }

private:
    kelmo::Texture mOutput;
    kelmo::Texture mIntermediate;
    bool mFilterDirty;
    DownScaleShader mHorizontal;
    DownScaleShader mVertical;
};
