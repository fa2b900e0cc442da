#pragma once

#include "plugins/colour/bayercolorbalance/ColorBalanceNodeBase.h"
#include "plugins/colour/frame/ColourGpuNode.h"

// "ColorBalance" on the GPU: clamp((c - d) * (red, green, blue) + d) with d the normalised offset,
// alpha 1. Always renders, also with gains 1.0. Knows no thread messages.
class ColorBalanceGpuNode : public ColourGpuNode, private ColorBalanceNodeBase {
public:
    ColorBalanceGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~ColorBalanceGpuNode() override;

    // The parameter model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using ColorBalanceNodeBase::getBlueGain;
    using ColorBalanceNodeBase::getGreenGain;
    using ColorBalanceNodeBase::getImageDataOffset;
    using ColorBalanceNodeBase::getRedGain;

    // Also the colour temperature node's program: sampler "uImage", gains "uRed", "uGreen", "uBlue",
    // offset "uDataOffset".
    static const char* const kFragmentSource;
    static const char* const kSamplerName;
    // Sets the program's gains and normalised offset.
    static void setGainUniforms(kelmo::Shader& shader, const double gains[3], int offset);

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    const char* samplerName() const override { return kSamplerName; }
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;
};
