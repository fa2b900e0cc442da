#pragma once
// Texture upload and read-back for the GPU tests.

#include <cstdint>
#include <vector>

#include "foundation/ErrorValue.h"
#include "gl/Texture.h"

namespace korvanetest {

// (Re)creates texture as a rectangle texture of width x height pixels with planes channels, nearest
// filtering, clamped at the edges.
ErrorValue createRectangleTexture(kelmo::Texture& texture, int width, int height, int planes);
// The same, then filled with samples (interleaved, planes per pixel). A sample count that does not
// fill the texture exactly fails before anything is read from samples.
ErrorValue uploadRectangleTexture(kelmo::Texture& texture, int width, int height, int planes,
                                  const std::vector<uint16_t>& samples);

// The texture's samples, interleaved by channel, through a mapped pixel transfer. A failing map or
// unmap is a test failure; after a failing map the samples are all 0.
std::vector<uint16_t> readBack(kelmo::Texture& texture);

} // namespace korvanetest
