#pragma once

#include <string>

#include "gl/Texture.h"
#include "plugins/colour/bayercolorbalance/ColorBalanceNodeBase.h"
#include "plugins/colour/frame/ColourGpuNode.h"

// "BayerColorBalance" on the GPU: every channel of the output is
// clamp((v - o) * factor + o, 0, 1) of the input's first channel v, o the normalised offset, the
// factor read from a 2 x 2 float texture that repeats over the mosaic (built from the pattern,
// "RGGB" until a "bayerPattern" arrives). No bit-depth limit and no fixed-point rounding; always
// renders. "bitDepth" and the thread messages are unknown to it (code 1 from the base).
class BayerColorBalanceGpuNode : public ColourGpuNode, private ColorBalanceNodeBase {
public:
    BayerColorBalanceGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~BayerColorBalanceGpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    const std::string& getPattern() const { return mPattern; }
    using ColorBalanceNodeBase::getBlueGain;
    using ColorBalanceNodeBase::getGreenGain;
    using ColorBalanceNodeBase::getImageDataOffset;
    using ColorBalanceNodeBase::getRedGain;

    static const char* const kFragmentSource;

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    const char* samplerName() const override { return "uImage"; }
    void programBuilt(kelmo::Shader& shader) override;
    // Makes the factor texture when there is none and uploads the factors when they changed; a
    // pattern error or a failed creation or upload is thrown (and tried again next frame).
    void beforeRender(kelmo::Texture& input) override;
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;
    void draw(kelmo::Shader& shader, kelmo::Texture& input) override;

private:
    kelmo::Texture mFactorTexture;
    bool mFactorsDirty;
    std::string mPattern;
};
