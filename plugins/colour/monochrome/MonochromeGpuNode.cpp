#include "plugins/colour/monochrome/MonochromeGpuNode.h"

#include "plugins/colour/frame/ColourMessages.h"
#include "plugins/colour/monochrome/MonochromeCpuNode.h"
#include "plugins/colour/monochrome/MonochromeKernel.h"

const char* const MonochromeGpuNode::kFragmentSource =
    "uniform sampler2DRect u_sImage;uniform float u_fR;uniform float u_fG;uniform float u_fB;void main(){vec4 res = "
    "vec4(texture2DRect(u_sImage, gl_TexCoord[0].st).rgb * vec3(u_fR,u_fG,u_fB), 1.0);float sum = res.r + res.g + "
    "res.b;gl_FragColor = clamp(vec4(sum, sum, sum, 1.0), vec4(0.0), vec4(1.0));}";

MonochromeGpuNode::MonochromeGpuNode(ElementIdHashedString id, GlContextSource* source) : ColourGpuNode(id, source) {}

MonochromeGpuNode::~MonochromeGpuNode() {}

NodeMsgResponse MonochromeGpuNode::receiveMsg(const NodeMessage& msg) {
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(*this, msg, [&](NodeMsgResponse& r) {
        const MonochromeParameters::Change change = mParameters.take(msg);
        if (change == MonochromeParameters::kNotMine) {
            forward = true;
        } else if (change != MonochromeParameters::kUnchanged) {
            colour::logMonochromeChange(*this, "MonochromeGpuNode", change, mParameters);
            setDirty();
            r.setDataChanged(true);
        }
    });
    return forward ? ColourGpuNode::receiveMsg(msg) : reply;
}

void MonochromeGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    const colour::MonochromeWeights w =
        colour::effectiveMonochromeWeights(mParameters.getRedWeight(), mParameters.getGreenWeight(),
                                           mParameters.getBlueWeight(), mParameters.getNormalize());
    shader.setUniform("u_fR", static_cast<float>(w.red));
    shader.setUniform("u_fG", static_cast<float>(w.green));
    shader.setUniform("u_fB", static_cast<float>(w.blue));
}
