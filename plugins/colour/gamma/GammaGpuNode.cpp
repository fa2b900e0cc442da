/*
 * Renders the power curve with a fragment shader whose exponent comes from the message-driven
 * parameter base; setUniforms passes on the current value.
 */
#include "plugins/colour/gamma/GammaGpuNode.h"

const char* const GammaGpuNode::kFragmentSource =
    "uniform sampler2DRect u_sImage;uniform float gamma;void main(){gl_FragColor = "
    "pow(texture2DRect(u_sImage, gl_TexCoord[0].st), vec4(gamma));}";

GammaGpuNode::GammaGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source), GammaNodeBase(id) {}

GammaGpuNode::~GammaGpuNode() {}

NodeMsgResponse GammaGpuNode::receiveMsg(const NodeMessage& msg) {
    // The base is private, so this cast to the model compiles only inside the class.
    return receiveThroughModel(msg, static_cast<GammaNodeBase&>(*this));
}

void GammaGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) {
    // The same processing line as the CPU node writes, its class name included.
    logDebug("GammaCpuNode processing %dx%d, gamma %f", input.getHeight(), input.getWidth(), mGamma);
    // The name must match the uniform in kFragmentSource, which is a float.
    shader.setUniform("gamma", static_cast<float>(mGamma));
}
