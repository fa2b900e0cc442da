#pragma once

#include <cstdint>
#include <string>

#include "foundation/ErrorValue.h"
#include "gl/Texture.h"

// A 65536-entry table of 16-bit values in a 256 x 256 rectangle texture: entry i is the texel in
// column i mod 256 and row i div 256.
class kelmo1DLUT : public kelmo::Texture {
public:
    static constexpr int kEntries = 65536;
    static constexpr int kSide = 256;

    explicit kelmo1DLUT(GlContextSource* source);
    ~kelmo1DLUT() override;

    using kelmo::Texture::create;
    // One 16-bit plane, nearest filtering, edges clamped.
    virtual ErrorValue create();

    // Uploads kEntries values in entry order.
    ErrorValue setData(const std::uint16_t* table);

    // "<output> = texture2DRect(<sampler>, vec2(fract(<input>) * 256.0, <input>)).r;". The input
    // must be the table index divided by 256: its integer part selects the row, its fraction times
    // 256 the column. The result is the entry normalised to 0..1.
    std::string code(const std::string& input, const std::string& output) const;
};
