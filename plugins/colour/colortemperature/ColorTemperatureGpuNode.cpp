#include "plugins/colour/colortemperature/ColorTemperatureGpuNode.h"

#include "plugins/colour/colorbalance/ColorBalanceGpuNode.h"
#include "plugins/colour/frame/ColourMessages.h"

ColorTemperatureGpuNode::ColorTemperatureGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source) {}

ColorTemperatureGpuNode::~ColorTemperatureGpuNode() {}

const char* ColorTemperatureGpuNode::fragmentSource() const {
    return ColorBalanceGpuNode::kFragmentSource;
}

const char* ColorTemperatureGpuNode::samplerName() const {
    return ColorBalanceGpuNode::kSamplerName;
}

NodeMsgResponse ColorTemperatureGpuNode::receiveMsg(const NodeMessage& msg) {
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(*this, msg, [&](NodeMsgResponse& r) {
        ColorTemperatureParameters::Change change = ColorTemperatureParameters::kUnchanged;
        try {
            change = mParameters.take(msg);
        } catch (const ErrorValue& e) {
            // This node's text for a refused value ends with a full stop.
            r.set(Node::MsgInvalidData, "%s: cannot process message: %s.", getId().toString().c_str(),
                  e.getMsg().c_str());
            return;
        }
        if (change == ColorTemperatureParameters::kNotMine) {
            forward = true;
            return;
        }
        if (change == ColorTemperatureParameters::kUnchanged)
            return;
        if (change == ColorTemperatureParameters::kTemperatureChanged) {
            const double* f = mParameters.getFactors();
            logDebug("ColorTemperatureGpuNode set new color temperature %f to (%f,%f,%f)",
                     mParameters.getTemperature(), f[0], f[1], f[2]);
        }
        setDirty();
        r.setDataChanged(true);
    });
    return forward ? ColourGpuNode::receiveMsg(msg) : reply;
}

void ColorTemperatureGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    ColorBalanceGpuNode::setGainUniforms(shader, mParameters.getFactors(), mParameters.getImageDataOffset());
}
