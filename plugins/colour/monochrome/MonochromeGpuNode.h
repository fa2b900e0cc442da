#pragma once

#include "plugins/colour/frame/ColourGpuNode.h"
#include "plugins/colour/monochrome/MonochromeMessages.h"

// "Monochrome" on the GPU: (sum, sum, sum, 1) with sum = r * wr + g * wg + b * wb, clamped. Always
// renders; does not check the channel count.
class MonochromeGpuNode : public ColourGpuNode {
public:
    MonochromeGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~MonochromeGpuNode() override;

    // The three weights (double) and "setNormalizeCoeffSum" (bool); anything else goes to the base
    // ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    const MonochromeParameters& getParameters() const { return mParameters; }

    static const char* const kFragmentSource;

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    // Throws when normalising weights that sum to zero.
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;

private:
    MonochromeParameters mParameters;
};
