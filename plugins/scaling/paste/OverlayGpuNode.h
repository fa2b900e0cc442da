#pragma once

#include "gl/Shader.h"
#include "gl/Texture.h"
#include "nodegraph/NodeGpuProcDyadic.h"
#include "plugins/scaling/paste/PasteNodeBase.h"

// "Overlay" on the GPU: the first input drawn into a texture of its size (its channel count when
// both inputs have the same, else 4), then the second drawn at its offsets through the blending
// program: first * (1 - blend) + second * blend per colour channel, alpha 1.0, where the second
// lies. With one input connected that input's texture is handed on.
class OverlayGpuNode : public NodeGpuProcDyadic, public OverlayNodeBase {
public:
    static const char* const kVertexSource;
    static const char* const kFragmentSource;

    OverlayGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~OverlayGpuNode() override;

    // Builds the blending program; a failure is thrown with "Internal shader error." in front.
    void init() override;
    // Every ErrorValue is logged ("Process failed: ...") and thrown again with "Processing failed in
    // node <id>." in front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The model's messages; any other is unknown (code 1).
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg) override;

private:
    void buildProgram();

    kelmo::Texture mOutput;
    kelmo::Shader mShader;
};
