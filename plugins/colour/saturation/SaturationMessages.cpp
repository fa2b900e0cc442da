/*
 * Defines the message name that SaturationGpuNode::receiveMsg compares against.
 */
#include "plugins/colour/saturation/SaturationMessages.h"

namespace SaturationMessages {
const char* const kSetSaturation = "setSaturation";
} // namespace SaturationMessages
