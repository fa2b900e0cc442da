#pragma once
// Readers of the raw frame header. Both give the header in the 4096-byte version-3 layout; headers
// of versions 1 and 2 (512 bytes) are converted into it.
#include <korvane/KorvaneTypes.h>

#include <cstdint>
#include <cstdio>

namespace KorvanePrivate {

constexpr std::uint32_t kHeaderSizeV3 = 4096;
constexpr std::uint32_t kHeaderSizeOld = 512;

// Offsets of the fields of the 512-byte header of versions 1 and 2.
constexpr std::size_t kOldHeaderLengthOffset = 8;
constexpr std::size_t kOldVersionOffset = 12;
constexpr std::size_t kOldWidthOffset = 16;
constexpr std::size_t kOldHeightOffset = 20;
constexpr std::size_t kOldFrameRateOffset = 64;   // whole frames per second
constexpr std::size_t kOldTimeCodeOffset = 68;    // binary-coded decimal, as in version 3

// Reads the header of a frame in memory; buffer points at the frame, of which at least 4096 bytes
// are readable (the caller checks the size). Exactly those 4096 bytes are read. A version-3 header
// is copied as it is; versions 1 and 2 are converted. Any other version is an error and leaves the
// header as copied. Never throws.
Korvane::ErrorValue readFileHeader(KorvaneMeta::VexaFileHeaderV3& header, const void* buffer);

// Reads the header from an open binary file positioned at the start of the frame, and leaves the
// file positioned after the header (4096 bytes for version 3, 512 for versions 1 and 2). A read
// that ends early is an error; the header bytes it did not read are zero. Never throws.
Korvane::ErrorValue readFileHeader(KorvaneMeta::VexaFileHeaderV3& header, std::FILE* file);

// Fills header from the first 512 bytes of an old (version 1 or 2) frame: geometry, data type,
// the defaults of the settings, and the frame-rate and time-code fields. Both readers use it. The
// result is an error when the old time code is not binary-coded decimal (its frame count is then
// left 0).
Korvane::ErrorValue convertOldHeader(KorvaneMeta::VexaFileHeaderV3& header, const std::uint8_t* oldHeader);

}  // namespace KorvanePrivate
