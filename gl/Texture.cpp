/*
 * Creates, binds, draws and releases GL textures whose state sits in one storage object shared by
 * the handles copied from each other. The create functions funnel into one that takes explicit
 * formats, and its success is what makes isValid() true for those handles. Binding goes through
 * doBind() and doUnbind(), which render() reaches by way of a scoped guard. Failures are raised as
 * ErrorValue inside a method and mostly returned to the caller, while the buffer getters let them
 * escape as exceptions. GL work needs a current context, and drawing or reading an id makes sense
 * only after creation.
 */
#include "gl/Texture.h"

#include <cstdio>

#include "gl/FrameBuffer.h"
#include "gl/GlError.h"
#include "gl/PixelBuffer.h"
#include "gl/PixelTransfer.h"

namespace kelmo {

TextureStorage::TextureStorage(GlContextSource* source) : pointGrid(source) {}

// The helper buffers go first, while the texture they were created for still exists; deleting a
// null pointer does nothing, so unused ones need no test. The GL name is deleted only if creation
// ran to its end, because a failed create() has already given its name back.
TextureStorage::~TextureStorage() {
    delete frameBuffer;
    delete writePixelBuffer;
    delete readPixelBuffer;
    if (created) {
        std::printf("[kelmo::Gpu] Destroying Texture %u.\n", name);
        glDeleteTextures(1, &name);
    }
}

// Starts with fresh storage and no GL texture, so isValid() is false until a create() succeeds.
Texture::Texture(GlContextSource* source)
    : GpuProperty(source), BindableProperty(), kelmoStorageProperty<TextureStorage>(new TextureStorage(source)) {}

Texture::~Texture() = default;

namespace {

// Of the mipmap filters just this one is accepted; the others are refused before a GL name is
// generated.
bool isMinFilter(GLint f) { return f == GL_LINEAR || f == GL_NEAREST || f == GL_NEAREST_MIPMAP_NEAREST; }
bool isMagFilter(GLint f) { return f == GL_LINEAR || f == GL_NEAREST; }

// Allocates level 0 of the bound texture without data. No unpack buffer may be bound while the
// null pointer is passed, or GL would read from the buffer.
void allocateLevel0(const TextureStorage& s) {
    const PixelStoreGuard store(PixelStoreGuard::Unpack);
    // A 3-D texture is a cube: width serves for all three edges and height is not used, which
    // getDataSize() mirrors.
    if (s.target == GL_TEXTURE_3D) {
        glTexImage3D(s.target, 0, static_cast<GLint>(s.internalFormat.getFormat()), s.width, s.width, s.width, 0,
                     s.externalFormat.getFormat(), s.externalFormat.getType(), nullptr);
    } else {
        glTexImage2D(s.target, 0, static_cast<GLint>(s.internalFormat.getFormat()), s.width, s.height, 0,
                     s.externalFormat.getFormat(), s.externalFormat.getType(), nullptr);
    }
}

} // namespace

// Checks the request, records it in the storage, then builds the texture on unit 0 and verifies
// what GL made of it. An ErrorValue thrown on the way is caught below and returned. The formats
// arrive by reference and are assigned into the storage, so callers here pass local copies.
ErrorValue Texture::create(std::int32_t width, std::int32_t height, const kelmoTextureInternalFormat& internal,
                           const kelmoTextureExternalFormat& external, GLenum target, GLint minFilter,
                           GLint magFilter, GLint wrapS, GLint wrapT) {
    TextureStorage& s = *textureStorage();
    ErrorValue result;
    GLuint generated = 0;
    try {
        // The test reads the shared storage, so a texture made through one copy of the handle
        // blocks creation through the others.
        if (isValid()) {
            throw ErrorValue("Texture has already been created.");
        }
        checkGlContext();
        GLint limit = 0;
        // Each target has its own size limit in GL. The default case also keeps other targets from
        // reaching the GL calls further down.
        switch (target) {
        case GL_TEXTURE_2D: glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit); break;
        case GL_TEXTURE_RECTANGLE_ARB: glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &limit); break;
        case GL_TEXTURE_3D: glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit); break;
        default: throw ErrorValue("Unknown texture format.");
        }
        if (width > limit || height > limit) {
            throw ErrorValue("%d is the maximum width or height for a texture this GPU is supporting. "
                             "Requested %d x %d.",
                             limit, width, height);
        }
        if (!isMinFilter(minFilter) || !isMagFilter(magFilter)) {
            throw ErrorValue("Unknown filter type.");
        }
        // Rectangle textures are addressed in texels and GL does not define repeat wrapping for
        // them.
        if (target == GL_TEXTURE_RECTANGLE_ARB && (wrapS == GL_REPEAT || wrapT == GL_REPEAT)) {
            throw ErrorValue("GL_TEXTURE_RECTANGLE_ARB and repeated wrapping is not supported on most gfx hardware.");
        }

        // Stays false until the last check has passed, so a half-built texture is not reported as
        // valid.
        s.created = false;
        s.width = width;
        s.height = height;
        s.planes = internal.getPlanes();
        s.target = target;
        s.internalFormat = internal;
        s.externalFormat = external;

        // Enable, bind and parameter calls act on the active unit, so it is chosen first. Whatever
        // was bound to this target on unit 0 is displaced and not restored.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glEnable(target);
        glGenTextures(1, &generated);
        if (generated == 0) {
            throw ErrorValue("Out of memory or general texture creation error.");
        }
        s.name = generated;
        glBindTexture(target, generated);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapS);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapT);
        // There is no separate argument for the third axis, so depth wraps like T.
        if (target == GL_TEXTURE_3D) {
            glTexParameteri(target, GL_TEXTURE_WRAP_R, wrapT);
        }
        allocateLevel0(s);
        GLint actual = 0;
        // GL may substitute another internal format without raising an error. Reading it back
        // turns such a substitution into a failure instead of a texture with unexpected precision.
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &actual);
        if (static_cast<GLenum>(actual) != internal.getFormat()) {
            throw ErrorValue("Could not assign internal format %s.", internal.getName().c_str());
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glBindTexture(target, 0);
        glDisable(target);
        // Runs before created is set, so a GL error from the calls above still leads to the
        // cleanup.
        checkGlError();

        s.created = true;
        std::printf("Created texture %u (width: %d, height: %d, planes: %d) [internal: %s, external: %s %s]\n",
                    s.name, s.width, s.height, s.planes, s.internalFormat.getName().c_str(),
                    s.externalFormat.getFormatName().c_str(), s.externalFormat.getTypeName().c_str());
    } catch (ErrorValue& e) {
        // Zero means the failure came before a name was generated, and there is nothing in GL to
        // undo.
        if (generated != 0) {
            // A texture that failed half-way must not keep its GL name: nothing would delete it.
            glActiveTextureARB(GL_TEXTURE0_ARB);
            glBindTexture(target, 0);
            glDisable(target);
            glDeleteTextures(1, &generated);
            s.name = 0;
            // The result is dropped so that an error from the cleanup does not replace the one
            // being reported.
            glErrorValue();
        }
        result = e;
        // describe() reads the storage: it shows the requested size once that was recorded, and
        // earlier values if a check failed before then.
        result.prependMsg("Error creating texture (%s).", describe().c_str());
    }
    return result;
}

// Turns a plane count into a pair of formats and hands over to the other overload. With 3 planes
// the choice is GL_RGB16 inside and GL_RGB with GL_UNSIGNED_SHORT outside. An unsupported count
// such as 2 stops before any GL call.
ErrorValue Texture::create(std::int32_t width, std::int32_t height, std::int32_t planes, GLenum target,
                           GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT) {
    ErrorValue result;
    try {
        if (isValid()) {
            throw ErrorValue("Texture has already been created.");
        }
        TextureStorage& s = *textureStorage();
        s.planes = planes;
        kelmoTextureInternalFormat internal;
        kelmoTextureExternalFormat external;
        ErrorValue err = internal.choose(planes, 16);
        if (err.isError()) {
            throw err;
        }
        err = external.choose(planes, 16);
        if (err.isError()) {
            throw err;
        }
        s.internalFormat = internal;
        s.externalFormat = external;
        err = create(width, height, internal, external, target, minFilter, magFilter, wrapS, wrapT);
        if (err.isError()) {
            throw err;
        }
    } catch (ErrorValue& e) {
        result = e;
        result.prependMsg("Error creating texture.");
    }
    return result;
}

ErrorValue Texture::createLike(std::int32_t width, std::int32_t height, const Texture& other) {
    ErrorValue result;
    if (isValid()) {
        result = ErrorValue("Texture has already been created.");
    } else {
        // Copies first: other may share this texture's storage.
        const kelmoTextureInternalFormat internal = other.getInternalFormat();
        const kelmoTextureExternalFormat external = other.getExternalFormat();
        // The call is virtual, so a subclass that overrides this overload also takes part here.
        result = create(width, height, internal, external, other.getTarget(), GL_LINEAR, GL_NEAREST,
                        GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    }
    return result.prependMsg("Error creating texture.");
}

bool Texture::isValid() const { return textureStorage()->created && textureStorage()->name != 0; }
std::int32_t Texture::getWidth() const { return textureStorage()->width; }
std::int32_t Texture::getHeight() const { return textureStorage()->height; }
std::int32_t Texture::getPlanes() const { return textureStorage()->planes; }
GLenum Texture::getTarget() const { return textureStorage()->target; }
GLuint Texture::getId() const { return textureStorage()->name; }
const kelmoTextureInternalFormat& Texture::getInternalFormat() const { return textureStorage()->internalFormat; }
const kelmoTextureExternalFormat& Texture::getExternalFormat() const { return textureStorage()->externalFormat; }

// Bytes per pixel is widened to 64 bits first, so the whole product is computed in 64 bits. A cube
// of 2048 at 6 bytes per pixel needs 51539607552 bytes, far beyond a 32-bit integer. No row
// padding is counted: 1920 x 1080 at 6 bytes gives 12441600.
std::int64_t Texture::getDataSize() const {
    const TextureStorage& s = *textureStorage();
    const std::int64_t bpp = s.externalFormat.getBytesPerPixel();
    const std::int64_t w = s.width;
    if (s.target == GL_TEXTURE_3D) {
        return bpp * w * w * w;
    }
    return bpp * w * static_cast<std::int64_t>(s.height);
}

// Depends on the GL name, so it settles only once the texture exists: name 7 gives uTex7, and
// before creation the result is uTex0.
std::string Texture::getSamplerName() const {
    return "uTex" + std::to_string(static_cast<int>(textureStorage()->name));
}

std::string Texture::describe() const {
    const TextureStorage& s = *textureStorage();
    char text[4096];
    // snprintf cuts the text to fit the array and keeps the terminating null.
    std::snprintf(text, sizeof text, "%d x %d Int: %s Ext: %s %s", s.width, s.height,
                  s.internalFormat.getName().c_str(), s.externalFormat.getFormatName().c_str(),
                  s.externalFormat.getTypeName().c_str());
    return text;
}

ErrorValue Texture::doBind(std::int32_t unit) {
    ErrorValue result;
    try {
        // Checked before the cast below, where a negative unit would become a huge enum value.
        if (unit < 0 || unit >= kUnitCount) {
            throw ErrorValue("Texture unit %d is outside 0 to %d.", unit, kUnitCount - 1);
        }
        // The unit must be active before the next two calls, since both affect the active unit. It
        // stays active afterwards.
        glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        glEnable(getTarget());
        glBindTexture(getTarget(), getId());
        checkGlError();
    } catch (ErrorValue& e) {
        result = e;
        result.prependMsg("Error binding texture.");
    }
    return result;
}

ErrorValue Texture::doUnbind(std::int32_t unit) {
    ErrorValue result;
    try {
        if (unit < 0 || unit >= kUnitCount) {
            throw ErrorValue("Texture unit %d is outside 0 to %d.", unit, kUnitCount - 1);
        }
        // Selects the unit again because other code may have activated another since the bind. The
        // unit must be the one given to doBind(), or the texture stays bound there.
        glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        glBindTexture(getTarget(), 0);
        glDisable(getTarget());
        checkGlError();
    } catch (ErrorValue& e) {
        result = e;
        result.prependMsg("Error unbinding texture.");
    }
    return result;
}

ErrorValue Texture::render(std::int32_t unit, std::int32_t flipMode) {
    ErrorValue result;
    try {
        // The guard lives until the end of the try block, so the texture is unbound on the normal
        // path and when something throws.
        scoped_bind bound(*this, unit);
        const GLfloat w = static_cast<GLfloat>(getWidth());
        const GLfloat h = static_cast<GLfloat>(getHeight());
        const bool rect = getTarget() == GL_TEXTURE_RECTANGLE_ARB;
        // Rectangle textures take coordinates in texels, the other targets from 0 to 1.
        const GLfloat S = rect ? w : 1.0f;
        const GLfloat T = rect ? h : 1.0f;
        const bool flipV = flipMode == 2 || flipMode == 3;
        const bool flipH = flipMode == 1 || flipMode == 3;
        // Texture coordinates of the four corners in mode 0, then mirrored per flip.
        GLfloat s[4] = {S, 0.0f, 0.0f, S};
        // T falls as y grows, so the first texture row lands at y = h. For a 640 x 480 rectangle
        // texture in mode 0, vertex (0, 480) gets coordinate (0, 0); in mode 2 it gets (0, 480).
        GLfloat t[4] = {T, T, 0.0f, 0.0f};
        if (flipV) {
            t[0] = 0.0f; t[1] = 0.0f; t[2] = T; t[3] = T;
        }
        if (flipH) {
            s[0] = 0.0f; s[1] = S; s[2] = S; s[3] = 0.0f;
        }
        // The order must match s and t above. The quad is in texture pixels, so its size on screen
        // depends on the current projection.
        const GLfloat x[4] = {w, 0.0f, 0.0f, w};
        const GLfloat y[4] = {0.0f, 0.0f, h, h};
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2f(s[i], t[i]);
            glVertex2f(x[i], y[i]);
        }
        // The primitive has to be closed before the guard unbinds, as GL refuses texture binding
        // between glBegin and glEnd.
        glEnd();
        // Unbind through the guard before the check, so an error of the unbind is seen too.
    } catch (ErrorValue& e) {
        result = e;
    }
    // An error already caught is kept; GL is asked only when the drawing raised none.
    if (!result.isError()) {
        result = glErrorValue();
    }
    return result.prependMsg("Error rendering texture.");
}

ErrorValue Texture::setData(const void* data) { return kelmoPixelTransfer::upload(*this, data); }

// Allocation and creation are separate steps: if create() fails, the object stays in the storage
// and the next call tries again. The reference belongs to the storage, so it must not be deleted
// or used after the last handle is gone.
FrameBuffer& Texture::getFrameBuffer() {
    TextureStorage& s = *textureStorage();
    if (s.frameBuffer == nullptr) {
        s.frameBuffer = new FrameBuffer(getContext());
    }
    if (!s.frameBuffer->isValid()) {
        const ErrorValue err = s.frameBuffer->create(this);
        if (err.isError()) {
            throw err;
        }
    }
    return *s.frameBuffer;
}

// Same two steps as getFrameBuffer(), for an object created in WRITE mode and kept apart from the
// reading one.
PixelBuffer& Texture::getWritePixelBuffer() {
    TextureStorage& s = *textureStorage();
    if (s.writePixelBuffer == nullptr) {
        s.writePixelBuffer = new PixelBuffer(getContext());
    }
    if (!s.writePixelBuffer->isValid()) {
        const ErrorValue err = s.writePixelBuffer->create(this, PixelBuffer::WRITE);
        if (err.isError()) {
            throw err;
        }
    }
    return *s.writePixelBuffer;
}

// The READ counterpart, so both directions can exist for one texture at the same time.
PixelBuffer& Texture::getReadPixelBuffer() {
    TextureStorage& s = *textureStorage();
    if (s.readPixelBuffer == nullptr) {
        s.readPixelBuffer = new PixelBuffer(getContext());
    }
    if (!s.readPixelBuffer->isValid()) {
        const ErrorValue err = s.readPixelBuffer->create(this, PixelBuffer::READ);
        if (err.isError()) {
            throw err;
        }
    }
    return *s.readPixelBuffer;
}

} // namespace kelmo
