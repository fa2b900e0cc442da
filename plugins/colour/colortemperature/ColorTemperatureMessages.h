#pragma once

#include <functional>

#include "nodegraph/Node.h"
#include "plugins/colour/colortemperature/ColorTemperatureConverter.h"

// Message names of the colour temperature nodes, shared with the plug-in's descriptor table.
namespace ColorTemperatureMessages {
extern const char* const kSetColorTemperature;      // double, kelvin
extern const char* const kSetImageDataOffsetValue;  // int, black level in 16-bit units
} // namespace ColorTemperatureMessages

// The parameters both colour temperature nodes hold: the temperature (3200 K), its three channel
// factors and the image data offset.
class ColorTemperatureParameters {
public:
    enum Change { kNotMine, kUnchanged, kTemperatureChanged, kOffsetChanged };

    ColorTemperatureParameters();

    // Takes "setColorTemperature" (double) and "setImageDataOffsetValue" (int). A new temperature
    // is looked up before it is stored; a value of another type throws the cast's exception and a
    // temperature that is not a finite number the converter's ErrorValue, both with nothing changed.
    Change take(const NodeMessage& msg);

    // receiveMsg of both nodes: a reply that starts handled; a changed value marks node dirty and
    // sets the reply's dirty flag, a new temperature is logged as "<className> set new color
    // temperature %f to (%f,%f,%f)" (the CPU node first logs the temperature alone); a value of
    // another type or a refused temperature is a code-2 reply (the GPU node's refusal text ends with
    // a full stop); a message that is not theirs is answered by base() (the node's base handler).
    NodeMsgResponse receive(Node& node, bool cpuNode, const NodeMessage& msg,
                            const std::function<NodeMsgResponse()>& base);

    double getTemperature() const { return mTemperature; }
    const double* getFactors() const { return mFactors; }
    int getImageDataOffset() const { return mImageDataOffset; }

private:
    ColorTemperatureConverter mConverter;
    double mTemperature;
    double mFactors[3];
    int mImageDataOffset;
};
