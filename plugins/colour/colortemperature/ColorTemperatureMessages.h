#pragma once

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

    double getTemperature() const { return mTemperature; }
    const double* getFactors() const { return mFactors; }
    int getImageDataOffset() const { return mImageDataOffset; }

private:
    ColorTemperatureConverter mConverter;
    double mTemperature;
    double mFactors[3];
    int mImageDataOffset;
};
