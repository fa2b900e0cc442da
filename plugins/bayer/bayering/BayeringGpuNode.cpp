/*
 * Turns a colour image into a one-channel mosaic in a single fragment pass, with the filter layout
 * and the green corrections held in two 2 x 2 parameter textures. The inherited parameter model
 * raises mChanged when a message alters a value, and the drawing callback in process() then calls
 * upload() before it renders. init() must come first, as it creates both textures and builds the
 * program that samples them.
 */
#include "plugins/bayer/bayering/BayeringGpuNode.h"

#include "gl/FrameBuffer.h"
#include "plugins/bayer/BayerNodeSupport.h"

using bayernode::throwIfError;

const char* const BayeringGpuNode::kFragmentSource =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect uImage;\n"
    "uniform sampler2D uPatternTexture;\n"
    "uniform sampler2D uGainOffsetTexture;\n"
    "void main() {\n"
    "    vec2 st = gl_TexCoord[0].st;\n"
    "    vec4 color = texture2DRect(uImage, st) * 65535.0;\n"
    "    vec4 pattern = texture2D(uPatternTexture, st / 2.0);\n"
    "    vec4 gainOffset = texture2D(uGainOffsetTexture, st / 2.0);\n"
    "    float v = dot(color.rgb, pattern.rgb) * gainOffset.r + gainOffset.g;\n"
    "    gl_FragColor = clamp(vec4(v / 65535.0, v / 65535.0, v / 65535.0, 1.0), 0.0, 1.0);\n"
    "}\n";

BayeringGpuNode::BayeringGpuNode(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcMonadic(id, source),
      BayeringNodeBase(id),
      mOutput(source),
      mPatternTexture(source),
      mGainOffsetTexture(source),
      mShader(source) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

BayeringGpuNode::~BayeringGpuNode() {}

DataAccessPolicy BayeringGpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

NodeMsgResponse BayeringGpuNode::receiveMsg(const NodeMessage& msg) {
    return bayernode::modelFirst(
        *this, [&](NodeMsgResponse& reply) { processMsg(reply, msg); },
        [&] { return NodeGpuProcMonadic::receiveMsg(msg); });
}

void BayeringGpuNode::init() {
    NodeGpuProcMonadic::init();
    throwIfError(bayernode::createQuadTexture(mPatternTexture));
    throwIfError(bayernode::createQuadTexture(mGainOffsetTexture));
    bayernode::buildFragmentProgram(mShader, kFragmentSource);
    kelmo::scoped_bind program(mShader);
    // Uniforms go to the bound program, and the units 1 and 2 must match those process() binds the
    // textures to.
    mShader.setUniform("uImage", static_cast<std::int32_t>(0));
    mShader.setUniform("uPatternTexture", static_cast<std::int32_t>(1));
    mShader.setUniform("uGainOffsetTexture", static_cast<std::int32_t>(2));
    mChanged = true;
}

void BayeringGpuNode::upload() {
    float pattern[16] = {0.0f};
    // One RGBA texel per pattern letter, row by row: "grbg" gives green, red, blue, green. A
    // missing or different letter leaves a zero mask, which removes the image from that photosite.
    for (size_t i = 0; i < mPattern.size() && i < 4; ++i) {
        const char c = mPattern[i];
        pattern[4 * i + 0] = c == 'r' ? 1.0f : 0.0f;
        pattern[4 * i + 1] = c == 'g' ? 1.0f : 0.0f;
        pattern[4 * i + 2] = c == 'b' ? 1.0f : 0.0f;
    }
    throwIfError(mPatternTexture.setData(pattern));
    float gainOffset[16] = {0.0f};
    for (int i = 0; i < 4; ++i)
        gainOffset[4 * i] = 1.0f;
    if (mPattern.size() >= 4) {
        // Finds the green texel of each row: "grbg" gives 0 and 3, "rggb" gives 1 and 2. The other
        // texels keep gain 1 and offset 0.
        const int first = mPattern[0] == 'g' ? 0 : 1;
        const int second = mPattern[2] == 'g' ? 2 : 3;
        gainOffset[4 * first] = static_cast<float>(mRGGain);
        gainOffset[4 * first + 1] = static_cast<float>(mRGOffset);
        gainOffset[4 * second] = static_cast<float>(mBGGain);
        gainOffset[4 * second + 1] = static_cast<float>(mBGOffset);
    }
    throwIfError(mGainOffsetTexture.setData(gainOffset));
    // Cleared last, so an upload that throws is tried again on the next frame.
    mChanged = false;
}

void BayeringGpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    bayernode::monadicGpuProcess(*this, port, frameInfo, [&](kelmo::Texture& in) -> kelmo::Texture& {
        if (!mOutput.isValid() || mOutput.getWidth() != in.getWidth() || mOutput.getHeight() != in.getHeight()) {
            mOutput = kelmo::Texture(getContextSource());
            throwIfError(mOutput.create(in.getWidth(), in.getHeight(), 1, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR,
                                        GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE));
        }
        if (mChanged)
            upload();
        {
            kelmo::scoped_bind target(mOutput.getFrameBuffer());
            kelmo::scoped_bind program(mShader);
            kelmo::scoped_bind patternUnit(mPatternTexture, 1);
            kelmo::scoped_bind gainUnit(mGainOffsetTexture, 2);
            throwIfError(in.render(0, 0));
        }
        return mOutput;
    });
}
