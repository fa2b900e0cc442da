#pragma once
// Read-back of a 16-bit texture for the GPU tests.

#include <cstdint>
#include <vector>

#include "gl/Texture.h"

namespace korvanetest {

// The texture's samples, interleaved by channel, through a mapped pixel transfer. A failing map or
// unmap is a test failure; after a failing map the samples are all 0.
std::vector<uint16_t> readBack(kelmo::Texture& texture);

} // namespace korvanetest
