#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ErrorValue.h"
#include "gl/GlHeaders.h"
#include "gl/KelmoStorage.h"

namespace kelmo {

class Texture;

// A GL frame buffer object. The name is generated and the attachment limit read as the storage is
// constructed, so a current context is needed from construction on.
class FrameBufferStorage : public kelmoManagedStorage {
public:
    FrameBufferStorage();
    ~FrameBufferStorage() override;

    GLuint name = 0;
    bool valid = false;
    std::int32_t maxColorAttachments = 0;
    std::int32_t textureCount = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Renders into up to 16 textures attached as colour attachments 0, 1, ... While bound, the
// viewport and an orthographic projection cover the attached size with y growing downwards.
class FrameBuffer : public GpuProperty, public BindableProperty, public kelmoStorageProperty<FrameBufferStorage> {
public:
    // Size of the layer's attachment table.
    static constexpr int kMaxAttachments = 16;

    explicit FrameBuffer(GlContextSource* source);
    FrameBuffer(const FrameBuffer&) = default;
    FrameBuffer& operator=(const FrameBuffer&) = default;
    ~FrameBuffer() override;

    virtual ErrorValue create(std::vector<Texture*> textures);
    virtual ErrorValue create(Texture* texture);

    GLuint getId() const;
    bool isValid() const;
    std::int32_t getTextureCount() const;
    std::int32_t getWidth() const;
    std::int32_t getHeight() const;

protected:
    ErrorValue doBind(std::int32_t unit) override;
    ErrorValue doUnbind(std::int32_t unit) override;

    FrameBufferStorage* fbStorage() const { return kelmoStorageProperty<FrameBufferStorage>::storage(); }
};

} // namespace kelmo
