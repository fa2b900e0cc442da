#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gl/Shader.h"
#include "gl/Texture.h"

namespace kelmotest {

// Passes the texture coordinates of the drawn quad on to the fragment shader.
extern const char* const kPassVertexShader;
// Fragment shaders over the rectangle sampler u_sImage: a plain copy, and 1 - sample per channel.
extern const char* const kCopyFragmentShader;
extern const char* const kInvertFragmentShader;

// Draws src as a quad through shader into dst's own frame buffer; ADD_FAILURE on any error.
void drawThrough(kelmo::Shader& shader, kelmo::Texture& src, kelmo::Texture& dst, int flipMode = 0);

// Reads the whole texture back through its read pixel buffer (map, copy, unmap).
std::vector<std::uint16_t> readBack(kelmo::Texture& texture);

// Reproducible 16-bit samples covering the whole range.
std::vector<std::uint16_t> samples(std::size_t count, std::uint32_t seed);

// A rectangle texture of 16-bit samples, created (ADD_FAILURE when that fails).
kelmo::Texture makeTexture(int width, int height, int planes);

} // namespace kelmotest
