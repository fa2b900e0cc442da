/*
 * Runs the colour balance shader with the factors of the stored temperature as its gains. Messages
 * change the factors and the offset in mParameters, and setUniforms sends both to the shader.
 */
#include "plugins/colour/colortemperature/ColorTemperatureGpuNode.h"

#include "plugins/colour/colorbalance/ColorBalanceGpuNode.h"

ColorTemperatureGpuNode::ColorTemperatureGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source) {}

ColorTemperatureGpuNode::~ColorTemperatureGpuNode() {}

const char* ColorTemperatureGpuNode::fragmentSource() const {
    return ColorBalanceGpuNode::kFragmentSource;
}

const char* ColorTemperatureGpuNode::samplerName() const {
    // Source, sampler name and uniforms all come from ColorBalanceGpuNode and must stay a matching
    // set.
    return ColorBalanceGpuNode::kSamplerName;
}

NodeMsgResponse ColorTemperatureGpuNode::receiveMsg(const NodeMessage& msg) {
    return mParameters.receive(*this, false, msg, [&] { return ColourGpuNode::receiveMsg(msg); });
}

void ColorTemperatureGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    ColorBalanceGpuNode::setGainUniforms(shader, mParameters.getFactors(), mParameters.getImageDataOffset());
}
