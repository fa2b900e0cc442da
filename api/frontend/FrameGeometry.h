#pragma once
// The size checks of a raw frame, made from its header before anything is allocated: the frame's
// width, height and header length come from the file, so every size is computed in checked 64-bit
// arithmetic from capped values.
#include <cstdint>

#include <korvane/KorvaneTypes.h>

namespace KorvanePrivate {

// The largest width and height the decoder takes (the sensors of the format are well below).
constexpr std::uint32_t kMaxFrameSide = 16384;
constexpr std::uint64_t kMinInputSize = 4096;

// Bytes a frame of the header's geometry and data type occupies, header included. Fails for data
// types other than 12-bit packed (1) and 16-bit (2) and for a width or height outside 1 to
// kMaxFrameSide, with the decoder's messages.
Korvane::ErrorValue frameByteCount(const KorvaneMeta::VexaFileHeaderV3& header, std::uint64_t& bytes);

}  // namespace KorvanePrivate
