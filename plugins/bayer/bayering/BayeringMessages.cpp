/*
 * Defines the parameter records whose names BayeringNodeBase compares with incoming messages, each
 * with a value type and a default written as text.
 */
#include "plugins/bayer/bayering/BayeringMessages.h"

#include "nodegraph/NodeMessage.h"

namespace BayeringMessages {
const MessageParameter kPattern("Pattern", MsgValueString, "grbg");
const MessageParameter kRGGain("R-G Gain", MsgValueDouble, "1.0");
const MessageParameter kRGOffset("R-G Offset", MsgValueInt, "0");
const MessageParameter kBGGain("B-G Gain", MsgValueDouble, "1.0");
const MessageParameter kBGOffset("B-G Offset", MsgValueInt, "0");
} // namespace BayeringMessages
