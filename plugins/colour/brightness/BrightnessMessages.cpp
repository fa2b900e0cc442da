/*
 * Defines the message names that both brightness nodes compare incoming messages with.
 */
#include "plugins/colour/brightness/BrightnessMessages.h"

namespace BrightnessMessages {
const char* const kSetBrightness = "setBrightness";
const char* const kSetImageDataOffsetValue = "setImageDataOffsetValue";
} // namespace BrightnessMessages
