#pragma once
// GPU node of the type "DownScale": two shader passes of the filter set of the chosen ratio.

#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "plugins/scaling/MultiphaseFilterSet.h"
#include "plugins/scaling/downscale/DownScaleNodeBase.h"
#include "plugins/scaling/downscale/DownScaleShader.h"

class DownScaleGpuNode : public NodeGpuProcMonadic, private DownScaleNodeBase {
public:
    DownScaleGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~DownScaleGpuNode() override;

    // The base init, then the filter set and shaders are due for regeneration.
    void init() override;
    // Errors are logged ("Process failed: %s") and thrown with "Processing failed in node %s." in
    // front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Read only: the output is a texture of its own.
    DataAccessPolicy getDataAccessPolicy() override;

    const DownScaleNodeBase& settings() const { return *this; }
    const MultiphaseFilterSet& filterSet() const { return mFilterSet; }
    const kelmo::Texture& outputTexture() const { return mOutput; }
    const kelmo::Texture& intermediateTexture() const { return mIntermediate; }

private:
    kelmo::Texture mOutput;
    kelmo::Texture mIntermediate;
    MultiphaseFilterSet mFilterSet;
    bool mFilterDirty;
    DownScaleShader mHorizontal;
    DownScaleShader mVertical;
};
