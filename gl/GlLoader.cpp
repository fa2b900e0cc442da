/*
 * Loads the GL entry points for the current context and turns GLEW's status into an ErrorValue,
 * using the GL version string to tell a usable context from a failure.
 */
#include "gl/GlLoader.h"

#include "gl/GlHeaders.h"

namespace kelmo {

ErrorValue initGlew() {
    const GLenum status = glewInit();
    if (status == GLEW_OK) {
        return ErrorValue();
    }
    const GLubyte* version = glGetString(GL_VERSION);
    if (status == GLEW_ERROR_NO_GLX_DISPLAY && version != nullptr) {
        return ErrorValue();
    }
    return ErrorValue("GLEW could not load the GL entry points (error %u: %s).", static_cast<unsigned>(status),
                      reinterpret_cast<const char*>(glewGetErrorString(status)));
}

} // namespace kelmo
