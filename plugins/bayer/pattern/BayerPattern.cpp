/*
 * Normalises and validates the four-letter mosaic patterns. Both entry points work through the
 * same upper-casing and trimming, so " grbg " and "GRBG" count as equal. Only four exact strings
 * pass; everything after that comparison just finds the most specific reason for the error text.
 */
#include "plugins/bayer/pattern/BayerPattern.h"

#include <cstdio>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace {

void normalise(std::string& text) {
    boost::algorithm::to_upper(text);
    boost::algorithm::trim(text);
}

} // namespace

ErrorValue setBayerPattern(std::string& pattern, const std::string& newText) {
    pattern = newText;
    normalise(pattern);
    return checkBayerPattern(pattern);
}

ErrorValue checkBayerPattern(const std::string& text) {
    std::string copy = text;
    normalise(copy);
    if (copy == "RGGB" || copy == "BGGR" || copy == "GBRG" || copy == "GRBG")
        return ErrorValue();

    std::string reason;
    char buffer[64];
    // The length is tested first, so the letter counts below can assume four characters.
    if (copy.size() != 4) {
        std::snprintf(buffer, sizeof(buffer), "has %d components", static_cast<int>(copy.size()));
        reason = buffer;
    } else {
        int r = 0, g = 0, b = 0;
        char invalid = 0;
        bool hasInvalid = false;
        for (char c : copy) {
            if (c == 'R')
                ++r;
            else if (c == 'G')
                ++g;
            else if (c == 'B')
                ++b;
            else if (!hasInvalid) {
                // Only the first foreign letter is reported: "RXYB" names X.
                hasInvalid = true;
                invalid = c;
            }
        }
        if (hasInvalid) {
            std::snprintf(buffer, sizeof(buffer), "has invalid color %c", invalid);
            reason = buffer;
        } else if (r != 1 || g != 2 || b != 1) {
            reason = "has incorrect color counts";
        } else {
            // The counts are right but the greens share a row or column, as in "GGRB" or "RGBG".
            reason = "green pixels are not diagonal";
        }
    }
    return ErrorValue("Invalid pattern '%s'. Pattern must have four components of type R, G and B (but %s)",
                      copy.c_str(), reason.c_str());
}
