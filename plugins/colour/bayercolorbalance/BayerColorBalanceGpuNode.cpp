/*
 * Balances a Bayer mosaic in a fragment shader that looks up a sample's gain in a small repeating
 * texture. Messages only store values and set flags; beforeRender later turns gains and pattern
 * into texels, setUniforms hands over the offset and draw binds the table. mFactorsDirty carries a
 * pending upload from frame to frame until it succeeds.
 */
#include "plugins/colour/bayercolorbalance/BayerColorBalanceGpuNode.h"

#include <boost/any.hpp>

#include "gl/GlHeaders.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"

// Rectangle textures are addressed in pixels, so column centres 0.5, 1.5 and 2.5 halve to 0.25,
// 0.75 and 1.25; GL_REPEAT wraps the last to 0.25, giving column 2 the gain of column 0.
const char* const BayerColorBalanceGpuNode::kFragmentSource =
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect uImage;\n"
    "uniform sampler2D uFactors;\n"
    "uniform float uDataOffset;\n"
    "void main()\n"
    "{\n"
    "float texColor = texture2DRect(uImage, gl_TexCoord[0].st).r;\n"
    "float factor = texture2D(uFactors, gl_TexCoord[0].st / 2.0).r;\n"
    "gl_FragColor = vec4(vec3(clamp(((texColor - uDataOffset) * factor) + uDataOffset, 0.0, 1.0)), 1.0);}\n";

namespace {

void throwIfError(const ErrorValue& err) {
    if (err.isError())
        throw err;
}

} // namespace

BayerColorBalanceGpuNode::BayerColorBalanceGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source), ColorBalanceNodeBase(id), mFactorTexture(source), mFactorsDirty(true),
      mPattern("RGGB") {}

BayerColorBalanceGpuNode::~BayerColorBalanceGpuNode() {}

NodeMsgResponse BayerColorBalanceGpuNode::receiveMsg(const NodeMessage& msg) {
    return NodeMsgHandlers::modelFirst(*this, static_cast<ColorBalanceNodeBase&>(*this), msg, [&] {
        if (msg.first != ColorBalanceMessages::kBayerPattern)
            return ColourGpuNode::receiveMsg(msg);
        NodeMsgResponse answer;
        answer.set(Node::MsgHandled);
        NodeMsgHandlers::guardMessage(answer, getId(), msg, [&]() {
            // Upper-casing before the comparison makes "rggb" equal to a stored "RGGB", so no
            // upload follows. The letters are not checked until buildBayerFactors runs for a
            // frame.
            const std::string pattern = colour::upperCasePattern(boost::any_cast<std::string>(msg.second));
            if (pattern != mPattern) {
                mPattern = pattern;
                mFactorsDirty = true;
                setDirty();
                answer.setDataChanged(true);
            }
        });
        return answer;
    });
}

void BayerColorBalanceGpuNode::programBuilt(kelmo::Shader& shader) {
    // Samplers take an integer texture unit, and this one must match the unit used in draw.
    shader.setUniform("uFactors", static_cast<std::int32_t>(1));
}

void BayerColorBalanceGpuNode::beforeRender(kelmo::Texture&) {
    if (!mFactorTexture.isValid()) {
        mFactorTexture = kelmo::Texture(getContextSource());
        kelmoTextureInternalFormat internal;
        kelmoTextureExternalFormat external;
        throwIfError(internal.choose(1, 32));
        throwIfError(external.choose(1, 32));
        // Nearest filtering keeps the gains of neighbouring cells from blending.
        throwIfError(mFactorTexture.create(2, 2, internal, external, GL_TEXTURE_2D, GL_NEAREST, GL_NEAREST, GL_REPEAT,
                                           GL_REPEAT));
        // A new texture holds no factors yet, so they are uploaded even if no parameter changed.
        mFactorsDirty = true;
    }
    // Any changed gain or offset uploads the table again.
    if (factorsChanged() || offsetChanged()) {
        // The request moves into mFactorsDirty before the base flags are cleared, so a throw
        // further down does not lose it.
        mFactorsDirty = true;
        clearFactorsChanged();
        clearOffsetChanged();
    }
    if (!mFactorsDirty)
        return;
    colour::BayerFactors factors;
    // With "RGGB" and gains red 2, green 1, blue 1.5 the texels become 2, 1, 1, 1.5.
    colour::buildBayerFactors(mPattern, mRed, mGreen, mBlue, factors);
    // Row-major: texel (column parity, row parity) holds cell [row][column].
    const float texels[4] = {static_cast<float>(factors.cell[0][0]), static_cast<float>(factors.cell[0][1]),
                             static_cast<float>(factors.cell[1][0]), static_cast<float>(factors.cell[1][1])};
    throwIfError(mFactorTexture.setData(texels));
    mFactorsDirty = false;
}

void BayerColorBalanceGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    shader.setUniform("uDataOffset", static_cast<float>(colourframe::normalisedOffset(mDataOffset)));
}

void BayerColorBalanceGpuNode::draw(kelmo::Shader& shader, kelmo::Texture& input) {
    // A named object, so the binding lasts until the base draw has returned.
    kelmo::scoped_bind factors(mFactorTexture, 1);
    ColourGpuNode::draw(shader, input);
}
