#pragma once
// GPU node "BayerPatternColors": the mosaic's first channel is put into the channel of each photosite's
// filter colour through a 2 x 2 pattern texture that repeats over the image.

#include "gl/Shader.h"
#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "plugins/bayer/patterncolours/BayerPatternColorsNodeBase.h"

class BayerPatternColorsGpuNode : public NodeGpuProcMonadic, public BayerPatternColorsNodeBase {
public:
    BayerPatternColorsGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~BayerPatternColorsGpuNode() override;

    // The base init, then the pattern texture; the pattern is uploaded and the program built by the
    // next process.
    void init() override;
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessPropagate while disabled, DataAccessReadOnly otherwise.
    DataAccessPolicy getDataAccessPolicy() override;

    static const char* const kFragmentSource;

private:
    kelmo::Shader mShader;
    kelmo::Texture mOutput;
    kelmo::Texture mPatternTexture;
    bool mShaderSetup;
};
