/*
 * Builds the parameter definitions that the node interfaces publish and from which node bases can
 * read their starting values. Three helpers turn a typed default into text, and a macro wraps each
 * result in an accessor that constructs it on first call and then returns the same object.
 */
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

#include <cstdio>
#include <string>

#include "nodegraph/NodeMessage.h"
#include "plugins/curves/generators/CurveMathV1.h"
#include "plugins/curves/generators/CurveMathV3.h"

namespace CurveParameterDefinitions {

namespace {

MessageParameter makeInt(const char* name, int value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    return MessageParameter(name, MsgValueInt, text);
}

MessageParameter makeDouble(const char* name, double value) {
    // The longest double in "%f" form needs 309 digits before the point, plus sign, point, six
    // decimals and terminator, 318 characters in all, so 512 holds any value.
    char text[512];
    // Six decimals are kept, so small defaults are rounded: 4/4095 becomes "0.000977" and 1/9
    // becomes "0.111111".
    std::snprintf(text, sizeof(text), "%f", value);
    return MessageParameter(name, MsgValueDouble, text);
}

MessageParameter makeString(const char* name, const char* value) { return MessageParameter(name, MsgValueString, value); }

}  // namespace

// A function-local static is initialised once, even with concurrent first calls, and the returned
// reference stays valid until static destruction. Commas inside the maker are harmless because its
// own parentheses or quotes enclose them.
#define CURVE_DEFINITION(function, maker)     \
    const MessageParameter& function() {      \
        static const MessageParameter d = maker; \
        return d;                             \
    }

// The quoted text is the message name, which can differ from the accessor's: asa and asaInt both
// define "Asa", so an interface lists just one of them. Defaults taken from the preset records
// follow any change made there.
CURVE_DEFINITION(preset, makeString("preset", "Elvon"))
CURVE_DEFINITION(nominalSpeed, makeDouble("nominalSpeed", cevraV3Preset.nominalSpeed))
CURVE_DEFINITION(blackSignal, makeDouble("blackSignal", cevraV3Preset.blackSignal))
CURVE_DEFINITION(blackOffset, makeDouble("blackOffset", cevraV1Preset.a))
CURVE_DEFINITION(midGraySignal, makeDouble("midGraySignal", cevraV3Preset.midGraySignal))
CURVE_DEFINITION(encodingGain, makeDouble("encodingGain", cevraV3Preset.encodingGain))
CURVE_DEFINITION(encodingOffset, makeDouble("encodingOffset", cevraV3Preset.encodingOffset))
CURVE_DEFINITION(encodingBlack, makeDouble("encodingBlack", cevraV3Preset.encodingBlack))
CURVE_DEFINITION(cutPoint, makeDouble("cutPoint", cevraV3Preset.cutPoint))
CURVE_DEFINITION(asa, makeDouble("Asa", cevraV3Preset.nominalSpeed))
CURVE_DEFINITION(asaInt, makeInt("Asa", 400))
CURVE_DEFINITION(gamma, makeDouble("gamma", 1.0))
CURVE_DEFINITION(knee, makeDouble("knee", 1.0))
CURVE_DEFINITION(roll, makeDouble("roll", 1.0))
CURVE_DEFINITION(shoulder, makeDouble("shoulder", toneMapV3PresetShoulder))
CURVE_DEFINITION(maxValue, makeInt("maxValue", 65535))
CURVE_DEFINITION(lutBitDepth, makeInt("lutBitDepth", 16))
CURVE_DEFINITION(colorSpace, makeString("colorSpace", "ITU709"))
CURVE_DEFINITION(power, makeDouble("power", 1.0))
CURVE_DEFINITION(offset, makeDouble("offset", 1.0))
CURVE_DEFINITION(quantizationPoints, makeString("setQuantizationPoints", "1023,2047,4095,8191,16383,32767,65535"))
CURVE_DEFINITION(quantizationLevels, makeString("setQuantizationLevels", ""))
CURVE_DEFINITION(numCpuThreads, makeInt("setNumCpuThreads", 1))
CURVE_DEFINITION(threadingModel, makeString("setThreadingModel", "default"))
CURVE_DEFINITION(threadingGroupId, makeString("setThreadingGroupId", "default"))

#undef CURVE_DEFINITION

}  // namespace CurveParameterDefinitions
