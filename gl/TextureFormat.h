#pragma once

#include <string>

#include "foundation/ErrorValue.h"

// How the GPU stores a texture: the GL internal format and the plane count it was chosen for.
class kelmoTextureInternalFormat {
public:
    kelmoTextureInternalFormat() = default;
    kelmoTextureInternalFormat(unsigned int glFormat, int planes) : mFormat(glFormat), mPlanes(planes) {}
    virtual ~kelmoTextureInternalFormat();

    // Chooses the format for a plane count (1, 3 or 4) and bits per colour (1 to 32, rounded up to
    // whole bytes; 3 bytes are not supported).
    ErrorValue choose(int planes, int bitsPerColor);

    unsigned int getFormat() const { return mFormat; }
    int getPlanes() const { return mPlanes; }
    // "RGB 16-Bit int" and the like; "Unknown" for formats without a name.
    std::string getName() const;
    static std::string nameOf(unsigned int glFormat);

private:
    unsigned int mFormat = 0;
    int mPlanes = 0;
};

// How pixel data is handed in and out of a texture: GL pixel format and component type.
class kelmoTextureExternalFormat {
public:
    kelmoTextureExternalFormat() = default;
    kelmoTextureExternalFormat(unsigned int glFormat, unsigned int glType) : mFormat(glFormat), mType(glType) {}
    virtual ~kelmoTextureExternalFormat();

    ErrorValue choose(int planes, int bitsPerColor);

    unsigned int getFormat() const { return mFormat; }
    unsigned int getType() const { return mType; }
    std::string getFormatName() const;
    std::string getTypeName() const;
    // Components times bytes per component.
    int getBytesPerPixel() const;

private:
    unsigned int mFormat = 0;
    unsigned int mType = 0;
};
