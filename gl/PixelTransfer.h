#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/ErrorValue.h"
#include "gl/GlHeaders.h"
#include "gl/TextureFormat.h"

class GlContextSource;

namespace kelmo {

class Texture;

// The one process-wide lock that serialises transfers between CPU images and textures. Every
// context source gets the same mutex.
std::mutex& getPixelTransferLock(GlContextSource* source);

// Sets the pack or unpack pixel store to tightly packed rows (alignment 1, no row length, no skips)
// for its lifetime and restores the previous values afterwards, so rows of any width and sample
// size are read and written exactly as the caller's buffer holds them. With clearBuffer the pixel
// buffer bound to that direction is also unbound for the lifetime, so a pointer is taken as client
// memory and not as a buffer offset.
class PixelStoreGuard {
public:
    enum Direction { Pack, Unpack };
    explicit PixelStoreGuard(Direction direction, bool clearBuffer = false);
    PixelStoreGuard(const PixelStoreGuard&) = delete;
    PixelStoreGuard& operator=(const PixelStoreGuard&) = delete;
    ~PixelStoreGuard();

private:
    Direction mDirection;
    bool mClearBuffer;
    GLint mSaved[7] = {0, 0, 0, 0, 0, 0, 0};
    GLint mSavedBuffer = 0;
};

} // namespace kelmo

// Moves pixel data between client memory and textures. Modes: 0 READ (texture to memory), any other
// value WRITE (memory to texture).
class kelmoPixelTransfer {
public:
    enum Mode { READ = 0, WRITE = 1 };

    // Replaces the whole texture with data (getDataSize() bytes).
    static ErrorValue upload(kelmo::Texture& texture, const void* data);

    // READ renders nothing: the texture's own frame buffer is read into its read pixel buffer, and
    // *mapped points at the pixels. WRITE maps the texture's write pixel buffer for the caller to
    // fill and keeps the texture bound on unit 0 until unmap. Either way the mapped memory holds
    // width x height pixels of the external format, rows tightly packed.
    static ErrorValue map(kelmo::Texture& texture, void** mapped, std::int32_t mode);
    static ErrorValue map(kelmo::Texture& texture, void** mapped, std::int32_t mode,
                          const kelmoTextureExternalFormat& external);
    // Ends a map of the same texture and mode; WRITE copies the buffer into the texture.
    static ErrorValue unmap(kelmo::Texture& texture, std::int32_t mode);
    static ErrorValue unmap(kelmo::Texture& texture, std::int32_t mode, const kelmoTextureInternalFormat& internal,
                            const kelmoTextureExternalFormat& external);
};
