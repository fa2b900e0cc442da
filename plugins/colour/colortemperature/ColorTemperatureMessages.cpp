#include "plugins/colour/colortemperature/ColorTemperatureMessages.h"

#include <algorithm>

#include "plugins/colour/frame/ColourMessages.h"

namespace ColorTemperatureMessages {
const char* const kSetColorTemperature = "setColorTemperature";
const char* const kSetImageDataOffsetValue = "setImageDataOffsetValue";
} // namespace ColorTemperatureMessages

ColorTemperatureParameters::ColorTemperatureParameters() : mTemperature(3200.0), mImageDataOffset(0) {
    ErrorValue result;
    mConverter.getRgbFactorVector(result, mFactors, mTemperature);
}

ColorTemperatureParameters::Change ColorTemperatureParameters::take(const NodeMessage& msg) {
    if (msg.first == ColorTemperatureMessages::kSetColorTemperature) {
        const double temperature = boost::any_cast<double>(msg.second);
        if (temperature == mTemperature)
            return kUnchanged;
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
