/*
 * Builds, checks, compares and prints alignment records, with copying as the checkpoint: the
 * five-value constructor accepts anything, and a bad record throws when it is copied or assigned.
 * The image class relies on the comparison to decide whether adjust must allocate again.
 */
#include "imagelib/ImgAlignment.h"

#include "foundation/ErrorValue.h"

namespace Orvik {

ImgAlignment::ImgAlignment() : imagestart(64), scanlinestart(16), scanlinepad(0), linesmultiple(8), extralines(1) {}

ImgAlignment::ImgAlignment(int32_t imagestart_, int32_t scanlinestart_, int32_t scanlinepad_,
                           int32_t linesmultiple_, int32_t extralines_)
    : imagestart(imagestart_), scanlinestart(scanlinestart_), scanlinepad(scanlinepad_),
      linesmultiple(linesmultiple_), extralines(extralines_) {}

ImgAlignment::ImgAlignment(const ImgAlignment& other)
    : imagestart(other.imagestart), scanlinestart(other.scanlinestart), scanlinepad(other.scanlinepad),
      linesmultiple(other.linesmultiple), extralines(other.extralines) {
    // Throwing here, after the fields are set, still leaves no object behind, since the
    // constructor has not finished.
    other.validate();
}

ImgAlignment& ImgAlignment::operator=(const ImgAlignment& other) {
    // Checked before the first field changes, so a rejected source leaves this record as it was.
    other.validate();
    imagestart = other.imagestart;
    scanlinestart = other.scanlinestart;
    scanlinepad = other.scanlinepad;
    linesmultiple = other.linesmultiple;
    extralines = other.extralines;
    return *this;
}

// Zero or negative values in the other three fields pass. For (0,0,0,1,0) the message names
// scanlinestart, which is tested first.
void ImgAlignment::validate() const {
    if (scanlinestart < 1)
        throw ErrorValue("invalid alignment (%s): scanlinestart shall _not_ be < 1!", toString().c_str());
    if (imagestart < 1)
        throw ErrorValue("invalid alignment (%s): imagestart shall _not_ be < 1!", toString().c_str());
}

ImgAlignment ImgAlignment::unaligned() { return ImgAlignment(1, 1, 0, 1, 0); }

std::string ImgAlignment::toString() const {
    return "(" + std::to_string(imagestart) + "," + std::to_string(scanlinestart) + "," +
           std::to_string(scanlinepad) + "," + std::to_string(linesmultiple) + "," + std::to_string(extralines) +
           ")";
}

bool ImgAlignment::operator==(const ImgAlignment& o) const { return !(*this != o); }

bool ImgAlignment::operator!=(const ImgAlignment& o) const {
    return imagestart != o.imagestart || scanlinestart != o.scanlinestart || scanlinepad != o.scanlinepad ||
           linesmultiple != o.linesmultiple || extralines != o.extralines;
}

} // namespace Orvik
