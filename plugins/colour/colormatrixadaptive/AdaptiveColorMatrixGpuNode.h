#pragma once

#include "plugins/colour/colormatrix/MatrixShaderGpuNode.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixNodeBase.h"

// The GPU frame of both adaptive types: the matrix result mixed with the input colour by the
// saturation weight between two thresholds, in floating point (no negative value gain, no
// algorithm choice). The generated source is written to the debug log, line by line.
class AdaptiveMatrixShaderGpuNode : public MatrixShaderGpuNode {
public:
    AdaptiveMatrixShaderGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~AdaptiveMatrixShaderGpuNode() override;

    static const char* const kSourceHead;
    static const char* const kSourceTail;

protected:
    const char* sourceHead() const override { return kSourceHead; }
    const char* sourceTail() const override { return kSourceTail; }
    void sourceGenerated(const std::string& source) override;
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;

    virtual double lowThreshold() = 0;
    virtual double highThreshold() = 0;
};

// "ColorMatrixAdaptive" on the GPU.
class AdaptiveColorMatrixGpuNode : public AdaptiveMatrixShaderGpuNode, private AdaptiveColorMatrixNodeBase {
public:
    AdaptiveColorMatrixGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~AdaptiveColorMatrixGpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using AdaptiveColorMatrixNodeBase::getSaturationHighThreshold;
    using AdaptiveColorMatrixNodeBase::getSaturationLowThreshold;

protected:
    ColorMatrixNodeBase& matrixModel() override { return *this; }
    double lowThreshold() override { return mLowThreshold; }
    double highThreshold() override { return mHighThreshold; }
};

// "ColorMatrixAdaptiveGainOffs" on the GPU: the thresholds derived from gain and offs.
class AdaptiveColorMatrixGainOffsGpuNode : public AdaptiveMatrixShaderGpuNode,
                                           private AdaptiveColorMatrixGainOffsNodeBase {
public:
    AdaptiveColorMatrixGainOffsGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~AdaptiveColorMatrixGainOffsGpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using AdaptiveColorMatrixGainOffsNodeBase::getHighThreshold;
    using AdaptiveColorMatrixGainOffsNodeBase::getLowThreshold;

protected:
    ColorMatrixNodeBase& matrixModel() override { return *this; }
    double lowThreshold() override { return mLowThreshold; }
    double highThreshold() override { return mHighThreshold; }
};
