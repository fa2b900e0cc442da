#pragma once
// Bayer pattern strings: the four colour letters of the mosaic's top-left 2 x 2 quad in reading order
// (row 0 column 0, row 0 column 1, row 1 column 0, row 1 column 1), stored in upper case. The valid
// patterns are "RGGB", "BGGR", "GBRG" and "GRBG".

#include <string>

#include "foundation/ErrorValue.h"

// Stores newText in pattern, upper-cased and trimmed of surrounding white space, and returns
// checkBayerPattern of the stored text. The member keeps the normalised text even when it is invalid.
ErrorValue setBayerPattern(std::string& pattern, const std::string& newText);

// Checks an upper-cased, trimmed copy of text; no error when it is one of the four valid patterns.
ErrorValue checkBayerPattern(const std::string& text);

// Colour letter of the photosite in row y, column x. The pattern must hold four characters (a checked
// pattern); negative coordinates follow the same 2 x 2 period.
inline char bayerColorAt(const std::string& pattern, int y, int x) {
    return pattern[static_cast<size_t>((x & 1) + 2 * (y & 1))];
}
