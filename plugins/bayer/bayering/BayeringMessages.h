#pragma once
// Parameter records of the "Bayering" node type.

#include "nodegraph/PluginConfigured.h"

namespace BayeringMessages {
extern const MessageParameter kPattern;  // "Pattern", string, "grbg"
extern const MessageParameter kRGGain;   // "R-G Gain", double, "1.0"
extern const MessageParameter kRGOffset; // "R-G Offset", int, "0"
extern const MessageParameter kBGGain;   // "B-G Gain", double, "1.0"
extern const MessageParameter kBGOffset; // "B-G Offset", int, "0"
} // namespace BayeringMessages
