/*
 * Copies pixels between client memory and textures, either in one call with upload() or through a
 * mapped pixel buffer. map() binds what the direction needs, pushes the pixel attributes and hands
 * out an address; unmap() completes the transfer, drops the bindings and pops the attributes. A
 * successful map() therefore needs one unmap() with the same texture and mode, on the same
 * context. PixelStoreGuard surrounds the GL transfer calls so that rows carry no padding.
 * ErrorValues thrown on the way are caught and returned.
 */
#include "gl/PixelTransfer.h"

#include "gl/FrameBuffer.h"
#include "gl/GlError.h"
#include "gl/PixelBuffer.h"
#include "gl/Texture.h"

namespace kelmo {

std::mutex& getPixelTransferLock(GlContextSource*) {
    // A local static is created once, on first use, even with several threads calling. The
    // functions below do not lock it themselves, and it is not recursive, so a holder must not
    // lock it again.
    static std::mutex lock;
    return lock;
}

namespace {

// Alignment first: it is set to 1, every other parameter to 0.
const GLenum kPackParams[7] = {GL_PACK_ALIGNMENT,   GL_PACK_ROW_LENGTH,   GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                               GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES, GL_PACK_SWAP_BYTES};
const GLenum kUnpackParams[7] = {GL_UNPACK_ALIGNMENT,   GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_ROWS,
                                 GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES,
                                 GL_UNPACK_SWAP_BYTES};

} // namespace

PixelStoreGuard::PixelStoreGuard(Direction direction, bool clearBuffer)
    : mDirection(direction), mClearBuffer(clearBuffer) {
    const GLenum* params = direction == Pack ? kPackParams : kUnpackParams;
    for (int i = 0; i < 7; ++i) {
        glGetIntegerv(params[i], &mSaved[i]);
        // Alignment 1 stops GL from padding rows: at its default of 4, a row of 5 one-byte pixels
        // would take 8 bytes instead of 5.
        glPixelStorei(params[i], i == 0 ? 1 : 0);
    }
    if (mClearBuffer) {
        glGetIntegerv(direction == Pack ? GL_PIXEL_PACK_BUFFER_BINDING_ARB : GL_PIXEL_UNPACK_BUFFER_BINDING_ARB,
                      &mSavedBuffer);
        if (mSavedBuffer != 0) {
            glBindBufferARB(direction == Pack ? GL_PIXEL_PACK_BUFFER_ARB : GL_PIXEL_UNPACK_BUFFER_ARB, 0);
        }
    }
}

PixelStoreGuard::~PixelStoreGuard() {
    const GLenum* params = mDirection == Pack ? kPackParams : kUnpackParams;
    for (int i = 0; i < 7; ++i) {
        glPixelStorei(params[i], mSaved[i]);
    }
    if (mClearBuffer && mSavedBuffer != 0) {
        glBindBufferARB(mDirection == Pack ? GL_PIXEL_PACK_BUFFER_ARB : GL_PIXEL_UNPACK_BUFFER_ARB,
                        static_cast<GLuint>(mSavedBuffer));
    }
}

} // namespace kelmo

using kelmo::PixelStoreGuard;
using kelmo::Texture;

ErrorValue kelmoPixelTransfer::upload(Texture& texture, const void* data) {
    ErrorValue result;
    try {
        if (!texture.isValid()) {
            throw ErrorValue("The texture is invalid.");
        }
        kelmo::scoped_bind bound(texture, 0);
        // The texture may already have been bound on unit 0 (counted, no GL call): select it anyway.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        // Declared after the bind guard and so destroyed before it: the pixel store and unpack
        // buffer are restored first, then the texture is unbound, also when an error is thrown.
        const PixelStoreGuard store(PixelStoreGuard::Unpack, true);
        const GLint internal = static_cast<GLint>(texture.getInternalFormat().getFormat());
        const kelmoTextureExternalFormat& ext = texture.getExternalFormat();
        if (texture.getTarget() == GL_TEXTURE_3D) {
            // A 3D texture is a cube here: with width 32, data must hold 32 * 32 * 32 = 32768
            // pixels.
            const GLsizei w = texture.getWidth();
            glTexImage3D(GL_TEXTURE_3D, 0, internal, w, w, w, 0, ext.getFormat(), ext.getType(), data);
        } else {
            glTexImage2D(texture.getTarget(), 0, internal, texture.getWidth(), texture.getHeight(), 0, ext.getFormat(),
                         ext.getType(), data);
        }
        checkGlError();
    } catch (ErrorValue& e) {
        result = e;
    }
    return result.prependMsg("Error copying memory to texture (id: %d).", static_cast<int>(texture.getId()));
}

ErrorValue kelmoPixelTransfer::map(Texture& texture, void** mapped, std::int32_t mode) {
    return map(texture, mapped, mode, texture.getExternalFormat());
}

ErrorValue kelmoPixelTransfer::map(Texture& texture, void** mapped, std::int32_t mode,
                                   const kelmoTextureExternalFormat& external) {
    const bool read = mode == READ;
    const GLenum target = read ? GL_PIXEL_PACK_BUFFER_ARB : GL_PIXEL_UNPACK_BUFFER_ARB;
    // The cast comes first so that the product is not computed in int: 16384 x 16384 pixels of 16
    // bytes make 4294967296 bytes, more than 32 bits hold.
    const GLsizeiptrARB size = static_cast<GLsizeiptrARB>(external.getBytesPerPixel()) * texture.getWidth() *
                               static_cast<GLsizeiptrARB>(texture.getHeight());
    ErrorValue result;
    void* address = nullptr;
    bool textureBound = false;
    // Stays pushed after a successful map; unmap() pops it.
    glPushAttrib(GL_PIXEL_MODE_BIT);
    try {
        if (mapped == nullptr) {
            throw ErrorValue("No place for the mapped address was given.");
        }
        *mapped = nullptr;
        if (!texture.isValid()) {
            throw ErrorValue("The texture is invalid.");
        }
        if (read) {
            kelmo::FrameBuffer& fb = texture.getFrameBuffer();
            // The frame buffer and pixel buffer are bound directly, not through bind(), so no bind
            // count records them and the catch block or unmap() has to reset the bindings.
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fb.getId());
            glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
            kelmo::PixelBuffer& pb = texture.getReadPixelBuffer();
            glBindBufferARB(target, pb.getId());
            // Sized anew for the given external format, whose pixels may be larger than those the
            // buffer was created for.
            glBufferDataARB(target, size, nullptr, GL_STREAM_READ_ARB);
            {
                // With a pack buffer bound, the null pointer below means offset 0 in that buffer.
                // The guard must therefore not clear the buffer binding, or GL would take null as
                // a client address.
                const PixelStoreGuard store(PixelStoreGuard::Pack);
                glReadPixels(0, 0, texture.getWidth(), texture.getHeight(), external.getFormat(), external.getType(),
                             nullptr);
            }
            checkGlError();
            address = glMapBufferARB(target, GL_READ_ONLY_ARB);
        } else {
            // No scoped_bind here, because the texture has to stay bound after this function
            // returns. textureBound tells the catch block whether there is a bind to undo.
            const ErrorValue err = texture.bind(0);
            if (err.isError()) {
                throw err;
            }
            textureBound = true;
            kelmo::PixelBuffer& pb = texture.getWritePixelBuffer();
            glBindBufferARB(target, pb.getId());
            glBufferDataARB(target, size, nullptr, GL_STREAM_DRAW_ARB);
            address = glMapBufferARB(target, GL_WRITE_ONLY_ARB);
        }
        if (address == nullptr) {
            throw ErrorValue("Mapping returned null pointer.");
        }
        checkGlError();
        *mapped = address;
    } catch (ErrorValue& e) {
        // Leave no buffer mapped or bound, no frame buffer bound and no attribute pushed: the
        // caller will not call unmap after a failed map.
        if (address != nullptr) {
            glUnmapBufferARB(target);
        }
        glBindBufferARB(target, 0);
        if (read) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        }
        if (textureBound) {
            texture.unbind();
        }
        glPopAttrib();
        glErrorValue();
        result = e;
        result.prependMsg("Error mapping memory for %s.", kelmo::PixelBuffer::modeText(mode));
    }
    return result;
}

ErrorValue kelmoPixelTransfer::unmap(Texture& texture, std::int32_t mode) {
    return unmap(texture, mode, texture.getInternalFormat(), texture.getExternalFormat());
}

ErrorValue kelmoPixelTransfer::unmap(Texture& texture, std::int32_t mode, const kelmoTextureInternalFormat&,
                                     const kelmoTextureExternalFormat& external) {
    const bool read = mode == READ;
    ErrorValue result;
    try {
        GLboolean intact = GL_TRUE;
        if (read) {
            intact = glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
            glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        } else {
            // Acts on whatever buffer is bound to the target, so the binding made by map() must
            // still be in place. It must come before the copy, since GL refuses to read from a
            // mapped buffer.
            intact = glUnmapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB);
            if (intact == GL_TRUE) {
                // map() bound the texture on unit 0; the active unit may have changed while the
                // caller filled the buffer.
                glActiveTextureARB(GL_TEXTURE0_ARB);
                const PixelStoreGuard store(PixelStoreGuard::Unpack);
                glTexSubImage2D(texture.getTarget(), 0, 0, 0, texture.getWidth(), texture.getHeight(),
                                external.getFormat(), external.getType(), nullptr);
            }
            glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
            texture.unbind();
        }
        glFinish();
        // The error is fetched and the attributes are popped before either throw, so a failing
        // unmap() still leaves the attribute stack balanced.
        ErrorValue err = glErrorValue();
        glPopAttrib();
        if (err.isError()) {
            throw err;
        }
        if (intact != GL_TRUE) {
            // The driver lost the buffer's contents while it was mapped.
            throw ErrorValue("The mapped pixel data was lost.");
        }
    } catch (ErrorValue& e) {
        result = e;
        result.prependMsg("Error unmapping memory for %s.", kelmo::PixelBuffer::modeText(mode));
    }
    return result;
}
