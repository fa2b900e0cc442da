/*
 * Attaches textures to a GL frame buffer object and redirects drawing into them between bind and
 * unbind. create() checks the textures, attaches them and marks the storage valid only when GL
 * accepted everything; doBind() and doUnbind() refuse to work without that mark. Binding saves
 * attributes and both matrices on GL's stacks and unbinding pops them, so the two must be paired
 * on the same context. Errors are thrown inside each method and turned into a returned ErrorValue
 * at its end.
 */
#include "gl/FrameBuffer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gl/GlError.h"
#include "gl/Texture.h"

namespace kelmo {

FrameBufferStorage::FrameBufferStorage() {
    // Without loaded entry points (no context, GLEW not initialised) the name stays 0 and create
    // reports it.
    if (glGenFramebuffersEXT != nullptr) {
        glGenFramebuffersEXT(1, &name);
    }
    // Starts at 0 because glGetIntegerv writes nothing on failure; create() then has a limit of 0
    // and rejects every list.
    GLint maxAttachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &maxAttachments);
    maxColorAttachments = maxAttachments;
}

FrameBufferStorage::~FrameBufferStorage() {
    if (name != 0 && glDeleteFramebuffersEXT != nullptr) {
        glDeleteFramebuffersEXT(1, &name);
    }
    name = 0;
}

FrameBuffer::FrameBuffer(GlContextSource* source)
    : GpuProperty(source), BindableProperty(), kelmoStorageProperty<FrameBufferStorage>(new FrameBufferStorage) {}

FrameBuffer::~FrameBuffer() = default;

namespace {

// Gives null for a status without a text, so that the caller can report the number instead.
const char* statusText(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT: return "Framebuffer incomplete attachment.";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT: return "Framebuffer incomplete missing attachment.";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: return "Wrong dimensions. All dimensions must match.";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: return "Wrong formats. All formats must match.";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT: return "Framebuffer incomplete draw buffer.";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT: return "Framebuffer incomplete read buffer.";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT: return "Framebuffer unsupported for this type of texture.";
    default: return nullptr;
    }
}

} // namespace

ErrorValue FrameBuffer::create(std::vector<Texture*> textures) {
    FrameBufferStorage& s = *fbStorage();
    ErrorValue result;
    bool bound = false;
    try {
        if (textures.empty()) {
            throw ErrorValue("Could not assign empty texture list.");
        }
        // The smaller of the driver's limit and the table size, raised to 0 so that a negative
        // value cannot wrap in the cast. A driver limit of 8 gives 8 and rejects 9 textures; a
        // limit of 32 gives 16.
        const std::size_t limit = static_cast<std::size_t>(
            std::max(0, std::min<std::int32_t>(s.maxColorAttachments, kMaxAttachments)));
        if (textures.size() > limit) {
            throw ErrorValue("Could not attach %zu textures to framebuffer. The hardware supports only %u attachments.",
                             textures.size(), static_cast<unsigned>(limit));
        }
        for (std::size_t i = 0; i < textures.size(); ++i) {
            if (textures[i] == nullptr || !textures[i]->isValid()) {
                throw ErrorValue("Could not assign texture %u. The texture is invalid.", static_cast<unsigned>(i));
            }
        }
        // The checks above change nothing, so a rejected list leaves an earlier successful
        // create() in force. From here on a failure leaves the frame buffer invalid.
        s.valid = false;
        s.textureCount = static_cast<std::int32_t>(textures.size());
        if (s.name == 0) {
            throw ErrorValue("Could not generate framebuffer.");
        }
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s.name);
        bound = true;
        std::string names;
        for (std::size_t i = 0; i < textures.size(); ++i) {
            Texture& t = *textures[i];
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(i),
                                      t.getTarget(), t.getId(), 0);
            // Checked after each attachment rather than once at the end, so the loop stops at the
            // first texture that makes the set incomplete.
            const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
            if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
                const char* text = statusText(status);
                if (text != nullptr) {
                    throw ErrorValue("%s", text);
                }
                throw ErrorValue("Error creating framebuffer. Unknown error %d.", static_cast<int>(status));
            }
            s.width = std::max(s.width, t.getWidth());
            s.height = std::max(s.height, t.getHeight());
            names += (i == 0 ? "" : ", ") + std::to_string(t.getId());
        }
        // Also catches errors from the attach calls that the completeness status does not show,
        // before the storage is declared valid.
        checkGlError();
        s.valid = true;
        std::printf("[kelmo::FrameBuffer] Created framebuffer %u for %d texture(s) %s\n", s.name, s.textureCount,
                    names.c_str());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    } catch (ErrorValue& e) {
        if (bound) {
            // A failed create must not leave its frame buffer bound: later drawing would go into it.
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            // The result is dropped on purpose: reading clears pending GL errors, which the next
            // check elsewhere would otherwise report as its own.
            glErrorValue();
        }
        result = e;
        result.prependMsg("Error creating framebuffer.");
    }
    return result;
}

// A null pointer becomes a list of one null entry and is rejected as texture 0.
ErrorValue FrameBuffer::create(Texture* texture) { return create(std::vector<Texture*>{texture}); }

GLuint FrameBuffer::getId() const { return fbStorage()->name; }
bool FrameBuffer::isValid() const { return fbStorage()->valid; }
std::int32_t FrameBuffer::getTextureCount() const { return fbStorage()->textureCount; }
std::int32_t FrameBuffer::getWidth() const { return fbStorage()->width; }
std::int32_t FrameBuffer::getHeight() const { return fbStorage()->height; }

ErrorValue FrameBuffer::doBind(std::int32_t) {
    const FrameBufferStorage& s = *fbStorage();
    ErrorValue result;
    int pushed = 0; // 1 attributes, 2 projection too, 3 model-view too
    try {
        if (!s.valid || s.textureCount <= 0) {
            throw ErrorValue("Frame buffer is invalid.");
        }
        // Pushed before the frame buffer is bound, so it saves the viewport, scissor state and
        // draw buffer selection that belong to the previous target.
        glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
        pushed = 1;
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s.name);
        glViewport(0, 0, s.width, s.height);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        pushed = 2;
        glLoadIdentity();
        // Bottom is the height and top is 0, which puts the origin in the upper left corner. For
        // 640 x 480, (0, 0) maps to (-1, 1) in clip space and (640, 480) to (1, -1).
        glOrtho(0.0, s.width, s.height, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        pushed = 3;
        glLoadIdentity();
        glDisable(GL_SCISSOR_TEST);
        GLenum buffers[kMaxAttachments];
        // create() limits textureCount to kMaxAttachments, so the array cannot overflow. Without
        // this list a frame buffer object draws only to colour attachment 0.
        for (int i = 0; i < s.textureCount; ++i) {
            buffers[i] = GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(i);
        }
        glDrawBuffers(s.textureCount, buffers);
        checkGlError();
    } catch (ErrorValue& e) {
        // Undo what was pushed: the bind is not counted, so no unbind will pop it.
        if (pushed >= 3) {
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
        // Each stack is popped only if its push was reached, and the matrix mode ends on
        // model-view, as it does after a normal unbind.
        if (pushed >= 2) {
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
        }
        if (pushed >= 1) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            glPopAttrib();
            glErrorValue();
        }
        result = e;
        result.prependMsg("Error binding framebuffer.");
    }
    return result;
}

ErrorValue FrameBuffer::doUnbind(std::int32_t) {
    const FrameBufferStorage& s = *fbStorage();
    ErrorValue result;
    try {
        if (!s.valid || s.textureCount <= 0) {
            throw ErrorValue("Framebuffer is invalid.");
        }
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        // Waits until the drawing is complete, so the textures hold finished contents when another
        // context that shares them reads them.
        glFinish();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        // Comes after the unbind because the saved draw buffer selection belongs to the earlier
        // target; popped sooner, it would be applied to this frame buffer object.
        glPopAttrib();
        checkGlError();
    } catch (ErrorValue& e) {
        result = e;
        result.prependMsg("Error unbinding framebuffer.");
    }
    return result;
}

} // namespace kelmo
