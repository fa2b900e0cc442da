/*
 * Renders the colour balance as a fragment program: messages update the inherited parameters, and
 * setUniforms passes them to the shader. The uniform names in the program text and in
 * setGainUniforms must stay identical.
 */
#include "plugins/colour/colorbalance/ColorBalanceGpuNode.h"

// Samples are on a 0 to 1 scale here. With offset 0.1 and gain 2, 0.3 becomes 0.5; with gain 3,
// 0.05 becomes -0.05 and is clamped to 0.
const char* const ColorBalanceGpuNode::kFragmentSource =
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect uImage;\n"
    "uniform float uRed;\n"
    "uniform float uGreen;\n"
    "uniform float uBlue;\n"
    "uniform float uDataOffset;\n"
    "void main()\n"
    "{\n"
    "vec3 texColor = texture2DRect(uImage, gl_TexCoord[0].st).rgb;\n"
    "gl_FragColor = clamp(vec4(((texColor - uDataOffset) * vec3(uRed, uGreen, uBlue)) + uDataOffset, 1.0), "
    "vec4(0.0), vec4(1.0));\n"
    " }\n";

const char* const ColorBalanceGpuNode::kSamplerName = "uImage";

void ColorBalanceGpuNode::setGainUniforms(kelmo::Shader& shader, const double gains[3], int offset) {
    shader.setUniform("uRed", static_cast<float>(gains[0]));
    shader.setUniform("uGreen", static_cast<float>(gains[1]));
    shader.setUniform("uBlue", static_cast<float>(gains[2]));
    // The integer offset must be on the same scale as the texture samples it is subtracted from.
    shader.setUniform("uDataOffset", static_cast<float>(colourframe::normalisedOffset(offset)));
}

ColorBalanceGpuNode::ColorBalanceGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source), ColorBalanceNodeBase(id) {}

ColorBalanceGpuNode::~ColorBalanceGpuNode() {}

NodeMsgResponse ColorBalanceGpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<ColorBalanceNodeBase&>(*this));
}

void ColorBalanceGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    const double gains[3] = {mRed, mGreen, mBlue};
    setGainUniforms(shader, gains, mDataOffset);
}
