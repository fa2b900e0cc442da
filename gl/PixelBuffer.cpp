/*
 * Creates, binds and frees a pixel buffer object sized from a texture. create() picks the target
 * from the mode, allocates an unfilled store and marks the storage valid as its last step. Copies
 * share that storage, so a create through one shows in the others. BindableProperty calls doBind
 * and doUnbind, which use the target that create() chose. Whatever reaches GL, the storage's
 * destructor included, needs a current context.
 */
#include "gl/PixelBuffer.h"

#include <cstdio>

#include "gl/GlError.h"
#include "gl/Texture.h"

namespace kelmo {

PixelBufferStorage::~PixelBufferStorage() {
    // Covers a buffer that create() finished; on its failure paths create() deletes the name
    // itself.
    if (valid && name != 0) {
        std::printf("[kelmo::Gpu] Destroying pixelbuffer %u.\n", name);
        glDeleteBuffersARB(1, &name);
    }
}

PixelBuffer::PixelBuffer(GlContextSource* source)
    : GpuProperty(source), BindableProperty(), kelmoStorageProperty<PixelBufferStorage>(new PixelBufferStorage) {}

PixelBuffer::~PixelBuffer() = default;

ErrorValue PixelBuffer::create(Texture* texture, std::int32_t mode) {
    PixelBufferStorage& s = *pbStorage();
    const char* text = modeText(mode);
    // Checked before the storage changes, so an invalid texture leaves an earlier buffer as it
    // was.
    if (texture == nullptr || !texture->isValid()) {
        return ErrorValue("Could not assign texture. The texture is invalid.");
    }
    if (s.name != 0) {
        // A second create replaces the buffer; the old name must not leak.
        glDeleteBuffersARB(1, &s.name);
        s.name = 0;
    }
    s.valid = false;
    s.textureId = texture->getId();
    s.mode = mode == READ ? READ : WRITE;
    s.target = mode == READ ? GL_PIXEL_PACK_BUFFER_ARB : GL_PIXEL_UNPACK_BUFFER_ARB;
    const GLenum usage = mode == READ ? GL_STREAM_READ_ARB : GL_STREAM_DRAW_ARB;
    try {
        // Throws if the texture is already bound on a unit other than 0; no buffer name exists
        // yet, and the catch block returns the error.
        scoped_bind bound(*texture, 0);
        glGenBuffersARB(1, &s.name);
        if (s.name == 0) {
            return ErrorValue("Could not generate buffer for %s.", text);
        }
        glBindBufferARB(s.target, s.name);
        // The null pointer reserves the bytes without filling them.
        glBufferDataARB(s.target, static_cast<GLsizeiptrARB>(texture->getDataSize()), nullptr, usage);
        glBindBufferARB(s.target, 0);
        if (glErrorValue().isError()) {
            glDeleteBuffersARB(1, &s.name);
            s.name = 0;
            return ErrorValue("Could not create mapped buffer for %s.", text);
        }
    } catch (ErrorValue& e) {
        if (s.name != 0) {
            glDeleteBuffersARB(1, &s.name);
            s.name = 0;
        }
        return e;
    }
    s.valid = true;
    std::printf("Created %s pixelbuffer %u for texture %u\n", text, s.name, s.textureId);
    return ErrorValue();
}

GLuint PixelBuffer::getId() const { return pbStorage()->name; }
bool PixelBuffer::isValid() const { return pbStorage()->valid; }
std::int32_t PixelBuffer::getMode() const { return pbStorage()->mode; }
GLenum PixelBuffer::getTarget() const { return pbStorage()->target; }

// A refused bind leaves another buffer (or none) on the target, and the transfer that follows would
// read or write client memory instead: the error is reported with the bind.
ErrorValue PixelBuffer::doBind(std::int32_t) {
    // The unit plays no part: a buffer is bound to a target, not to a texture unit.
    glBindBufferARB(pbStorage()->target, pbStorage()->name);
    return glErrorValue().prependMsg("Error binding pixelbuffer.");
}

ErrorValue PixelBuffer::doUnbind(std::int32_t) {
    glBindBufferARB(pbStorage()->target, 0);
    return glErrorValue().prependMsg("Error unbinding pixelbuffer.");
}

} // namespace kelmo
