#pragma once

#include "plugins/colour/colormatrix/ColorMatrixNodeBase.h"
#include "plugins/colour/colormatrix/MatrixShaderGpuNode.h"

// "ColorMatrix" on the GPU: the matrix, written into the program's source, applied to the rgb less
// the normalised offset, the offset added back and the result clamped to 0 ... 1 (alpha 1). The
// program is rebuilt only after a coefficient changed; the offset is a uniform. Always renders.
class ColorMatrixGpuNode : public MatrixShaderGpuNode, private ColorMatrixNodeBase {
public:
    ColorMatrixGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~ColorMatrixGpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using ColorMatrixNodeBase::coefficient;
    using ColorMatrixNodeBase::getImageDataOffset;
    using ColorMatrixNodeBase::matrixChanged;

    static const char* const kSourceHead;
    static const char* const kSourceTail;

protected:
    ColorMatrixNodeBase& matrixModel() override { return *this; }
    const char* sourceHead() const override { return kSourceHead; }
    const char* sourceTail() const override { return kSourceTail; }
    void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) override;
};
