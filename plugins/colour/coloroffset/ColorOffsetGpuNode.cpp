/*
 * Lets a fragment shader add the three offsets to each pixel. Messages change the offsets in the
 * shared parameter base, and setUniforms sends the current values to the shader. The shader clamps
 * the sum, so a large offset saturates a colour.
 */
#include "plugins/colour/coloroffset/ColorOffsetGpuNode.h"

const char* const ColorOffsetGpuNode::kFragmentSource =
    "uniform sampler2DRect u_sImage;uniform float redOffset;uniform float greenOffset;uniform float blueOffset;void "
    "main(){gl_FragColor = clamp(texture2DRect(u_sImage, gl_TexCoord[0].st) + vec4(redOffset, greenOffset, "
    "blueOffset, 0.0), vec4(0.0), vec4(1.0));}";

ColorOffsetGpuNode::ColorOffsetGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source), ColorOffsetNodeBase(id) {}

ColorOffsetGpuNode::~ColorOffsetGpuNode() {}

NodeMsgResponse ColorOffsetGpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<ColorOffsetNodeBase&>(*this));
}

void ColorOffsetGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) {
    logDebug("ColorOffsetGpuNode processing %dx%d, offsets: r %d, g %d, b %d", input.getHeight(), input.getWidth(),
             mRed, mGreen, mBlue);
    // The shader sees samples as 0 to 1, so 16-bit units are scaled to match: 13107 becomes 13107
    // / 65535 = 0.2. The names must equal the uniforms in kFragmentSource.
    shader.setUniform("redOffset", static_cast<float>(colourframe::normalisedOffset(mRed)));
    shader.setUniform("greenOffset", static_cast<float>(colourframe::normalisedOffset(mGreen)));
    shader.setUniform("blueOffset", static_cast<float>(colourframe::normalisedOffset(mBlue)));
}
