/*
 * Maps a plane count and a bit depth to GL formats, and turns format constants into readable names
 * and pixel sizes. Both choose() methods round the depth to bytes with the same helper, so equal
 * arguments give an internal and an external format that fit together. They report failure through
 * the returned ErrorValue, and the object should not be relied on after one.
 */
#include "gl/TextureFormat.h"

#include "gl/GlHeaders.h"

namespace {

// Rounds up and then limits to 1 to 4: 12 bits give 2 bytes, 0 bits give 1 and 64 bits give 4.
// Depths from 17 to 24 give 3, which both choose() methods reject.
int bytesPerColor(int bitsPerColor) {
    int bytes = (bitsPerColor + 7) / 8;
    if (bytes < 1) {
        bytes = 1;
    }
    if (bytes > 4) {
        bytes = 4;
    }
    return bytes;
}

} // namespace

kelmoTextureInternalFormat::~kelmoTextureInternalFormat() = default;

ErrorValue kelmoTextureInternalFormat::choose(int planes, int bitsPerColor) {
    mPlanes = planes;
    const int bytes = bytesPerColor(bitsPerColor);
    ErrorValue result;
    // Rows stand for 1, 3 and 4 planes, columns for 1, 2 and 4 bytes. Three planes at 16 bits pick
    // row 1, column 1, GL_RGB16. A new row or column also needs its index added below.
    static const GLenum table[3][3] = {
        {GL_RED, GL_R16, GL_LUMINANCE32F_ARB},
        {GL_RGB8, GL_RGB16, GL_RGB32F_ARB},
        {GL_RGBA8, GL_RGBA16, GL_RGBA32F_ARB},
    };
    const int row = planes == 1 ? 0 : planes == 3 ? 1 : planes == 4 ? 2 : -1;
    const int col = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : -1;
    // The plane count is tested first, so its message wins when both values are unsupported. On
    // failure mFormat keeps its old value, though mPlanes has already changed.
    if (row < 0) {
        result = ErrorValue("Unhandled color plane count (color planes: %d, bytes per color: %d)", planes, bytes);
    } else if (col < 0) {
        result = ErrorValue("Unhandled bytes per color (color planes: %d, bytes per color: %d)", planes, bytes);
    } else {
        mFormat = table[row][col];
    }
    return result.prependMsg("Error choosing internal pixel format.");
}

std::string kelmoTextureInternalFormat::getName() const { return nameOf(mFormat); }

std::string kelmoTextureInternalFormat::nameOf(unsigned int glFormat) {
    switch (glFormat) {
    case GL_RED: return "1-Channel 8-Bit int";
    case GL_R16: return "1-Channel 16-Bit int";
    case GL_INTENSITY8: return "Intensity 8-Bit int";
    case GL_INTENSITY16: return "Intensity 16-Bit int";
    case GL_RGB8: return "RGB 8-Bit int";
    case GL_RGB16: return "RGB 16-Bit int";
    case GL_RGBA8: return "RGBA 8-Bit int";
    case GL_RGBA16: return "RGBA 16-Bit int";
    case GL_RGBA32F_ARB: return "RGBA 32-Bit float";
    case GL_RGB32F_ARB: return "RGB 32-Bit float";
    case GL_INTENSITY32F_ARB: return "Intensity 32-Bit float";
    case GL_RGBA16F_ARB: return "RGBA 16-Bit float";
    case GL_RGB16F_ARB: return "RGB 16-Bit float";
    case GL_LUMINANCE16F_ARB: return "Luminance 16-Bit float";
    default: return "Unknown";
    }
}

kelmoTextureExternalFormat::~kelmoTextureExternalFormat() = default;

// Format and type are set independently, so a failure can change one of them: 2 planes at 8 bits
// leave mFormat alone but set mType to GL_UNSIGNED_BYTE.
ErrorValue kelmoTextureExternalFormat::choose(int planes, int bitsPerColor) {
    const int bytes = bytesPerColor(bitsPerColor);
    ErrorValue result;
    switch (planes) {
    case 1: mFormat = GL_RED; break;
    case 3: mFormat = GL_RGB; break;
    case 4: mFormat = GL_RGBA; break;
    default:
        result = ErrorValue("Unhandled color plane count (color planes: %d, bytes per color: %d)", planes, bytes);
        break;
    }
    // Both tests run; when both fail the second message stays.
    switch (bytes) {
    case 1: mType = GL_UNSIGNED_BYTE; break;
    case 2: mType = GL_UNSIGNED_SHORT; break;
    // Four bytes mean float here, matching the float column of the internal table.
    case 4: mType = GL_FLOAT; break;
    default:
        result = ErrorValue("Unhandled bytes per color (color planes: %d, bytes per color: %d)", planes, bytes);
        break;
    }
    return result.prependMsg("Error choosing external pixel format.");
}

std::string kelmoTextureExternalFormat::getFormatName() const {
    switch (mFormat) {
    case GL_RED: return "R";
    case GL_GREEN: return "G";
    case GL_BLUE: return "B";
    case GL_RGB: return "RGB";
    case GL_RGBA: return "RGBA";
    case GL_LUMINANCE: return "Luminance";
    case GL_BGRA: return "BGRA";
    default: return "Unknown";
    }
}

std::string kelmoTextureExternalFormat::getTypeName() const {
    switch (mType) {
    case GL_UNSIGNED_BYTE: return "unsigned byte";
    case GL_UNSIGNED_SHORT: return "unsigned short";
    case GL_UNSIGNED_INT: return "unsigned int";
    case GL_FLOAT: return "float";
    case GL_HALF_FLOAT_ARB: return "half float";
    default: return "Unknown";
    }
}

// The defaults of one component and one byte cover the single-channel formats and
// GL_UNSIGNED_BYTE, and also apply to unlisted values. GL_RGB with GL_UNSIGNED_SHORT gives 3 * 2 =
// 6, GL_BGRA with GL_HALF_FLOAT_ARB 4 * 2 = 8.
int kelmoTextureExternalFormat::getBytesPerPixel() const {
    int components = 1;
    switch (mFormat) {
    case GL_RGB: components = 3; break;
    case GL_RGBA:
    case GL_BGRA: components = 4; break;
    default: break;
    }
    int bytes = 1;
    switch (mType) {
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT_ARB: bytes = 2; break;
    case GL_UNSIGNED_INT:
    case GL_FLOAT: bytes = 4; break;
    default: break;
    }
    return components * bytes;
}
