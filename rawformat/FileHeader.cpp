#include "rawformat/FileHeader.h"

#include <cmath>
#include <cstring>

#include "rawformat/FrameRates.h"

namespace KorvanePrivate {

namespace {

using KorvaneMeta::VexaFileHeaderV3;

std::uint32_t loadOldU32(const std::uint8_t* oldHeader, std::size_t offset) {
    const std::uint8_t* p = oldHeader + offset;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Two decimal digits in one byte (tens in the high nibble); false when a nibble is above 9.
bool decodeBcdByte(std::uint32_t byte, std::uint32_t& value) {
    const std::uint32_t tens = (byte >> 4) & 0xF;
    const std::uint32_t ones = byte & 0xF;
    if (tens > 9 || ones > 9) {
        return false;
    }
    value = tens * 10 + ones;
    return true;
}

// Settings defaults of a converted header: the old layout carries none of them.
constexpr std::uint32_t kDefaultExposureIndex = 200;
constexpr float kDefaultPixelAspect = 1.0f;
constexpr std::uint32_t kDefaultCrispness = 100;
constexpr std::uint32_t kDefaultColorTemperature = 5600;
constexpr std::uint32_t kCameraFlagK31 = 1;

}  // namespace

Korvane::ErrorValue convertOldHeader(VexaFileHeaderV3& header, const std::uint8_t* oldHeader) {
    std::memset(&header, 0, sizeof header);
    header.setHeaderLength(loadOldU32(oldHeader, kOldHeaderLengthOffset));
    header.setImageWidth(loadOldU32(oldHeader, kOldWidthOffset));
    header.setImageHeight(loadOldU32(oldHeader, kOldHeightOffset));
    // The old version number is the data type: version 1 frames are 12-bit packed, version 2 16-bit.
    header.setImageDataType(loadOldU32(oldHeader, kOldVersionOffset));
    header.setField32(0);

    header.setExposureIndex(kDefaultExposureIndex);
    header.setPixelAspectRatio(kDefaultPixelAspect);
    header.setCrispness(kDefaultCrispness);
    header.setColorTemperature(kDefaultColorTemperature);
    header.setTint(0.0f);
    header.setWbGainRed(0.0f);
    header.setWbGainGreen(0.0f);
    header.setWbGainBlue(0.0f);
    header.setWbGainsValid(1);
    header.setCameraFlag(kCameraFlagK31);

    // Frame rate and time code, in unsigned 32-bit arithmetic (wrapping, never undefined).
    const std::uint32_t rate = loadOldU32(oldHeader, kOldFrameRateOffset);
    const std::uint32_t timeCode = loadOldU32(oldHeader, kOldTimeCodeOffset);
    const std::uint32_t rateTimes1000 = rate * 1000u;
    header.setFrameRate(rateTimes1000);
    header.setTimeCode(timeCode);
    header.setFrameRateAndFlag(rateTimes1000 & 0x7FFFFFFFu);
    header.setField436(0);

    Korvane::ErrorValue result;
    std::uint32_t hh = 0, mm = 0, ss = 0, ff = 0;
    if (decodeBcdByte(timeCode >> 24, hh) && decodeBcdByte((timeCode >> 16) & 0xFF, mm) &&
        decodeBcdByte((timeCode >> 8) & 0xFF, ss) && decodeBcdByte(timeCode & 0xFF, ff)) {
        header.setTimeCodeFrameCount(((hh * 60u + mm) * 60u + ss) * rate + ff);
    } else {
        result.setError("Error reading meta data: time code 0x%08X of the version %u header is not binary-coded "
                        "decimal",
                        static_cast<unsigned>(timeCode), static_cast<unsigned>(loadOldU32(oldHeader, kOldVersionOffset)));
    }

    const double fps = static_cast<double>(header.frameRate()) / 1000.0;
    if (!isStandardFrameRate(fps)) {
        // A standard rate is positive and small, so rounding half away from zero fits 32 bits.
        header.setFrameRate(static_cast<std::uint32_t>(std::round(nearestStandardFrameRate(fps) * 1000.0)));
    }
    return result;
}

Korvane::ErrorValue readFileHeader(VexaFileHeaderV3& header, const void* buffer) {
    try {
        if (buffer == nullptr) {
            std::memset(&header, 0, sizeof header);
            return Korvane::ErrorValue("Error reading meta data from buffer: no data");
        }
        std::memcpy(&header, buffer, kHeaderSizeV3);
        const std::uint32_t version = header.headerVersion();
        if (version == 3) {
            return Korvane::ErrorValue();
        }
        if (version != 1 && version != 2) {
            return Korvane::ErrorValue("Error reading meta data from file. Incorrect version %d of KORVANE data",
                                       static_cast<int>(version));
        }
        // The old header is the first 512 bytes of what was just copied.
        std::uint8_t oldHeader[kHeaderSizeOld];
        std::memcpy(oldHeader, header.bytes(), sizeof oldHeader);
        return convertOldHeader(header, oldHeader);
    } catch (...) {
        return Korvane::ErrorValue("Error reading meta data from buffer. Unknown exception.");
    }
}

Korvane::ErrorValue readFileHeader(VexaFileHeaderV3& header, std::FILE* file) {
    try {
        std::memset(&header, 0, sizeof header);
        if (file == nullptr) {
            return Korvane::ErrorValue("Error reading meta data from file: no file");
        }
        Korvane::ErrorValue result;
        const long start = std::ftell(file);
        // Byte-wise so that a short read says exactly which bytes arrived; the rest stay zero.
        const std::size_t got = std::fread(header.bytes(), 1, kHeaderSizeV3, file);
        if (got != kHeaderSizeV3) {
            result.setError("Error reading meta data from file (result from fread =  %d)",
                            static_cast<int>(got / kHeaderSizeV3));
        }
        const std::uint32_t version = header.headerVersion();
        if (version == 3) {
            return result;
        }
        if (version != 1 && version != 2) {
            return result.setError("Error reading meta data from file. Incorrect version of KORVANE data");
        }
        std::uint8_t oldHeader[kHeaderSizeOld];
        std::memset(oldHeader, 0, sizeof oldHeader);
        if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) {
            // The old header is all in hand; only the position after it cannot be restored.
            std::memcpy(oldHeader, header.bytes(), sizeof oldHeader);
            result.setError("Error reading meta data from file (cannot return to the start of the frame)");
        } else {
            const std::size_t gotOld = std::fread(oldHeader, 1, kHeaderSizeOld, file);
            if (gotOld != kHeaderSizeOld) {
                std::memset(oldHeader + gotOld, 0, kHeaderSizeOld - gotOld);
                result.setError("Error reading meta data from file (result from fread =  %d)",
                                static_cast<int>(gotOld / kHeaderSizeOld));
            }
        }
        Korvane::ErrorValue converted = convertOldHeader(header, oldHeader);
        if (converted.isError()) {
            return converted;
        }
        return result;
    } catch (...) {
        return Korvane::ErrorValue("Error reading meta data from file. Unknown exception.");
    }
}

}  // namespace KorvanePrivate
