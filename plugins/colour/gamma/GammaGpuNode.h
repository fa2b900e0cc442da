#pragma once

#include "plugins/colour/frame/ColourGpuNode.h"
#include "plugins/colour/gamma/GammaNodeBase.h"

// "Gamma" on the GPU: all four channels raised to the power gamma, unclamped. Always renders.
class GammaGpuNode : public ColourGpuNode, private GammaNodeBase {
public:
    GammaGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~GammaGpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using GammaNodeBase::getGamma;

    static const char* const kFragmentSource;

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;
};
