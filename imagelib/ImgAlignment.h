#pragma once
// Alignment record of image planes: where the first element starts, how rows are rounded and padded,
// and how many spare rows an allocation carries.

#include <cstdint>
#include <string>

namespace Orvik {

struct ImgAlignment {
    // The address of the first element is a multiple of this many bytes (at least 1).
    int32_t imagestart;
    // Row length in bytes is rounded up with the mask -scanlinestart (at least 1; exact multiples
    // only for powers of two).
    int32_t scanlinestart;
    // Minimum bytes of padding behind each row, rounded up to whole elements.
    int32_t scanlinepad;
    // Row-count granularity of an allocation; values below 1 count as 1.
    int32_t linesmultiple;
    // Rows allocated beyond the granularity.
    int32_t extralines;

    // (64,16,0,8,1)
    ImgAlignment();
    // A record from its five fields, in field order; not validated until it is copied.
    ImgAlignment(int32_t imagestart, int32_t scanlinestart, int32_t scanlinepad, int32_t linesmultiple,
                 int32_t extralines);
    // Copying validates the source and throws ErrorValue when scanlinestart or imagestart is below 1.
    ImgAlignment(const ImgAlignment& other);
    ImgAlignment& operator=(const ImgAlignment& other);

    // (1,1,0,1,0): carried by images whose planes they did not allocate themselves.
    static ImgAlignment unaligned();

    // "(imagestart,scanlinestart,scanlinepad,linesmultiple,extralines)"
    std::string toString() const;

    bool operator==(const ImgAlignment& other) const;
    // True when any field differs; compared in field order.
    bool operator!=(const ImgAlignment& other) const;

    // Throws the ErrorValue a copy of this record would throw.
    void validate() const;
};

} // namespace Orvik
