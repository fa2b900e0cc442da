#pragma once

#include "plugins/colour/coloroffset/ColorOffsetNodeBase.h"
#include "plugins/colour/frame/ColourGpuNode.h"

// "ColorOffset" and "ColorOffsetRGB" on the GPU: clamp(c + offsets / 65535) per colour, alpha
// carried over. Always renders, also with all offsets 0.
class ColorOffsetGpuNode : public ColourGpuNode, private ColorOffsetNodeBase {
public:
    ColorOffsetGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~ColorOffsetGpuNode() override;

    // The parameter model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using ColorOffsetNodeBase::getBlueOffset;
    using ColorOffsetNodeBase::getGreenOffset;
    using ColorOffsetNodeBase::getRedOffset;

    static const char* const kFragmentSource;

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;
};
