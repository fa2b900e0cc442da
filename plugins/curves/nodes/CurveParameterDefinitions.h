#pragma once
// The parameter definitions of the curve node types: message name, value type and default text.
// Process-wide constants, made on first use (so before any plug-in or node that asks for them).
// Numeric defaults are formatted with "%d" or "%f"; the curve parameters carry the values of the
// "Elvon" preset records, in which the version-1 and version-3 records agree.

#include "nodegraph/PluginConfigured.h"

namespace CurveParameterDefinitions {

const MessageParameter& preset();          // string "Elvon"
const MessageParameter& nominalSpeed();    // double 400.0
const MessageParameter& blackSignal();     // double 16/4095 (single precision)
const MessageParameter& blackOffset();     // double 4/4095
const MessageParameter& midGraySignal();   // double 0.01
const MessageParameter& encodingGain();    // double 262.5/1023
const MessageParameter& encodingOffset();  // double 400/1023
const MessageParameter& encodingBlack();   // double 95/1023
const MessageParameter& cutPoint();        // double 1/9
const MessageParameter& asa();             // "Asa", double 400.0
const MessageParameter& asaInt();          // "Asa", int 400 (the version-3 tone map)
const MessageParameter& gamma();           // double 1.0
const MessageParameter& knee();            // double 1.0
const MessageParameter& roll();            // double 1.0
const MessageParameter& shoulder();        // double 2.0
const MessageParameter& maxValue();        // int 65535
const MessageParameter& lutBitDepth();     // int 16
const MessageParameter& colorSpace();      // string "ITU709"
const MessageParameter& power();           // double 1.0
const MessageParameter& offset();          // double 1.0
const MessageParameter& quantizationPoints();  // "setQuantizationPoints", string "1023,...,65535"
const MessageParameter& quantizationLevels();  // "setQuantizationLevels", string ""
const MessageParameter& numCpuThreads();       // "setNumCpuThreads", int 1
const MessageParameter& threadingModel();      // "setThreadingModel", string "default"
const MessageParameter& threadingGroupId();    // "setThreadingGroupId", string "default"

}  // namespace CurveParameterDefinitions
