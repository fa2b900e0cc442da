#pragma once

#include "plugins/colour/frame/ColourGpuNode.h"
#include "plugins/colour/gain/GainNodeBase.h"

// "Gain" on the GPU: clamp((c - d) * 2^gain + d) with d the normalised offset. Always renders.
class GainGpuNode : public ColourGpuNode, protected GainNodeBase {
public:
    GainGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~GainGpuNode() override;

    // The parameter model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using GainNodeBase::getGain;
    using GainNodeBase::getImageDataOffset;

    static const char* const kFragmentSource;

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;
};
