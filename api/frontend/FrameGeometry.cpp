/*
 * Works out a raw frame's size from its header, checking data type first, then the sides, and only
 * then multiplying. The count is zeroed on entry, so every error return leaves 0 in it.
 */
#include "api/frontend/FrameGeometry.h"

namespace KorvanePrivate {

Korvane::ErrorValue frameByteCount(const KorvaneMeta::VexaFileHeaderV3& header, std::uint64_t& bytes) {
    bytes = 0;
    const std::uint32_t type = header.imageDataType();
    if (type == 4) return Korvane::ErrorValue("VEXA_IT_BAYER16BIT not implemented yet !");
    if (type != 1 && type != 2) return Korvane::ErrorValue("Unknown data type %d!", static_cast<int>(type));
    const std::uint32_t w = header.imageWidth(), h = header.imageHeight();
    if (w < 1 || h < 1 || w > kMaxFrameSide || h > kMaxFrameSide)
        return Korvane::ErrorValue("Image size %u x %u in the header is outside the supported range 1 .. %u", w, h,
                                   kMaxFrameSide);
    const std::uint64_t samples = static_cast<std::uint64_t>(w) * h;  // at most 2^28
    // 12-bit packing: three bytes per two samples, counted as the format does (samples * 3 / 4
    // words of 16 bits).
    const std::uint64_t data = type == 1 ? samples * 3 / 4 * 2 : samples * 2;
    // Packed data counts whole 16-bit words: 6 samples give 6 * 3 / 4 = 4 words, so 8 bytes are
    // added to the header length.
    bytes = static_cast<std::uint64_t>(header.headerLength()) + data;
    return Korvane::ErrorValue();
}

}  // namespace KorvanePrivate
