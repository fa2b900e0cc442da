#pragma once
// A synthetic test scene as the sensor sees it: a 12-bit Bayer mosaic (G R / B G, the sensor's pattern) of colour bars, a
// grey and a colour gradient and a sharp-edged pattern, so that a developed picture shows colour,
// edges and gradients. Used by the example host, the tests and the benchmarks.
#include <cstdint>
#include <vector>

namespace KorvaneTools {

// Linear scene colour (0..1 per channel) at a position of a width x height picture.
void sceneColour(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, double rgb[3]);

// The scene's mosaic: width * height 12-bit samples, row after row, with a black level of 16.
std::vector<std::uint16_t> makeScene(std::uint32_t width, std::uint32_t height);

}  // namespace KorvaneTools
