#pragma once

#include "foundation/ErrorValue.h"

// Reads the GL error state until it is clear. Without a pending error the result is a success; else
// it is a failure (code 0) whose message names the last error read. Reading clears the state.
ErrorValue glErrorValue();

// Throws glErrorValue() when the GL error state holds an error; else returns.
void checkGlError();

// The text for one GL error code, e.g. "GL_ERROR: Invalid enum".
std::string glErrorText(unsigned int glError);
