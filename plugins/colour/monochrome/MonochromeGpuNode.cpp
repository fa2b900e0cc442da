/*
 * Computes the grey in a fragment shader, with weights from the same parameter object type as the
 * CPU node uses, so normalising follows the same rule on both.
 */
#include "plugins/colour/monochrome/MonochromeGpuNode.h"


const char* const MonochromeGpuNode::kFragmentSource =
    "uniform sampler2DRect u_sImage;uniform float u_fR;uniform float u_fG;uniform float u_fB;void main(){vec4 res = "
    "vec4(texture2DRect(u_sImage, gl_TexCoord[0].st).rgb * vec3(u_fR,u_fG,u_fB), 1.0);float sum = res.r + res.g + "
    "res.b;gl_FragColor = clamp(vec4(sum, sum, sum, 1.0), vec4(0.0), vec4(1.0));}";

MonochromeGpuNode::MonochromeGpuNode(ElementIdHashedString id, GlContextSource* source) : ColourGpuNode(id, source) {}

MonochromeGpuNode::~MonochromeGpuNode() {}

NodeMsgResponse MonochromeGpuNode::receiveMsg(const NodeMessage& msg) {
    return mParameters.receive(*this, "MonochromeGpuNode", msg, [&] { return ColourGpuNode::receiveMsg(msg); });
}

void MonochromeGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    // Fetched before the first setUniform, so a throw for a zero sum leaves the uniforms
    // untouched. Weights of 1, 1, 1 arrive as a third each when normalising.
    const colour::MonochromeWeights w = mParameters.effectiveWeights();
    shader.setUniform("u_fR", static_cast<float>(w.red));
    shader.setUniform("u_fG", static_cast<float>(w.green));
    shader.setUniform("u_fB", static_cast<float>(w.blue));
}
