#pragma once

#include <cstdint>

#include "foundation/ErrorValue.h"
#include "gl/GlHeaders.h"
#include "gl/KelmoStorage.h"

namespace kelmo {

class Texture;

class PixelBufferStorage : public kelmoManagedStorage {
public:
    ~PixelBufferStorage() override;

    GLuint name = 0;
    bool valid = false;
    std::int32_t mode = 0;
    GLenum target = GL_PIXEL_PACK_BUFFER_ARB;
    // GL name of the texture the buffer was made for (informational; the texture is not owned and
    // may be gone, so no pointer to it is kept).
    GLuint textureId = 0;
};

// A GL pixel buffer object sized for one texture, for reading it back (READ, pack target) or
// writing it (WRITE, unpack target).
class PixelBuffer : public GpuProperty, public BindableProperty, public kelmoStorageProperty<PixelBufferStorage> {
public:
    enum Mode { READ = 0, WRITE = 1 };

    explicit PixelBuffer(GlContextSource* source);
    PixelBuffer(const PixelBuffer&) = default;
    PixelBuffer& operator=(const PixelBuffer&) = default;
    ~PixelBuffer() override;

    // Makes a buffer of the texture's data size; mode 0 reads, any other value writes.
    virtual ErrorValue create(Texture* texture, std::int32_t mode);

    GLuint getId() const;
    bool isValid() const;
    std::int32_t getMode() const;
    GLenum getTarget() const;

    static const char* modeText(std::int32_t mode) { return mode == READ ? "READ" : "WRITE"; }

protected:
    ErrorValue doBind(std::int32_t unit) override;
    ErrorValue doUnbind(std::int32_t unit) override;

    PixelBufferStorage* pbStorage() const { return kelmoStorageProperty<PixelBufferStorage>::storage(); }
};

} // namespace kelmo
