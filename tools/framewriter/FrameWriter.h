#pragma once
// Synthetic raw frames for tests, benchmarks and the example host: a header of version 1, 2 or 3
// followed by sensor data, 12-bit packed or 16-bit samples. Errors are thrown as
// std::invalid_argument / std::runtime_error (this is tooling, not the library).
#include <korvane/KorvaneTypes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KorvaneTools {

constexpr std::size_t kHeaderSizeV3 = 4096;
constexpr std::size_t kHeaderSizeOld = 512;

// Data types of the header's bytes 28-31.
constexpr std::uint32_t kDataType12BitPacked = 1;
constexpr std::uint32_t kDataType16Bit = 2;

struct FrameSpec {
    std::uint32_t headerVersion = 3;  // 1, 2 or 3; any other value is written as given (for bad input)
    std::uint32_t width = 16;
    std::uint32_t height = 8;
    // Version 3 only: 1 packs the samples in 12 bits, any other type writes them as 16-bit
    // little-endian samples. Version 1 frames are always packed, version 2 frames always 16-bit.
    std::uint32_t dataType = kDataType12BitPacked;
    // Frames per second. Version 3 stores it times 1000, rounded; versions 1 and 2 store whole
    // frames per second, rounded.
    double frameRate = 24.0;
    // Binary-coded decimal time code (see makeTimeCode); written unchanged.
    std::uint32_t timeCode = 0;
    // Offset of the image data; 0 means the header's own size (4096, or 512 for versions 1 and 2).
    std::uint32_t headerLength = 0;
    // Version 3 only: a last look at the header before it is written (settings fields, odd values).
    std::function<void(KorvaneMeta::VexaFileHeaderV3&)> editHeader;
};

// Binary-coded decimal time code hh:mm:ss:ff (each below 100).
std::uint32_t makeTimeCode(unsigned hours, unsigned minutes, unsigned seconds, unsigned frames);
// "hh:mm:ss:ff" into a time code; false when the text is not four numbers below 100.
bool parseTimeCode(const std::string& text, std::uint32_t& timeCode);

// Frame count of a time code at a whole frame rate: ((hh * 60 + mm) * 60 + ss) * rate + ff.
std::uint32_t timeCodeFrameCount(std::uint32_t timeCode, std::uint32_t wholeRate);

// The header bytes of a frame: 4096 for version 3, 512 for the old versions, then zeros up to
// the header length when that is longer.
std::vector<std::uint8_t> makeHeader(const FrameSpec& frameSpec);

enum class Pattern {
    Ramp,   // (x * 16 + y * 7) mod 4096: every column differs, rows shift
    Noise,  // pseudo-random 12-bit values from the seed
    Flat,   // one value everywhere
    Bayer,  // one level per site of a 2x2 pattern (R G / G B): 3000, 2000, 1000
};
// width * height 12-bit samples, row after row.
std::vector<std::uint16_t> makePattern(std::uint32_t width, std::uint32_t height, Pattern pattern,
                                       std::uint32_t seedOrValue = 1);
// "ramp", "noise", "flat", "bayer"; false for any other name.
bool parsePattern(const std::string& name, Pattern& pattern);

// Packs 12-bit samples, eight into every three little-endian 32-bit words w0, w1, w2. Seen as the
// 96-bit number M = w0 * 2^64 + w1 * 2^32 + w2, the samples form four pairs of 24 bits from the top
// (p0 p1 in bits 72-95, p2 p3 in 48-71, p4 p5 in 24-47, p6 p7 in 0-23), the first sample of each
// pair in the lower 12 bits. Only the low 12 bits of each sample are kept. A last incomplete group
// of eight is completed with zero samples. out is replaced by ceil(count / 8) * 12 bytes.
void pack12Bit(const std::uint16_t* samples, std::size_t count, std::vector<std::uint8_t>& out);

// Header followed by the samples (width * height of them), packed or 16-bit by the data type.
std::vector<std::uint8_t> makeFrame(const FrameSpec& frameSpec, const std::vector<std::uint16_t>& samples);

// Writes bytes to a file; throws std::runtime_error on failure.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace KorvaneTools
