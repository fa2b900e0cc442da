/*
 * Separates the mosaic colours on the GPU by multiplying each fragment with a texel of a 2 x 2
 * mask texture. Two flags defer the GL work to process: mChanged asks for a new mask upload,
 * mShaderSetup for building the program. init raises both, and a pattern message raises mChanged
 * alone, so a new pattern does not rebuild the shader. The output texture is kept between frames
 * while size and channel count stay the same.
 */
#include "plugins/bayer/patterncolours/BayerPatternColorsGpuNode.h"

#include "gl/FrameBuffer.h"
#include "plugins/bayer/BayerNodeSupport.h"

using bayernode::throwIfError;

// The pattern texel of a fragment is picked by its first texture coordinate halved: with repeat
// wrapping and nearest filtering that is texel (x mod 2, y mod 2).
const char* const BayerPatternColorsGpuNode::kFragmentSource =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect uImage;\n"
    "uniform sampler2D uPattern;\n"
    "void main() {\n"
    "    vec4 inpix = texture2DRect(uImage, gl_FragCoord.xy);\n"
    "    vec4 bay = vec4(inpix.r, inpix.r, inpix.r, inpix.a);\n"
    "    gl_FragColor = bay * texture2D(uPattern, gl_TexCoord[0].st / 2.0);\n"
    "}\n";

BayerPatternColorsGpuNode::BayerPatternColorsGpuNode(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcMonadic(id, source),
      BayerPatternColorsNodeBase(id),
      mShader(source),
      mOutput(source),
      mPatternTexture(source),
      mShaderSetup(true) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

BayerPatternColorsGpuNode::~BayerPatternColorsGpuNode() {}

DataAccessPolicy BayerPatternColorsGpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

NodeMsgResponse BayerPatternColorsGpuNode::receiveMsg(const NodeMessage& msg) {
    return bayernode::modelFirst(
        *this, [&](NodeMsgResponse& reply) { processMsg(reply, msg); },
        [&] { return NodeGpuProcMonadic::receiveMsg(msg); });
}

void BayerPatternColorsGpuNode::init() {
    NodeGpuProcMonadic::init();
    throwIfError(bayernode::createQuadTexture(mPatternTexture));
    // The texture was just created anew, so the mask has to be uploaded again even if the pattern
    // is the same as before.
    mChanged = true;
    mShaderSetup = true;
}

void BayerPatternColorsGpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    bayernode::monadicGpuProcess(*this, port, frameInfo, [&](kelmo::Texture& in) -> kelmo::Texture& {
        // A one-channel mosaic could not hold the colours: its output gets four channels.
        const bool like = in.getPlanes() >= 3;
        const int planes = like ? in.getPlanes() : 4;
        // Any mismatch in size or channel count replaces the texture; otherwise the last frame's
        // texture is drawn over.
        if (!mOutput.isValid() || mOutput.getWidth() != in.getWidth() || mOutput.getHeight() != in.getHeight() ||
            mOutput.getPlanes() != planes) {
            mOutput = kelmo::Texture(getContextSource());
            throwIfError(like ? mOutput.createLike(in.getWidth(), in.getHeight(), in)
                              : mOutput.create(in.getWidth(), in.getHeight(), 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR,
                                               GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE));
        }
        if (mChanged) {
            float texels[16];
            // Texel i is column i % 2 of row i / 2, the same reading order as the pattern letters.
            // "GRBG" gives green (0, 1, 0, 1) for i = 0 and blue (0, 0, 1, 1) for i = 2.
            for (int i = 0; i < 4; ++i) {
                const char c = mPattern[static_cast<size_t>(i)];
                texels[4 * i + 0] = c == 'R' ? 1.0f : 0.0f;
                texels[4 * i + 1] = c == 'G' ? 1.0f : 0.0f;
                texels[4 * i + 2] = c == 'B' ? 1.0f : 0.0f;
                // Alpha 1 lets the input's alpha through the multiplication unchanged.
                texels[4 * i + 3] = 1.0f;
            }
            throwIfError(mPatternTexture.setData(texels));
            // Cleared only after the upload succeeded, so a failed upload is tried again on the
            // next frame.
            mChanged = false;
        }
        if (mShaderSetup) {
            bayernode::buildFragmentProgram(mShader, kFragmentSource);
            kelmo::scoped_bind program(mShader);
            // The sampler units are set once per program build; the 1 for uPattern must match the
            // unit the mask is bound to below.
            mShader.setUniform("uImage", static_cast<std::int32_t>(0));
            mShader.setUniform("uPattern", static_cast<std::int32_t>(1));
            mShaderSetup = false;
        }
        {
            // The bindings are confined to this block, so they end before the output texture is
            // handed back.
            kelmo::scoped_bind target(mOutput.getFrameBuffer());
            kelmo::scoped_bind pattern(mPatternTexture, 1);
            kelmo::scoped_bind program(mShader);
            throwIfError(in.render(0, 0));
        }
        return mOutput;
    });
}
