/*
 * Defines each message name once, so that the descriptor tables and the node's handler use the
 * same text.
 */
#include "plugins/scaling/resize/ResizeMessages.h"

namespace ResizeMessages {
// Namespace-scope constants are local to their file by default; the extern declarations in the
// included header make these visible to other files.
const char* const kSetOutputImgWidth = "setOutputImgWidth";
const char* const kSetOutputImgHeight = "setOutputImgHeight";
const char* const kSetScaleFractionNumerator = "setScaleFractionNumerator";
const char* const kSetScaleFractionDenominator = "setScaleFractionDenominator";
const char* const kSetScaleAnamorph = "setScaleAnamorph";
const char* const kSetMethod = "setMethod";
const char* const kSetMethodByName = "setMethodByName";
const char* const kSetNumCpuThreads = "setNumCpuThreads";
const char* const kSetThreadingModel = "setThreadingModel";
const char* const kSetThreadingGroupId = "setThreadingGroupId";
const char* const kSetInputAOI = "setInputAOI";
const char* const kSetFor83DownSampling = "setFor83DownSampling";
}  // namespace ResizeMessages
