#pragma once

#include "plugins/colour/frame/ColourGpuNode.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationNodeBase.h"

// "HighlightDesaturation" on the GPU: the CPU node's ramps on normalised samples (full scale 1.0),
// mixed toward (Y, Y, Y), alpha 1. Always renders; refuses non-monotone thresholds.
class HighlightDesaturationGpuNode : public ColourGpuNode, private HighlightDesaturationNodeBase {
public:
    HighlightDesaturationGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~HighlightDesaturationGpuNode() override;

    // The parameter model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using HighlightDesaturationNodeBase::getDarkThreshold;
    using HighlightDesaturationNodeBase::getHighThreshold;
    using HighlightDesaturationNodeBase::getLowThreshold;
    using HighlightDesaturationNodeBase::getMidThreshold;

    static const char* const kFragmentSource;

protected:
    const char* fragmentSource() const override { return kFragmentSource; }
    // Throws when the thresholds are not monotone.
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;
};
