/*
 * Keeps a 65536-entry table in a rectangle texture and writes the GLSL line that looks an entry
 * up.
 */
#include "gl/Lut1D.h"

#include "gl/PixelTransfer.h"

kelmo1DLUT::kelmo1DLUT(GlContextSource* source) : kelmo::Texture(source) {}

kelmo1DLUT::~kelmo1DLUT() = default;

ErrorValue kelmo1DLUT::create() {
    return kelmo::Texture::create(kSide, kSide, 1, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                                  GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
        .prependMsg("Error creating 1d lut.");
}

ErrorValue kelmo1DLUT::setData(const std::uint16_t* table) { return kelmoPixelTransfer::upload(*this, table); }

std::string kelmo1DLUT::code(const std::string& input, const std::string& output) const {
    // Entry 300 comes in as 300 / 256 = 1.171875: column 0.171875 * 256 = 44, row 1.
    return output + " = texture2DRect(" + getSamplerName() + ", vec2(fract(" + input + ") * 256.0, " + input +
           ")).r;";
}
