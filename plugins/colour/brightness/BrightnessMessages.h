#pragma once

// Message names of the brightness nodes, shared with the plug-in's descriptor table.
namespace BrightnessMessages {
extern const char* const kSetBrightness;            // double, factor about the black level
extern const char* const kSetImageDataOffsetValue;  // int, black level in 16-bit units
} // namespace BrightnessMessages
