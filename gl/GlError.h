#pragma once

#include "foundation/ErrorValue.h"

// Reads the GL error state until it is clear. Without a pending error the result is a success; else
// it is a failure (code 0) whose message names the last error read. Reading clears the state.
ErrorValue glErrorValue();

// Throws glErrorValue() when the GL error state holds an error; else returns.
void checkGlError();

// The text for one GL error code, e.g. "GL_ERROR: Invalid enum".
std::string glErrorText(unsigned int glError);

// Throws when no OpenGL context is current on the calling thread or the entry points beyond
// OpenGL 1.1 are not loaded, so that a GPU object made without a context fails instead of calling
// through a null entry point.
void checkGlContext();
