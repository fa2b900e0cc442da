#pragma once
// Parameter records of the "BayerPatternColors" node type.

#include "nodegraph/PluginConfigured.h"

namespace BayerPatternColorsMessages {
extern const MessageParameter kPattern;       // "pattern", string, "grbg"
extern const MessageParameter kNumCpuThreads; // "setNumCpuThreads", int, "1"
} // namespace BayerPatternColorsMessages
