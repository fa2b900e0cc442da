/*
 * Runs the desaturation in a fragment shader and feeds it from the threshold model. The shader
 * forms the weighted luma Y, derives a grey share from it with alpha() and mixes the colour toward
 * Y by that share. In alpha() the share starts at 1.0, which is what a Y at or above u_high keeps.
 * With the starting thresholds a Y of 0.025 gives (0.05 - 0.025) / 0.05 = 0.5, half colour and
 * half grey.
 */
#include "plugins/colour/highlightdesaturation/HighlightDesaturationGpuNode.h"

// The mixed colour is called "mixed": "output" is a reserved word in GLSL and fails the compile.
const char* const HighlightDesaturationGpuNode::kFragmentSource =
    "uniform sampler2DRect u_sImage;uniform float u_wr;uniform float u_wg;uniform float u_wb;uniform float "
    "u_dark;uniform float u_low;uniform float u_mid;uniform float u_high;float alpha(float Y){float a = 1.0;if   (Y  "
    "<= u_dark) a =  1.0;else if (Y < u_low) a = (u_low-Y)/(u_low-u_dark);else if (Y <= u_mid) a = 0.0;else if (Y "
    "< u_high) a = (Y-u_mid)/(u_high-u_mid);return a;}void main(){vec4 input1 = "
    "vec4(texture2DRect(u_sImage, gl_TexCoord[0].st).rgb, 1.0);vec4 input2 = vec4(texture2DRect(u_sImage, "
    "gl_TexCoord[0].st).rgb * vec3(u_wr,u_wg,u_wb), 1.0);float Y = input2.r + input2.g + input2.b;float a = "
    "alpha(Y);vec4 mono = vec4(Y, Y, Y, 1.0);vec4 mixed = mix(input1,mono,a);gl_FragColor = clamp(mixed, "
    "vec4(0.0), vec4(1.0));}";

HighlightDesaturationGpuNode::HighlightDesaturationGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source), HighlightDesaturationNodeBase(id) {}

HighlightDesaturationGpuNode::~HighlightDesaturationGpuNode() {}

NodeMsgResponse HighlightDesaturationGpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<HighlightDesaturationNodeBase&>(*this));
}

void HighlightDesaturationGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    // Comes first so that a refused set of thresholds throws before any uniform is written.
    checkThresholds();
    shader.setUniform("u_dark", static_cast<float>(mDark));
    shader.setUniform("u_low", static_cast<float>(mLow));
    shader.setUniform("u_mid", static_cast<float>(mMid));
    shader.setUniform("u_high", static_cast<float>(mHigh));
    // No message of the model changes the weights; they are passed as uniforms so that the shader
    // takes them from the same fields as the CPU node.
    shader.setUniform("u_wr", static_cast<float>(mRedWeight));
    shader.setUniform("u_wg", static_cast<float>(mGreenWeight));
    shader.setUniform("u_wb", static_cast<float>(mBlueWeight));
}
