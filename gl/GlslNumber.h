#pragma once

#include <cstdint>
#include <string>

namespace kelmo {

// Numbers written the way GLSL source wants them, whatever locale the process runs under: a whole
// number as its integer digits followed by ".0" (-2 gives "-2.0"), any other value with six
// decimals after a point (0.5 gives "0.500000").
std::string glslFloat(double x);
// A signed decimal integer.
std::string glslInt(std::int32_t n);

} // namespace kelmo
