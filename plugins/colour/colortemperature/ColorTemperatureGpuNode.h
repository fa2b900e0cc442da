#pragma once

#include "plugins/colour/colortemperature/ColorTemperatureMessages.h"
#include "plugins/colour/frame/ColourGpuNode.h"

// "ColorTemperature" on the GPU: the colour balance program with the temperature's factors as
// gains, alpha 1. Always renders.
class ColorTemperatureGpuNode : public ColourGpuNode {
public:
    ColorTemperatureGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~ColorTemperatureGpuNode() override;

    // "setColorTemperature" (double, finite), "setImageDataOffsetValue" (int); anything else goes to
    // the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    const ColorTemperatureParameters& getParameters() const { return mParameters; }

protected:
    const char* fragmentSource() const override;
    const char* samplerName() const override;
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;

private:
    ColorTemperatureParameters mParameters;
};
