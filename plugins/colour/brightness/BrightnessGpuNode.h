#pragma once

#include "plugins/colour/frame/ColourGpuNode.h"

// "Brightness" on the GPU: clamp((c - d) * brightness + d) with d the normalised offset. A
// brightness of exactly 1.0 renders nothing and hands the input texture on.
class BrightnessGpuNode : public ColourGpuNode {
public:
    BrightnessGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~BrightnessGpuNode() override;

    // "setBrightness" (double), "setImageDataOffsetValue" (int); anything else goes to the base.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    double getBrightness() const { return mBrightness; }
    int getImageDataOffset() const { return mImageDataOffset; }

    static const char* const kFragmentSource;

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    bool isNeutral() const override { return mBrightness == 1.0; }
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;

private:
    double mBrightness;
    int mImageDataOffset;
};
