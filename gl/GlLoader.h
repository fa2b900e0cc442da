#pragma once

#include "foundation/ErrorValue.h"

namespace kelmo {

// Loads the GL entry points through GLEW. Needs a current context. GLEW's GLX build reports
// GLEW_ERROR_NO_GLX_DISPLAY under EGL after it has loaded every entry point, so that answer counts
// as success when the context reports a GL version.
ErrorValue initGlew();

} // namespace kelmo
