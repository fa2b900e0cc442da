/*
 * Holds a colour temperature with its factors and an image data offset, and answers the messages
 * that change them. receive runs take inside guardedReply, then marks the node and the reply dirty
 * if something changed. Messages that take does not know go on to the node's base handler. The
 * stored factors always belong to the stored temperature.
 */
#include "plugins/colour/colortemperature/ColorTemperatureMessages.h"

#include <algorithm>

#include "plugins/colour/frame/ColourMessages.h"

namespace ColorTemperatureMessages {
const char* const kSetColorTemperature = "setColorTemperature";
const char* const kSetImageDataOffsetValue = "setImageDataOffsetValue";
} // namespace ColorTemperatureMessages

ColorTemperatureParameters::ColorTemperatureParameters() : mTemperature(3200.0), mImageDataOffset(0) {
    ErrorValue result;
    // 3200 K is finite and a table record, so this cannot fail and gives 1.5386, 1.0 and 2.951.
    mConverter.getRgbFactorVector(result, mFactors, mTemperature);
}

ColorTemperatureParameters::Change ColorTemperatureParameters::take(const NodeMessage& msg) {
    if (msg.first == ColorTemperatureMessages::kSetColorTemperature) {
        const double temperature = boost::any_cast<double>(msg.second);
        // An equal temperature skips the lookup. A NaN equals nothing, so it goes on to the
        // converter and is refused.
        if (temperature == mTemperature)
            return kUnchanged;
        // Looked up into a local array because a failed lookup writes zeros, which would wipe the
        // factors in use.
        double factors[3];
        ErrorValue result;
        mConverter.getRgbFactorVector(result, factors, temperature);
        if (result.isError())
            throw result;
        mTemperature = temperature;
        std::copy(factors, factors + 3, mFactors);
        return kTemperatureChanged;
    }
    if (msg.first == ColorTemperatureMessages::kSetImageDataOffsetValue)
        return colourframe::takeValue(msg, mImageDataOffset) ? kOffsetChanged : kUnchanged;
    return kNotMine;
}

NodeMsgResponse ColorTemperatureParameters::receive(Node& node, bool cpuNode, const NodeMessage& msg,
                                                    const std::function<NodeMsgResponse()>& base) {
    const char* className = cpuNode ? "ColorTemperatureCpuNode" : "ColorTemperatureGpuNode";
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(node, msg, [&](NodeMsgResponse& r) {
        Change change = kUnchanged;
        try {
            change = take(msg);
        } catch (const ErrorValue& e) {
            // The CPU node leaves the refusal to guardedReply, while the GPU node words its own
            // reply.
            if (cpuNode)
                throw;
            r.set(Node::MsgInvalidData, "%s: cannot process message: %s.", node.getId().toString().c_str(),
                  e.getMsg().c_str());
            return;
        }
        if (change == kNotMine) {
            forward = true;
            return;
        }
        if (change == kUnchanged)
            return;
        if (change == kTemperatureChanged) {
            if (cpuNode)
                node.logDebug("%s set new color temperature %f", className, mTemperature);
            node.logDebug("%s set new color temperature %f to (%f,%f,%f)", className, mTemperature, mFactors[0],
                          mFactors[1], mFactors[2]);
        }
        node.setDirty();
        r.setDataChanged(true);
    });
    // Called after the guard has ended, so base() makes its own reply and its exceptions do not
    // pass through guardedReply.
    return forward ? base() : reply;
}
