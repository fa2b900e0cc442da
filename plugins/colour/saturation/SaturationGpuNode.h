#pragma once

#include "plugins/colour/frame/ColourGpuNode.h"

// "Saturation" on the GPU: the same HLS conversion as the CPU node in normalised units, with the
// scaled saturation limited to 0 ... 1 (so every factor of 0 or below gives grey). Always renders.
class SaturationGpuNode : public ColourGpuNode {
public:
    SaturationGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~SaturationGpuNode() override;

    // "setSaturation" (double); anything else goes to the base ("disable" included).
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    double getSaturation() const { return mSaturation; }

    static const char* const kFragmentSource;

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;

private:
    double mSaturation;
};
