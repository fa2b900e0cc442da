#pragma once

// Message names of the saturation nodes, shared with the plug-in's descriptor table.
namespace SaturationMessages {
extern const char* const kSetSaturation;  // double, factor of the HLS saturation
} // namespace SaturationMessages
