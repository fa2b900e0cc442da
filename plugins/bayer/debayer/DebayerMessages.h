#pragma once
// Parameter records of the "debayering" node type: the node interface advertises them and the CPU and
// GPU debayer nodes take their initial values from them.

#include <string>
#include <vector>

#include "nodegraph/PluginConfigured.h"

namespace DebayerMessages {
extern const MessageParameter kPattern;                     // "pattern", string, "grbg"
extern const MessageParameter kThreshold;                   // "threshold", int, "128"
extern const MessageParameter kImageBitDepth;               // "ImageBitDepth", int, "12"
extern const MessageParameter kSaturationCorrection;        // "SaturationCorrection", bool, "true"
extern const MessageParameter kDeSaturationGain;            // "DeSaturationGain", int, "64"
extern const MessageParameter kDeSaturationOffset;          // "DeSaturationOffset", int, "0"
extern const MessageParameter kBorderHandling;              // "borderhandling", bool, "false"
extern const MessageParameter kDebayerMethod;               // "DebayerMethod", string, "K30"
extern const MessageParameter kXTalkCorrect;                // "XTalkCorrect", bool, "false"
extern const MessageParameter kLutFile;                     // "LUTFile", string, ""
extern const MessageParameter kPreLutMatrix;                // "PreLUTMatrix", string, ""
extern const MessageParameter kPostLutMatrix;               // "PostLUTMatrix", string, ""
extern const MessageParameter kColorBalanceRed;             // "setColorBalanceRed", double, "1.0"
extern const MessageParameter kColorBalanceGreen;           // "setColorBalanceGreen", double, "1.0"
extern const MessageParameter kColorBalanceBlue;            // "setColorBalanceBlue", double, "1.0"
extern const MessageParameter kImageDataOffsetValue;        // "setImageDataOffsetValue", int, "0"
extern const MessageParameter kWeightRedGreen;              // "setWeightRedGreen", double, "1.0"
extern const MessageParameter kAlternatingWeightRedGreen;   // "setAlternatingWeightRedGreen", bool, "false"
extern const MessageParameter kAmcInputDomain;              // "setAmcInputDomain", string, "lin16"
extern const MessageParameter kAmcInternalDomain;           // "setAmcInternalDomain", string, "log12"
extern const MessageParameter kAmcOutputDomain;             // "setAmcOutputDomain", string, "lin16"
extern const MessageParameter kHighSpeedTabs;               // "setDebayerHighSpeedTabs", int, "8"
extern const MessageParameter kHighSpeedSharpnessG;         // "setDebayerHighSpeedSharpnessG", double, "1.0"
extern const MessageParameter kHighSpeedSharpnessRB;        // "setDebayerHighSpeedSharpnessRB", double, "1.0"
extern const MessageParameter kHighSpeedIgnoreDeadPix;      // "setDebayerHighSpeedIgnoreDeadPix", bool, "false"
extern const MessageParameter kStripeOverlap;               // "setStripeOverlap", int, "4"
extern const MessageParameter kNumCpuThreads;               // "setNumCpuThreads", int, "1"
extern const MessageParameter kThreadingModel;              // "setThreadingModel", string, "default"
extern const MessageParameter kThreadingGroupId;            // "setThreadingGroupId", string, "default"

// All 29 records in the order the node interface enters them.
const std::vector<const MessageParameter*>& all();

// The method names in the order the node interface lists them as allowed values of "DebayerMethod"
// (not the order of the method numbers).
std::vector<std::string> methodNamesForInterface();
} // namespace DebayerMessages
