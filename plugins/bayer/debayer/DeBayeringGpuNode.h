#pragma once
// GPU node of the type "debayering": a one-channel mosaic texture on "in" becomes a four-channel RGB
// texture on "out". Only method 0 ("K30") runs on the GPU, as a fragment program generated from the
// Bayer pattern: each pixel keeps its own colour and takes the two missing ones as the mean of the
// nearest photosites of that colour in its 3 x 3 neighbourhood. Methods 1 and 4 fail with the errors
// of their GPU-compute forms, every other method is refused.

#include <string>

#include "gl/Shader.h"
#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "plugins/bayer/debayer/DebayerNodeBase.h"

class DeBayeringGpuNode : public NodeGpuProcMonadic, public DebayerNodeBase {
public:
    DeBayeringGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~DeBayeringGpuNode() override;

    // The base init, then the program is built again on the next method-0 pass.
    void init() override;
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // "pattern" (string) and "threshold" (int) here, then "DebayerMethod", then "disable".
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessReadOnly; DataAccessPropagate while disabled.
    DataAccessPolicy getDataAccessPolicy() override;

    const std::string& getPattern() const { return mPattern; }
    int getThreshold() const { return mThreshold; }
    bool isShaderDirty() const { return mShaderDirty; }

    // The fragment program for a valid, normalised pattern; throws "Unsupported pattern case '%s'."
    // for a pattern whose neighbourhood has no rule.
    static std::string fragmentSource(const std::string& pattern);

private:
    void handleMessage(const NodeMessage& msg, NodeMsgResponse& reply, bool& forward);
    void buildProgram();

    bool mShaderDirty;
    kelmo::Shader mShader;
    kelmo::Texture mOutput;
    std::string mPattern;
    int mThreshold;
};
