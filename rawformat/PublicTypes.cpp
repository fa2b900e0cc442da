/*
 * Implements the public value types: an error value with a formatted message, a three-channel
 * 16-bit image, a metadata record over a file header, and the version record. An image either owns
 * its buffers or describes memory mapped from the caller, and mOwnsData decides whether reset()
 * frees the base pointers. Its allocating and mapping methods first reset the image, then validate
 * the request, and fill in dimensions and channel descriptors only after validation passes.
 * Failures come back as ErrorValue results, so a caller has to test isError() before using the
 * image.
 */
#include "rawformat/PublicTypes.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "rawformat/Revision.h"

namespace Korvane {

// ---------------------------------------------------------------------------------------------
// ErrorValue

void ErrorValue::fmtString(char* target, const char* fmt, va_list args) {
    // The text is built in a local buffer because an argument may point into target itself, as
    // when an error is set again from its own message. Target must have room for kMessageSize
    // bytes, since the whole buffer is copied, not just the text.
    char buffer[kMessageSize];
    // Clearing first makes a null format yield an empty message instead of stack contents.
    std::memset(buffer, 0, sizeof buffer);
    if (fmt != nullptr) {
        // vsnprintf cuts at kMessageSize - 1 characters and always terminates.
        std::vsnprintf(buffer, sizeof buffer, fmt, args);
    }
    std::memcpy(target, buffer, sizeof buffer);
}

ErrorValue::ErrorValue() : mCode(0), mIsError(false) { std::memset(mMessage, 0, sizeof mMessage); }

ErrorValue::ErrorValue(const char* fmt, ...) : mCode(0), mIsError(true) {
    va_list args;
    va_start(args, fmt);
    fmtString(mMessage, fmt, args);
    va_end(args);
}

ErrorValue::ErrorValue(int code, const char* fmt, ...) : mCode(code), mIsError(true) {
    va_list args;
    va_start(args, fmt);
    fmtString(mMessage, fmt, args);
    va_end(args);
}

ErrorValue::ErrorValue(const ErrorValue& other) : mCode(other.mCode), mIsError(other.mIsError) {
    std::memcpy(mMessage, other.mMessage, sizeof mMessage);
}

ErrorValue& ErrorValue::operator=(const ErrorValue& other) {
    if (this != &other) {
        // Unlike the copy constructor, which copies the full array, assignment copies only the
        // text and its terminator. For "abc", n is 3, four bytes are written, and the bytes after
        // them keep their old values.
        mCode = other.mCode;
        // The text up to its terminator; the message array always holds one.
        const void* end = std::memchr(other.mMessage, '\0', sizeof mMessage);
        // Without a terminator, n falls back to the last index, so the write of '\0' below stays
        // inside the array and the text loses its last character.
        const std::size_t n = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - other.mMessage)
                                             : sizeof mMessage - 1;
        std::memcpy(mMessage, other.mMessage, n);
        mMessage[n] = '\0';
        mIsError = other.mIsError;
    }
    return *this;
}

ErrorValue::~ErrorValue() = default;

// Changes this object and also returns a copy of it, so a function can set an error and return it
// in one statement. The code is reset to 0, so a code from an earlier error does not survive.
ErrorValue ErrorValue::setError(const char* fmt, ...) {
    mCode = 0;
    mIsError = true;
    va_list args;
    va_start(args, fmt);
    fmtString(mMessage, fmt, args);
    va_end(args);
    return *this;
}

ErrorValue ErrorValue::setError(int code, const char* fmt, ...) {
    mCode = code;
    mIsError = true;
    va_list args;
    va_start(args, fmt);
    fmtString(mMessage, fmt, args);
    va_end(args);
    return *this;
}

void ErrorValue::clearError() {
    mCode = 0;
    mIsError = false;
    std::memset(mMessage, 0, sizeof mMessage);
}

// Pairs with operator delete below: memory comes from malloc and must go back through free, so the
// two have to change together. Failure throws a string literal, which a handler for std::bad_alloc
// does not catch.
void* ErrorValue::operator new(std::size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) {
        throw "ErrorValue allocation error";
    }
    return p;
}

void ErrorValue::operator delete(void* p) noexcept { std::free(p); }

// ---------------------------------------------------------------------------------------------
// RgbImageData

namespace {

// In bytes. allocPlane adds 63 spare bytes, one less than this value, so raising the alignment
// means raising that number too.
constexpr std::uintptr_t kPlaneAlignment = 64;

// Moves p up to the next 64-byte boundary. An address 16 bytes past a boundary gets 48 bytes of
// padding. The outer modulo turns the 64 computed for an already aligned address into 0. The
// result must not be passed to delete[], which needs the original pointer.
unsigned short* alignUp(unsigned short* p) {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t pad = (kPlaneAlignment - a % kPlaneAlignment) % kPlaneAlignment;
    return reinterpret_cast<unsigned short*>(reinterpret_cast<unsigned char*>(p) + pad);
}

// Red, green and blue sample offsets (in samples) of an interleaved pixel; false for an unknown order.
bool interleavedOffsets(const char* order, int offsets[3]) {
    if (order == nullptr) {
        return false;
    }
    if (std::strcmp(order, "RGB") == 0) {
        offsets[0] = 0;
        offsets[1] = 1;
        offsets[2] = 2;
        return true;
    }
    // In memory blue comes first here, so red is found two samples in and blue at the start. The
    // match is exact, so lower-case names are refused.
    if (std::strcmp(order, "BGR") == 0) {
        offsets[0] = 2;
        offsets[1] = 1;
        offsets[2] = 0;
        return true;
    }
    return false;
}

// Passing a null pointer to %s is undefined behavior, so error messages route the color order
// through this.
const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

// Computes the row stride in bytes of a layout with bytesPerPixel per column; refuses a negative
// dimension or padding and a stride that does not fit the 32-bit row stride field.
ErrorValue checkLayout(const char* operation, int height, int width, int rowPadding, int bytesPerPixel,
                       std::int32_t& rowStride) {
    if (height < 0 || width < 0 || rowPadding < 0) {
        return ErrorValue("%s: height %d, width %d and row padding %d must not be negative", operation, height,
                          width, rowPadding);
    }
    // Widened to 64 bits before multiplying, so the range test below sees the true value. At 6
    // bytes a pixel without padding, a width of 357913941 gives 2147483646 and fits, while one
    // more column gives 2147483652 and is refused.
    const std::int64_t stride = static_cast<std::int64_t>(width) * bytesPerPixel + rowPadding;
    if (stride > INT32_MAX) {
        return ErrorValue("%s: a row of width %d with row padding %d does not fit in %d bytes", operation, width,
                          rowPadding, INT32_MAX);
    }
    rowStride = static_cast<std::int32_t>(stride);
    return ErrorValue();
}

// Bytes from the first sample to one past the last sample of a buffer holding height rows of
// rowBytes samples' worth of pixels, rowStride bytes apart (the last row needs no padding).
std::uint64_t bytesNeeded(int height, std::int32_t rowStride, std::uint64_t rowBytes) {
    // Tested first because height - 1 would be -1 for an empty image and turn into a huge unsigned
    // number.
    if (height == 0 || rowBytes == 0) {
        return 0;
    }
    // Three rows of 16 bytes, 20 bytes apart, need 2 * 20 + 16 = 56 bytes rather than 60.
    return static_cast<std::uint64_t>(height - 1) * static_cast<std::uint64_t>(rowStride) + rowBytes;
}

// The row stride of an interleaved layout (6 bytes a pixel) and the sample offsets of its color order.
ErrorValue checkInterleavedLayout(const char* operation, int height, int width, int rowPadding, const char* colorOrder,
                                  std::int32_t& rowStride, int offsets[3]) {
    // Six bytes are three 16-bit samples. Dimensions are checked before the color order, so when
    // both are bad the layout error is the one reported.
    ErrorValue err = checkLayout(operation, height, width, rowPadding, 6, rowStride);
    if (err.isError()) {
        return err;
    }
    if (!interleavedOffsets(colorOrder, offsets)) {
        return ErrorValue("Invalid color order %s", printable(colorOrder));
    }
    return ErrorValue();
}

// Refuses a mapped buffer (or, planar, each of the three buffers) of size samples that cannot hold
// height rows of width pixels rowStride bytes apart; a size of 0 is not checked.
ErrorValue checkMappedSize(bool planar, std::uint64_t size, int height, int width, int rowPadding,
                           std::int32_t rowStride) {
    const std::uint64_t needed = bytesNeeded(height, rowStride, static_cast<std::uint64_t>(width) * (planar ? 2 : 6));
    // Size counts 16-bit samples, so the byte count is halved, rounding up. Two interleaved rows
    // of 4 pixels with 3 bytes of padding have a stride of 27 and need 27 + 24 = 51 bytes, hence
    // at least 26 samples.
    if (size != 0 && size < (needed + 1) / 2) {
        return ErrorValue("map: %s of %llu samples %s too small for %d rows of %d pixels with row padding %d "
                          "(needs %llu samples)",
                          planar ? "buffers" : "buffer", static_cast<unsigned long long>(size), planar ? "are" : "is",
                          height, width, rowPadding, static_cast<unsigned long long>((needed + 1) / 2));
    }
    return ErrorValue();
}

// Allocates one owned buffer of height rows rowStride bytes apart, with room to align its start.
ErrorValue allocPlane(std::int32_t rowStride, int height, int plane, unsigned short*& base) {
    // The 63 extra bytes cover the largest shift alignUp can make. Ten rows of 200 bytes ask for
    // 2063 bytes, which become 1032 samples. Because of this slack, even a height of 0 requests a
    // non-empty buffer. The samples are left uninitialized.
    const std::uint64_t bytes = static_cast<std::uint64_t>(rowStride) * static_cast<std::uint64_t>(height) + 63;
    // Buffers are counted in 16-bit samples; round the byte count up.
    base = new (std::nothrow) unsigned short[(bytes + 1) / 2];
    if (base == nullptr) {
        return ErrorValue("Failed to allocate %llu bytes for color plane %d", static_cast<unsigned long long>(bytes),
                          plane);
    }
    return ErrorValue();
}

}  // namespace

RgbImageData::RgbImageData() : mWidth(0), mHeight(0), mPlaneBase{nullptr, nullptr, nullptr}, mOwnsData(false) {}

RgbImageData::~RgbImageData() { reset(); }

RgbImageData::RgbImageData(const RgbImageData& other)
    : mWidth(other.mWidth),
      mHeight(other.mHeight),
      mChannels{other.mChannels[0], other.mChannels[1], other.mChannels[2]},
      mPlaneBase{other.mPlaneBase[0], other.mPlaneBase[1], other.mPlaneBase[2]},
      mOwnsData(other.mOwnsData) {}

RgbImageData& RgbImageData::operator=(const RgbImageData& other) {
    if (this == &other) {
        return *this;
    }
    if (mOwnsData) {
        // Free what this image owns, except buffers the other image uses too (a copy of a copy).
        for (unsigned short*& base : mPlaneBase) {
            if (base == nullptr) {
                continue;
            }
            const bool shared =
                base == other.mPlaneBase[0] || base == other.mPlaneBase[1] || base == other.mPlaneBase[2];
            if (!shared) {
                delete[] base;
            }
            base = nullptr;
        }
    }
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    for (int c = 0; c < 3; ++c) {
        mChannels[c] = other.mChannels[c];
        mPlaneBase[c] = other.mPlaneBase[c];
    }
    mOwnsData = other.mOwnsData;
    return *this;
}

// Returns the image to the empty state, and frees the buffers only if they are owned. An
// interleaved image has just its first base pointer set; deleting the two null ones does nothing.
void RgbImageData::reset() {
    if (mOwnsData) {
        for (unsigned short* base : mPlaneBase) {
            delete[] base;
        }
    }
    mWidth = 0;
    mHeight = 0;
    for (int c = 0; c < 3; ++c) {
        mChannels[c].reset();
        mPlaneBase[c] = nullptr;
    }
    // Cleared together with the base pointers, so a second reset(), such as the one in the
    // destructor, has nothing left to free.
    mOwnsData = false;
}

bool RgbImageData::isPlanar() const {
    return mChannels[0].elementStride == 1 && mChannels[1].elementStride == 1 && mChannels[2].elementStride == 1;
}

// Recognizes the layout from the descriptors alone: each channel steps three samples per pixel,
// and green and blue start one and two samples after red. The comparison is in bytes, so one
// sample is 2. Row strides are not looked at.
bool RgbImageData::isInterleavedRGB() const {
    const unsigned char* r = reinterpret_cast<const unsigned char*>(mChannels[0].data);
    const unsigned char* g = reinterpret_cast<const unsigned char*>(mChannels[1].data);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(mChannels[2].data);
    return mChannels[0].elementStride == 3 && mChannels[1].elementStride == 3 && mChannels[2].elementStride == 3 &&
           r != nullptr && g == r + 2 && b == g + 2;
}

// The mirror of the RGB test, anchored at blue: green lies one sample after it and red two.
bool RgbImageData::isInterleavedBGR() const {
    const unsigned char* r = reinterpret_cast<const unsigned char*>(mChannels[0].data);
    const unsigned char* g = reinterpret_cast<const unsigned char*>(mChannels[1].data);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(mChannels[2].data);
    return mChannels[0].elementStride == 3 && mChannels[1].elementStride == 3 && mChannels[2].elementStride == 3 &&
           b != nullptr && g == b + 2 && r == g + 2;
}

void RgbImageData::zero() {}

ErrorValue RgbImageData::allocPlanarImage(int height, int width, int rowPadding) {
    // Runs before validation, so a refused request leaves an empty image, not the previous one.
    reset();
    std::int32_t rowStride = 0;
    ErrorValue err = checkLayout("allocPlanarImage", height, width, rowPadding, 2, rowStride);
    if (err.isError()) {
        return err;
    }
    // Set before the first allocation, so that if a later plane fails, reset() frees the planes
    // already stored. If plane 2 fails, planes 0 and 1 are released and the image ends up empty.
    mOwnsData = true;
    mWidth = width;
    mHeight = height;
    for (int plane = 0; plane < 3; ++plane) {
        unsigned short* base = nullptr;
        err = allocPlane(rowStride, height, plane, base);
        if (err.isError()) {
            reset();
            return err;
        }
        // The pointer as allocated is kept for delete[], while the channel descriptor gets the
        // aligned start of the same buffer.
        mPlaneBase[plane] = base;
        mChannels[plane] = ChannelData(alignUp(base), 1, rowStride);
    }
    return ErrorValue();
}

ErrorValue RgbImageData::allocInterleavedImage(int height, int width, const char* colorOrder, int rowPadding) {
    reset();
    std::int32_t rowStride = 0;
    int offsets[3];
    ErrorValue err = checkInterleavedLayout("allocInterleavedImage", height, width, rowPadding, colorOrder, rowStride,
                                            offsets);
    if (err.isError()) {
        return err;
    }
    mOwnsData = true;
    mWidth = width;
    mHeight = height;
    unsigned short* base = nullptr;
    err = allocPlane(rowStride, height, 0, base);
    if (err.isError()) {
        reset();
        return err;
    }
    // One buffer holds the three colors, so only the first base pointer is set; storing it in the
    // others as well would make reset() delete it more than once.
    mPlaneBase[0] = base;
    unsigned short* start = alignUp(base);
    for (int c = 0; c < 3; ++c) {
        // The offsets are in samples: for "BGR", red starts at start + 2 and blue at start. The
        // channels share one row stride, which is in bytes.
        mChannels[c] = ChannelData(start + offsets[c], 3, rowStride);
    }
    return ErrorValue();
}

// Takes the descriptors as they are: strides and pointers are not checked, only the dimensions. No
// base pointer is recorded and ownership stays off, so reset() will not free the mapped memory.
ErrorValue RgbImageData::map(const ChannelData& red, const ChannelData& green, const ChannelData& blue, int height,
                             int width) {
    // Copy first: the descriptors may be this image's own channels.
    const ChannelData channels[3] = {red, green, blue};
    reset();
    if (height < 0 || width < 0) {
        return ErrorValue("map: height %d and width %d must not be negative", height, width);
    }
    mWidth = width;
    mHeight = height;
    for (int c = 0; c < 3; ++c) {
        mChannels[c] = channels[c];
    }
    return ErrorValue();
}

ErrorValue RgbImageData::map(unsigned short* data, std::uint64_t size, int height, int width, const char* colorOrder,
                             int rowPadding) {
    reset();
    std::int32_t rowStride = 0;
    int offsets[3];
    ErrorValue err = checkInterleavedLayout("map", height, width, rowPadding, colorOrder, rowStride, offsets);
    if (err.isError()) {
        return err;
    }
    err = checkMappedSize(false, size, height, width, rowPadding, rowStride);
    if (err.isError()) {
        return err;
    }
    mWidth = width;
    mHeight = height;
    // Recorded although not owned. The reset() above left mOwnsData false, so this pointer is
    // never deleted here, and the caller must keep the memory alive while the image uses it.
    mPlaneBase[0] = data;
    for (int c = 0; c < 3; ++c) {
        mChannels[c] = ChannelData(data + offsets[c], 3, rowStride);
    }
    return ErrorValue();
}

ErrorValue RgbImageData::map(unsigned short* red, unsigned short* green, unsigned short* blue, std::uint64_t size,
                             int height, int width, int rowPadding) {
    reset();
    std::int32_t rowStride = 0;
    ErrorValue err = checkLayout("map", height, width, rowPadding, 2, rowStride);
    if (err.isError()) {
        return err;
    }
    // Size applies to each of the three buffers separately, not to their sum.
    err = checkMappedSize(true, size, height, width, rowPadding, rowStride);
    if (err.isError()) {
        return err;
    }
    mWidth = width;
    mHeight = height;
    unsigned short* planes[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        mPlaneBase[c] = planes[c];
        mChannels[c] = ChannelData(planes[c], 1, rowStride);
    }
    return ErrorValue();
}

// ---------------------------------------------------------------------------------------------
// RawImageMetadata

RawImageMetadata::RawImageMetadata() { std::memset(&mHeader, 0, sizeof mHeader); }

RawImageMetadata::~RawImageMetadata() = default;

RawImageMetadata::RawImageMetadata(const RawImageMetadata& other) { std::memcpy(&mHeader, &other.mHeader, sizeof mHeader); }

RawImageMetadata& RawImageMetadata::operator=(const RawImageMetadata& other) {
    // memmove allows source and destination to be the same, which makes self-assignment well
    // defined without a separate test.
    std::memmove(&mHeader, &other.mHeader, sizeof mHeader);
    return *this;
}

// Compares raw bytes, not field values, so a difference anywhere in the header, even in bytes that
// carry no meaning, makes two records unequal.
bool RawImageMetadata::operator==(const RawImageMetadata& other) const {
    return std::memcmp(&mHeader, &other.mHeader, sizeof mHeader) == 0;
}

bool RawImageMetadata::operator!=(const RawImageMetadata& other) const { return !(*this == other); }

// Looks only at the header bytes from kContentInfoBegin up to, but not including, kContentInfoEnd,
// so records that differ elsewhere still match.
bool RawImageMetadata::compareByContentInformation(const RawImageMetadata& other) const {
    using H = KorvaneMeta::VexaFileHeaderV3;
    return std::memcmp(mHeader.bytes() + H::kContentInfoBegin, other.mHeader.bytes() + H::kContentInfoBegin,
                       H::kContentInfoEnd - H::kContentInfoBegin) == 0;
}

// ---------------------------------------------------------------------------------------------
// Version

KorvaneVersion getKorvaneSDKVersion() { return KorvanePrivate::makeKorvaneVersion(KORVANE_REVISION_TEXT); }

// The pointer refers to the array inside version, so it is valid only as long as that object
// lives; do not keep the result for a temporary.
const char* asText(const KorvaneVersion& version) { return version.text; }

}  // namespace Korvane

namespace KorvanePrivate {

// The extern declaration in the header gives this constant external linkage; a const without it
// would be local to this file.
const char* const kBuildSiteWord = "Linux";

Korvane::KorvaneVersion makeKorvaneVersion(const char* revisionText) {
    Korvane::KorvaneVersion v;
    std::memset(&v, 0, sizeof v);
    v.version = 3.1;
    const char* rev = revisionText != nullptr ? revisionText : "";
    const std::size_t len = std::strlen(rev);
    const char last = len > 0 ? rev[len - 1] : '\0';
    // Only the last character decides: "1234M" becomes a development build with number 0, although
    // it starts with a valid number.
    if (last == 'M' || last == 'S' || last == 'P') {
        v.build = 0;
        std::snprintf(v.text, sizeof v.text, "%1.1f development build %s", v.version, kBuildSiteWord);
        return v;
    }
    // The leading decimal number of the text; out-of-range values are clamped to the 32-bit range.
    const long long parsed = std::strtoll(rev, nullptr, 10);
    // strtoll stops at the first character that is not part of a number, so "1200:1234" gives
    // 1200, and text without a leading number gives 0.
    v.build = static_cast<std::int32_t>(parsed > INT32_MAX ? INT32_MAX : parsed < INT32_MIN ? INT32_MIN : parsed);
    // Revision "1234" yields "3.1 build 1234 Linux"; zero and negative numbers yield "3.1
    // development build Linux" but stay in v.build.
    if (v.build > 0) {
        std::snprintf(v.text, sizeof v.text, "%1.1f build %d %s", v.version, v.build, kBuildSiteWord);
    } else {
        std::snprintf(v.text, sizeof v.text, "%1.1f development build %s", v.version, kBuildSiteWord);
    }
    return v;
}

}  // namespace KorvanePrivate
