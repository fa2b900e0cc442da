/*
 * Defines the parameter records whose names and default texts the node base uses for set-up and
 * dispatch.
 */
#include "plugins/bayer/patterncolours/BayerPatternColorsMessages.h"

#include "nodegraph/NodeMessage.h"

namespace BayerPatternColorsMessages {
const MessageParameter kPattern("pattern", MsgValueString, "grbg");
const MessageParameter kNumCpuThreads("setNumCpuThreads", MsgValueInt, "1");
} // namespace BayerPatternColorsMessages
