/*
 * Supplies the gain shader and its two uniforms, leaving texture handling and drawing to the base
 * class.
 */
#include "plugins/colour/gain/GainGpuNode.h"

#include "plugins/colour/frame/ColourGpuNode.h"

// The written alpha is the constant 1.0, whatever the input holds. With d = 0, a gain of 1 turns
// 0.25 into 0.5.
const char* const GainGpuNode::kFragmentSource =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect u_sImage;\n"
    "uniform float gain;\n"
    "uniform float u_fImageDataOffset;\n"
    "void main() {\n"
    "    vec3 d = vec3(u_fImageDataOffset);\n"
    "    vec3 c = texture2DRect(u_sImage, gl_TexCoord[0].st).rgb;\n"
    "    gl_FragColor = clamp(vec4((c - d) * pow(2.0, gain) + d, 1.0), 0.0, 1.0);\n"
    "}\n";

GainGpuNode::GainGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source), GainNodeBase(id) {}

GainGpuNode::~GainGpuNode() {}

NodeMsgResponse GainGpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<GainNodeBase&>(*this));
}

void GainGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) {
    logDebug("GainGpuNode processing %dx%d, gain %f", input.getHeight(), input.getWidth(), mGain);
    shader.setUniform("gain", static_cast<float>(mGain));
    // The shader works on samples scaled to 0 to 1, so the offset is scaled alike: 4096 becomes
    // about 0.0625.
    shader.setUniform("u_fImageDataOffset", static_cast<float>(colourframe::normalisedOffset(mImageDataOffset)));
}
