#pragma once
// Public value types: results, images, metadata, version.
// Needs nothing but the standard library.
#include <korvane/KorvaneExport.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define KORVANE_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

namespace KorvaneMeta {

// The 4096-byte raw frame header, always in the version-3 layout (older 512-byte headers are
// converted into it on reading). Every field is a little-endian group of bytes; the accessors below
// read and write them byte by byte, so the header has no alignment and no padding, and the same
// bytes mean the same values on every host. Bytes that no accessor names pass through unchanged.
//
// Offsets (bytes, inclusive ranges):
//   8-11 header length (offset of the image data)   12-15 header version (3; 0 once converted)
//   20-23 width   24-27 height   28-31 image data type (1 = 12-bit packed, 2 = 16-bit, 4 refused)
//   32-35 written 0 by the conversion
//   84-351 content information (holds the processing and colour fields 88-199)
//   88-91 processing-settings version   92-95 colour temperature (K)   96-99 tint (float)
//   100-111 white-balance gains red, green, blue (float)   112-115 gains valid (1 = apply)
//   116-119 exposure index   188-191 colour mode   192-195 crispness x 100
//   196-199 pixel aspect ratio (float)   356-359 camera flag (1 = K31)
//   420-423 frame rate x 1000   424-427 time code (BCD hh:mm:ss:ff, frames in bits 0-7)
//   428-431 time code as a frame count   432-435 bits 0-30 frame rate x 1000, bit 31 a flag
//   436-439 written 0 by the conversion
struct VexaFileHeaderV3 {
    static constexpr std::size_t kSize = 4096;
    // Content information: the bytes compared by RawImageMetadata::compareByContentInformation.
    static constexpr std::size_t kContentInfoBegin = 84;
    static constexpr std::size_t kContentInfoEnd = 352;  // one past the last byte

    std::uint8_t reserved0[8];
    std::uint8_t headerLengthLE[4];
    std::uint8_t headerVersionLE[4];
    std::uint8_t reserved16[4];
    std::uint8_t imageWidthLE[4];
    std::uint8_t imageHeightLE[4];
    std::uint8_t imageDataTypeLE[4];
    std::uint8_t field32LE[4];
    std::uint8_t reserved36[52];
    std::uint8_t processingVersionLE[4];
    std::uint8_t colorTemperatureLE[4];
    std::uint8_t tintLE[4];
    std::uint8_t wbGainRedLE[4];
    std::uint8_t wbGainGreenLE[4];
    std::uint8_t wbGainBlueLE[4];
    std::uint8_t wbGainsValidLE[4];
    std::uint8_t exposureIndexLE[4];
    std::uint8_t reserved120[68];
    std::uint8_t colorModeLE[4];
    std::uint8_t crispnessLE[4];
    std::uint8_t pixelAspectRatioLE[4];
    std::uint8_t reserved200[156];
    std::uint8_t cameraFlagLE[4];
    std::uint8_t reserved360[60];
    std::uint8_t frameRateLE[4];
    std::uint8_t timeCodeLE[4];
    std::uint8_t timeCodeFrameCountLE[4];
    std::uint8_t frameRateAndFlagLE[4];
    std::uint8_t field436LE[4];
    std::uint8_t reserved440[3656];

    // Little-endian 32-bit load and store on a 4-byte field.
    static std::uint32_t loadU32(const std::uint8_t (&f)[4]) {
        return static_cast<std::uint32_t>(f[0]) | (static_cast<std::uint32_t>(f[1]) << 8) |
               (static_cast<std::uint32_t>(f[2]) << 16) | (static_cast<std::uint32_t>(f[3]) << 24);
    }
    static void storeU32(std::uint8_t (&f)[4], std::uint32_t v) {
        f[0] = static_cast<std::uint8_t>(v);
        f[1] = static_cast<std::uint8_t>(v >> 8);
        f[2] = static_cast<std::uint8_t>(v >> 16);
        f[3] = static_cast<std::uint8_t>(v >> 24);
    }
    // IEEE single precision, stored as the little-endian bits of the value.
    static float loadF32(const std::uint8_t (&f)[4]) {
        const std::uint32_t bits = loadU32(f);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    static void storeF32(std::uint8_t (&f)[4], float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        storeU32(f, bits);
    }

    // Whole header as bytes (the struct is exactly the 4096 bytes, with no padding).
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    // A 32-bit little-endian value at any offset (offset + 4 <= 4096; not checked).
    std::uint32_t u32At(std::size_t offset) const {
        const std::uint8_t* p = bytes() + offset;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    void setU32At(std::size_t offset, std::uint32_t v) {
        std::uint8_t* p = bytes() + offset;
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }

    std::uint32_t headerLength() const { return loadU32(headerLengthLE); }
    void setHeaderLength(std::uint32_t v) { storeU32(headerLengthLE, v); }
    std::uint32_t headerVersion() const { return loadU32(headerVersionLE); }
    void setHeaderVersion(std::uint32_t v) { storeU32(headerVersionLE, v); }
    std::uint32_t imageWidth() const { return loadU32(imageWidthLE); }
    void setImageWidth(std::uint32_t v) { storeU32(imageWidthLE, v); }
    std::uint32_t imageHeight() const { return loadU32(imageHeightLE); }
    void setImageHeight(std::uint32_t v) { storeU32(imageHeightLE, v); }
    std::uint32_t imageDataType() const { return loadU32(imageDataTypeLE); }
    void setImageDataType(std::uint32_t v) { storeU32(imageDataTypeLE, v); }
    std::uint32_t field32() const { return loadU32(field32LE); }
    void setField32(std::uint32_t v) { storeU32(field32LE, v); }

    std::uint32_t processingVersion() const { return loadU32(processingVersionLE); }
    void setProcessingVersion(std::uint32_t v) { storeU32(processingVersionLE, v); }
    std::uint32_t colorTemperature() const { return loadU32(colorTemperatureLE); }
    void setColorTemperature(std::uint32_t v) { storeU32(colorTemperatureLE, v); }
    float tint() const { return loadF32(tintLE); }
    void setTint(float v) { storeF32(tintLE, v); }
    float wbGainRed() const { return loadF32(wbGainRedLE); }
    void setWbGainRed(float v) { storeF32(wbGainRedLE, v); }
    float wbGainGreen() const { return loadF32(wbGainGreenLE); }
    void setWbGainGreen(float v) { storeF32(wbGainGreenLE, v); }
    float wbGainBlue() const { return loadF32(wbGainBlueLE); }
    void setWbGainBlue(float v) { storeF32(wbGainBlueLE, v); }
    std::uint32_t wbGainsValid() const { return loadU32(wbGainsValidLE); }
    void setWbGainsValid(std::uint32_t v) { storeU32(wbGainsValidLE, v); }
    std::uint32_t exposureIndex() const { return loadU32(exposureIndexLE); }
    void setExposureIndex(std::uint32_t v) { storeU32(exposureIndexLE, v); }
    std::uint32_t colorMode() const { return loadU32(colorModeLE); }
    void setColorMode(std::uint32_t v) { storeU32(colorModeLE, v); }
    // Crispness times 100.
    std::uint32_t crispness() const { return loadU32(crispnessLE); }
    void setCrispness(std::uint32_t v) { storeU32(crispnessLE, v); }
    float pixelAspectRatio() const { return loadF32(pixelAspectRatioLE); }
    void setPixelAspectRatio(float v) { storeF32(pixelAspectRatioLE, v); }
    // 1 = the older camera model K31, any other value = ELVON.
    std::uint32_t cameraFlag() const { return loadU32(cameraFlagLE); }
    void setCameraFlag(std::uint32_t v) { storeU32(cameraFlagLE, v); }

    // Frame rate times 1000 (23976 for 23.976 frames per second).
    std::uint32_t frameRate() const { return loadU32(frameRateLE); }
    void setFrameRate(std::uint32_t v) { storeU32(frameRateLE, v); }
    // Binary-coded decimal: bits 0-7 frames, 8-15 seconds, 16-23 minutes, 24-31 hours.
    std::uint32_t timeCode() const { return loadU32(timeCodeLE); }
    void setTimeCode(std::uint32_t v) { storeU32(timeCodeLE, v); }
    std::uint32_t timeCodeFrameCount() const { return loadU32(timeCodeFrameCountLE); }
    void setTimeCodeFrameCount(std::uint32_t v) { storeU32(timeCodeFrameCountLE, v); }
    // Bits 0-30 frame rate times 1000, bit 31 a flag.
    std::uint32_t frameRateAndFlag() const { return loadU32(frameRateAndFlagLE); }
    void setFrameRateAndFlag(std::uint32_t v) { storeU32(frameRateAndFlagLE, v); }
    std::uint32_t field436() const { return loadU32(field436LE); }
    void setField436(std::uint32_t v) { storeU32(field436LE, v); }
};

static_assert(sizeof(VexaFileHeaderV3) == 4096, "the raw header is 4096 bytes");
static_assert(alignof(VexaFileHeaderV3) == 1, "the raw header has no alignment of its own");
static_assert(offsetof(VexaFileHeaderV3, reserved0) == 0, "header layout");
static_assert(offsetof(VexaFileHeaderV3, headerLengthLE) == 8, "header layout");
static_assert(offsetof(VexaFileHeaderV3, headerVersionLE) == 12, "header layout");
static_assert(offsetof(VexaFileHeaderV3, reserved16) == 16, "header layout");
static_assert(offsetof(VexaFileHeaderV3, imageWidthLE) == 20, "header layout");
static_assert(offsetof(VexaFileHeaderV3, imageHeightLE) == 24, "header layout");
static_assert(offsetof(VexaFileHeaderV3, imageDataTypeLE) == 28, "header layout");
static_assert(offsetof(VexaFileHeaderV3, field32LE) == 32, "header layout");
static_assert(offsetof(VexaFileHeaderV3, reserved36) == 36, "header layout");
static_assert(offsetof(VexaFileHeaderV3, processingVersionLE) == 88, "header layout");
static_assert(offsetof(VexaFileHeaderV3, colorTemperatureLE) == 92, "header layout");
static_assert(offsetof(VexaFileHeaderV3, tintLE) == 96, "header layout");
static_assert(offsetof(VexaFileHeaderV3, wbGainRedLE) == 100, "header layout");
static_assert(offsetof(VexaFileHeaderV3, wbGainGreenLE) == 104, "header layout");
static_assert(offsetof(VexaFileHeaderV3, wbGainBlueLE) == 108, "header layout");
static_assert(offsetof(VexaFileHeaderV3, wbGainsValidLE) == 112, "header layout");
static_assert(offsetof(VexaFileHeaderV3, exposureIndexLE) == 116, "header layout");
static_assert(offsetof(VexaFileHeaderV3, reserved120) == 120, "header layout");
static_assert(offsetof(VexaFileHeaderV3, colorModeLE) == 188, "header layout");
static_assert(offsetof(VexaFileHeaderV3, crispnessLE) == 192, "header layout");
static_assert(offsetof(VexaFileHeaderV3, pixelAspectRatioLE) == 196, "header layout");
static_assert(offsetof(VexaFileHeaderV3, reserved200) == 200, "header layout");
static_assert(offsetof(VexaFileHeaderV3, cameraFlagLE) == 356, "header layout");
static_assert(offsetof(VexaFileHeaderV3, reserved360) == 360, "header layout");
static_assert(offsetof(VexaFileHeaderV3, frameRateLE) == 420, "header layout");
static_assert(offsetof(VexaFileHeaderV3, timeCodeLE) == 424, "header layout");
static_assert(offsetof(VexaFileHeaderV3, timeCodeFrameCountLE) == 428, "header layout");
static_assert(offsetof(VexaFileHeaderV3, frameRateAndFlagLE) == 432, "header layout");
static_assert(offsetof(VexaFileHeaderV3, field436LE) == 436, "header layout");
static_assert(offsetof(VexaFileHeaderV3, reserved440) == 440, "header layout");

}  // namespace KorvaneMeta

namespace Korvane {

// The result of every exported operation: an error flag, an integer code and a message of at most
// 2047 characters. A default value means success (code 0, flag false, empty message). No exported
// operation throws; failures come back as an ErrorValue.
class KORVANE_API ErrorValue {
public:
    static constexpr int kMessageSize = 2048;

    ErrorValue();
    // Failure with code 0; the message is formatted printf-style.
    explicit ErrorValue(const char* fmt, ...) KORVANE_PRINTF_FORMAT(2, 3);
    // Failure with the given code.
    ErrorValue(int code, const char* fmt, ...) KORVANE_PRINTF_FORMAT(3, 4);
    ErrorValue(const ErrorValue& other);
    ErrorValue& operator=(const ErrorValue& other);
    virtual ~ErrorValue();

    // Make this value a failure (code 0 in the first form) with a new message; return a copy.
    ErrorValue setError(const char* fmt, ...) KORVANE_PRINTF_FORMAT(2, 3);
    ErrorValue setError(int code, const char* fmt, ...) KORVANE_PRINTF_FORMAT(3, 4);

    const char* getMsg() const { return mMessage; }
    int getErrorCode() const { return mCode; }
    bool isError() const { return mIsError; }
    // Back to success: code 0, flag false, empty message.
    void clearError();

    // Heap allocation of error values goes through the C heap; when it is exhausted, operator new
    // throws the text "ErrorValue allocation error" (a const char*).
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;

protected:
    // Formats into a zeroed buffer of kMessageSize characters and copies the result into target
    // (which holds kMessageSize characters). A null format gives the empty text; longer results
    // are cut to 2047 characters and always terminated.
    static void fmtString(char* target, const char* fmt, va_list args) KORVANE_PRINTF_FORMAT(2, 0);

private:
    std::int32_t mCode;
    char mMessage[kMessageSize];
    bool mIsError;
};

// One colour channel of an RgbImageData: where sample (row 0, column 0) lies and how to step from it.
struct KORVANE_API ChannelData {
    // Sample at row 0, column 0.
    unsigned short* data;
    // Distance between horizontally adjacent samples, in 16-bit samples (1 planar, 3 interleaved).
    std::int32_t elementStride;
    // Distance between vertically adjacent samples, in bytes.
    std::int32_t rowStride;

    ChannelData() : data(nullptr), elementStride(0), rowStride(0) {}
    ChannelData(unsigned short* d, std::int32_t element, std::int32_t row)
        : data(d), elementStride(element), rowStride(row) {}
    void reset() {
        data = nullptr;
        elementStride = 0;
        rowStride = 0;
    }
    // The sample at (row, column); no bounds check.
    unsigned short& pix(int row, int column) const {
        unsigned char* rowStart =
            reinterpret_cast<unsigned char*>(data) + static_cast<std::ptrdiff_t>(row) * rowStride;
        return reinterpret_cast<unsigned short*>(rowStart)[static_cast<std::ptrdiff_t>(column) * elementStride];
    }
};

// A 16-bit RGB image: three channels (red, green, blue), planar or interleaved, in memory the image
// owns or memory the host lends it. Dimensions are passed height first, then width.
//
// Ownership: an image that owns its data frees its plane buffers (array deletion) when it is reset,
// reallocated, assigned over or destroyed. Copying (construction or assignment) copies every field,
// the pointers and the ownership flag included: copying an owning image gives TWO owners of the same
// buffers. Keep exactly one owner: call setDataOwnership(false) on the other copy before either is
// reset or destroyed, otherwise the buffers are freed twice.
//
// Every failing operation leaves the image empty (not owning) and returns the error; nothing throws.
class KORVANE_API RgbImageData {
public:
    RgbImageData();
    ~RgbImageData();
    RgbImageData(const RgbImageData& other);
    // Frees this image's own buffers first (unless the other image uses the same ones), then copies.
    RgbImageData& operator=(const RgbImageData& other);

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // Channel c (0 red, 1 green, 2 blue); not checked.
    const ChannelData& channelData(int c) const { return mChannels[c]; }
    bool getDataOwnership() const { return mOwnsData; }
    void setDataOwnership(bool owns) { mOwnsData = owns; }
    bool isPlanar() const;
    bool isInterleavedRGB() const;
    bool isInterleavedBGR() const;
    // Sample of channel c at (row, column); no check.
    unsigned short& pix(int c, int row, int column) const { return mChannels[c].pix(row, column); }
    // Has no effect; the samples are left as they are.
    void zero();

    // Three owned planes, each row width * 2 + rowPadding bytes, each plane's first sample on a
    // 64-byte boundary.
    ErrorValue allocPlanarImage(int height, int width, int rowPadding);
    // One owned interleaved buffer, rows of width * 6 + rowPadding bytes, first sample on a 64-byte
    // boundary; colorOrder is exactly "RGB" or "BGR".
    ErrorValue allocInterleavedImage(int height, int width, const char* colorOrder, int rowPadding);
    // The host's channel descriptors; not owned.
    ErrorValue map(const ChannelData& red, const ChannelData& green, const ChannelData& blue, int height,
                   int width);
    // An interleaved image on the host's buffer (not owned). size is the buffer's length in 16-bit
    // samples; 0 means "not given", otherwise a buffer too short for the layout is refused.
    ErrorValue map(unsigned short* data, std::uint64_t size, int height, int width, const char* colorOrder,
                   int rowPadding);
    // A planar image on three host buffers (not owned). size is the length of each buffer in 16-bit
    // samples; 0 means "not given", otherwise a buffer too short for the layout is refused.
    ErrorValue map(unsigned short* red, unsigned short* green, unsigned short* blue, std::uint64_t size,
                   int height, int width, int rowPadding);

private:
    void reset();

    std::int32_t mWidth;
    std::int32_t mHeight;
    ChannelData mChannels[3];
    // Start of each buffer as allocated (before aligning) or as handed in; null where there is none.
    unsigned short* mPlaneBase[3];
    bool mOwnsData;
};

// A frame's metadata: its raw header, always in the version-3 layout.
class KORVANE_API RawImageMetadata {
public:
    RawImageMetadata();
    ~RawImageMetadata();
    RawImageMetadata(const RawImageMetadata& other);
    RawImageMetadata& operator=(const RawImageMetadata& other);
    bool operator==(const RawImageMetadata& other) const;
    bool operator!=(const RawImageMetadata& other) const;
    // True when the content information (header bytes 84 to 351) of both headers is equal.
    bool compareByContentInformation(const RawImageMetadata& other) const;
    const KorvaneMeta::VexaFileHeaderV3& vexaFileHeader() const { return mHeader; }
    KorvaneMeta::VexaFileHeaderV3& vexaFileHeader() { return mHeader; }

private:
    KorvaneMeta::VexaFileHeaderV3 mHeader;
};

struct KorvaneVersion {
    double version;
    std::int32_t build;
    char text[256];
};

// The library's version: 3.1, the build number and a text such as "3.1 build 42148 Linux".
KORVANE_API KorvaneVersion getKorvaneSDKVersion();
// The version's text field.
KORVANE_API const char* asText(const KorvaneVersion& version);

}  // namespace Korvane
