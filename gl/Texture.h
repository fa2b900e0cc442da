#pragma once

#include <cstdint>
#include <string>

#include "foundation/ErrorValue.h"
#include "gl/GlHeaders.h"
#include "gl/KelmoStorage.h"
#include "gl/PointGrid.h"
#include "gl/TextureFormat.h"

namespace kelmo {

class FrameBuffer;
class PixelBuffer;

// State of one GL texture, shared by every handle to it.
class TextureStorage : public kelmoManagedStorage {
public:
    explicit TextureStorage(GlContextSource* source);
    // Deletes the texture's frame buffer, write and read pixel buffer, then the texture.
    ~TextureStorage() override;

    bool created = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t planes = 0;
    GLuint name = 0;
    GLenum target = 0;
    kelmoTextureInternalFormat internalFormat;
    kelmoTextureExternalFormat externalFormat;
    // Made on first use, owned here.
    FrameBuffer* frameBuffer = nullptr;
    PixelBuffer* writePixelBuffer = nullptr;
    PixelBuffer* readPixelBuffer = nullptr;
    PointGrid pointGrid;
};

// Handle of one GL texture (2-D, rectangle or 3-D). Copies are the same texture; the GL texture is
// deleted with the last handle. Every GL call needs a current context.
class Texture : public GpuProperty, public BindableProperty, public kelmoStorageProperty<TextureStorage> {
public:
    // The layer's texture units are 0 to 14.
    static constexpr int kUnitCount = 15;

    explicit Texture(GlContextSource* source);
    Texture(const Texture& other) = default;
    Texture& operator=(const Texture& other) = default;
    ~Texture() override;

    // Creates a texture of the size with the other texture's formats and target, linear
    // minification, nearest magnification and edges clamped.
    virtual ErrorValue createLike(std::int32_t width, std::int32_t height, const Texture& other);
    virtual ErrorValue create(std::int32_t width, std::int32_t height, const kelmoTextureInternalFormat& internal,
                              const kelmoTextureExternalFormat& external, GLenum target, GLint minFilter,
                              GLint magFilter, GLint wrapS, GLint wrapT);
    // Formats chosen for the plane count at 16 bits per colour.
    virtual ErrorValue create(std::int32_t width, std::int32_t height, std::int32_t planes, GLenum target,
                              GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT);

    bool isValid() const;
    std::int32_t getWidth() const;
    std::int32_t getHeight() const;
    std::int32_t getPlanes() const;
    GLenum getTarget() const;
    GLuint getId() const;
    const kelmoTextureInternalFormat& getInternalFormat() const;
    const kelmoTextureExternalFormat& getExternalFormat() const;
    // Bytes of the whole texture in its external format (width cubed for a 3-D texture).
    std::int64_t getDataSize() const;
    // The GLSL sampler name generated shader code uses: "uTex<GL name>".
    std::string getSamplerName() const;
    // "<w> x <h> Int: <internal> Ext: <format> <type>".
    std::string describe() const;

    // Draws the texture as a quad of its size; flip 1 mirrors horizontally, 2 vertically, 3 both.
    ErrorValue render(std::int32_t unit, std::int32_t flipMode);
    // Uploads the whole texture from client memory holding getDataSize() bytes.
    ErrorValue setData(const void* data);

    // The texture's own frame buffer and pixel buffers, made on first use; a creation failure is
    // thrown.
    FrameBuffer& getFrameBuffer();
    PixelBuffer& getWritePixelBuffer();
    PixelBuffer& getReadPixelBuffer();

protected:
    ErrorValue doBind(std::int32_t unit) override;
    ErrorValue doUnbind(std::int32_t unit) override;

    TextureStorage* textureStorage() const { return kelmoStorageProperty<TextureStorage>::storage(); }
};

} // namespace kelmo
