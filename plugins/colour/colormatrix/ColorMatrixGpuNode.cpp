/*
 * Supplies the fixed shader text around the matrix code, and the offset it needs as a uniform. The
 * head reads a pixel into vColor less the offset and the tail adds the offset back, so the code
 * placed between them has to leave its result in vColor.
 */
#include "plugins/colour/colormatrix/ColorMatrixGpuNode.h"

const char* const ColorMatrixGpuNode::kSourceHead =
    "uniform sampler2DRect u_sImage;uniform float u_fImageDataOffset;\n"
    "void main(){vec3 vColor = texture2DRect(u_sImage, gl_FragCoord.xy).rgb - vec3(u_fImageDataOffset);";
// Closes the main() that the head opens, so the two compile only as a pair.
const char* const ColorMatrixGpuNode::kSourceTail =
    "gl_FragColor = clamp(vec4(vColor + u_fImageDataOffset, 1.0), vec4(0.0), vec4(1.0));}";

ColorMatrixGpuNode::ColorMatrixGpuNode(ElementIdHashedString id, GlContextSource* source)
    : MatrixShaderGpuNode(id, source), ColorMatrixNodeBase(id) {}

ColorMatrixGpuNode::~ColorMatrixGpuNode() {}

NodeMsgResponse ColorMatrixGpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<ColorMatrixNodeBase&>(*this));
}

void ColorMatrixGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) {
    logDebug("ColorMatrixGpuNode processing %dx%d", input.getHeight(), input.getWidth());
    shader.setUniform("u_fImageDataOffset", static_cast<float>(colourframe::normalisedOffset(mDataOffset)));
}
