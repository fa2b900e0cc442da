#pragma once
// Message names of the resize node, shared by the plug-in's descriptors and the node's handler.

namespace ResizeMessages {
extern const char* const kSetOutputImgWidth;          // "setOutputImgWidth", int
extern const char* const kSetOutputImgHeight;         // "setOutputImgHeight", int
extern const char* const kSetScaleFractionNumerator;  // "setScaleFractionNumerator", int
extern const char* const kSetScaleFractionDenominator;  // "setScaleFractionDenominator", int, not 0
extern const char* const kSetScaleAnamorph;           // "setScaleAnamorph", bool
extern const char* const kSetMethod;                  // "setMethod", int
extern const char* const kSetMethodByName;            // "setMethodByName", string
extern const char* const kSetNumCpuThreads;           // "setNumCpuThreads", int
extern const char* const kSetThreadingModel;          // "setThreadingModel", string
extern const char* const kSetThreadingGroupId;        // "setThreadingGroupId", string
extern const char* const kSetInputAOI;                // "setInputAOI", Orvik::AOI
extern const char* const kSetFor83DownSampling;       // "setFor83DownSampling", bool
}  // namespace ResizeMessages
