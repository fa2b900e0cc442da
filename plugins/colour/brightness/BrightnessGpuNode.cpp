/*
 * Scales colours about a black level in a fragment shader. receiveMsg stores the parameters on the
 * CPU side and marks the node dirty; setUniforms converts them to float for the shader. At
 * brightness 1.0 the offset cancels out of the formula, which is why isNeutral looks at the
 * brightness alone.
 */
#include "plugins/colour/brightness/BrightnessGpuNode.h"

#include "plugins/colour/brightness/BrightnessMessages.h"
#include "plugins/colour/frame/ColourMessages.h"

// With brightness 2 and offset 0.1, a channel of 0.5 becomes 0.9, while 0.7 becomes 1.3 and is
// clamped to 1. Alpha is not scaled; it is written as 1.
const char* const BrightnessGpuNode::kFragmentSource =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect u_sImage;\n"
    "uniform float u_fBrightness;\n"
    "uniform float u_fImageDataOffset;\n"
    "void main() {\n"
    "    vec3 d = vec3(u_fImageDataOffset);\n"
    "    vec3 c = texture2DRect(u_sImage, gl_TexCoord[0].st).rgb;\n"
    "    gl_FragColor = clamp(vec4((c - d) * u_fBrightness + d, 1.0), 0.0, 1.0);\n"
    "}\n";

BrightnessGpuNode::BrightnessGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source), mBrightness(1.0), mImageDataOffset(0) {}

BrightnessGpuNode::~BrightnessGpuNode() {}

NodeMsgResponse BrightnessGpuNode::receiveMsg(const NodeMessage& msg) {
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(*this, msg, [&](NodeMsgResponse& r) {
        if (msg.first == BrightnessMessages::kSetBrightness) {
            if (colourframe::takeValue(msg, mBrightness)) {
                logDebug("BrightnessGpuNode set new brightness %f", mBrightness);
                setDirty();
                r.setDataChanged(true);
            }
        } else if (msg.first == BrightnessMessages::kSetImageDataOffsetValue) {
            if (colourframe::takeValue(msg, mImageDataOffset)) {
                setDirty();
                r.setDataChanged(true);
            }
        } else {
            // Leaves the message to the base class, called after the guard has finished.
            forward = true;
        }
    });
    return forward ? ColourGpuNode::receiveMsg(msg) : reply;
}

void BrightnessGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    shader.setUniform("u_fBrightness", static_cast<float>(mBrightness));
    // The offset is subtracted from texture samples, so it must be on their scale, not in 16-bit
    // units.
    shader.setUniform("u_fImageDataOffset", static_cast<float>(colourframe::normalisedOffset(mImageDataOffset)));
}
