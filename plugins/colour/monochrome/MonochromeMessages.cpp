#include "plugins/colour/monochrome/MonochromeMessages.h"

#include "plugins/colour/frame/ColourMessages.h"

namespace MonochromeMessages {
const char* const kSetMonochromeWeightRed = "setMonochromeWeightRed";
const char* const kSetMonochromeWeightGreen = "setMonochromeWeightGreen";
const char* const kSetMonochromeWeightBlue = "setMonochromeWeightBlue";
const char* const kSetNormalizeCoeffSum = "setNormalizeCoeffSum";
} // namespace MonochromeMessages

MonochromeParameters::MonochromeParameters() : mRed(0.2126), mGreen(0.7152), mBlue(0.0722), mNormalize(true) {}

MonochromeParameters::Change MonochromeParameters::take(const NodeMessage& msg) {
    if (msg.first == MonochromeMessages::kSetMonochromeWeightRed)
        return colourframe::takeValue(msg, mRed) ? kRedChanged : kUnchanged;
    if (msg.first == MonochromeMessages::kSetMonochromeWeightGreen)
        return colourframe::takeValue(msg, mGreen) ? kGreenChanged : kUnchanged;
    if (msg.first == MonochromeMessages::kSetMonochromeWeightBlue)
        return colourframe::takeValue(msg, mBlue) ? kBlueChanged : kUnchanged;
    if (msg.first == MonochromeMessages::kSetNormalizeCoeffSum)
        return colourframe::takeValue(msg, mNormalize) ? kNormalizeChanged : kUnchanged;
    return kNotMine;
}
