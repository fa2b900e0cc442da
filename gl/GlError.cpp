/*
 * Turns GL's error flags into texts, ErrorValue results or exceptions, and tests whether GL can be
 * used on the calling thread. checkGlError() builds on glErrorValue(), so it too clears the flags
 * it reports.
 */
#include "gl/GlError.h"

#include "gl/GlHeaders.h"

std::string glErrorText(unsigned int glError) {
    switch (glError) {
    case GL_INVALID_ENUM: return "GL_ERROR: Invalid enum";
    case GL_INVALID_VALUE: return "GL_ERROR: Invalid value";
    case GL_INVALID_OPERATION: return "GL_ERROR: Invalid operation";
    case GL_STACK_OVERFLOW: return "GL_ERROR: Stack overflow";
    case GL_STACK_UNDERFLOW: return "GL_ERROR: Stack underflow";
    case GL_OUT_OF_MEMORY: return "GL_ERROR: Out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION_EXT: return "GL_ERROR: Invalid framebuffer operation";
    case GL_TABLE_TOO_LARGE: return "GL_ERROR: Table too large";
    default: return "GL_ERROR: Unknown error " + std::to_string(static_cast<int>(glError));
    }
}

ErrorValue glErrorValue() {
    ErrorValue result;
    // glGetError hands out one flag per call. A lost context may keep reporting, so the loop is
    // bounded; real drivers hold far fewer distinct flags than this.
    for (int i = 0; i < 64; ++i) {
        const GLenum err = glGetError();
        if (err == GL_NO_ERROR) {
            break;
        }
        result.setError("%s", glErrorText(err).c_str());
    }
    return result;
}

void checkGlError() {
    const ErrorValue err = glErrorValue();
    if (err.isError()) {
        throw err;
    }
}

void checkGlContext() {
    // glGetString belongs to OpenGL 1.0 and needs no loaded pointer, so it can be called before
    // GLEW is ready; without a current context it returns null. Testing this first keeps the two
    // causes apart in the message.
    if (glGetString(GL_VERSION) == nullptr) {
        throw ErrorValue("No OpenGL context is current on this thread.");
    }
    // Samples one entry point each for multitexturing, shader objects, frame buffers and buffer
    // objects; GLEW leaves a pointer null until it is loaded.
    if (glActiveTextureARB == nullptr || glCreateProgramObjectARB == nullptr || glGenFramebuffersEXT == nullptr ||
        glGenBuffersARB == nullptr) {
        throw ErrorValue("The OpenGL entry points are not loaded (GLEW is not initialised).");
    }
}
