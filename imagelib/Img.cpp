/*
 * Compiles the image template's members once for two pixel types and gives them one file-local
 * logger for errors and warnings.
 */
#include "imagelib/Img.h"

#include <cstdio>

#include "foundation/Logger.h"

namespace {
Vexa::DummyLogReplacement s_log;
}

namespace Orvik {

namespace detail {
void logImgError(const std::string& text) { s_log.logError(text); }
void logImgWarning(const std::string& text) { s_log.logWarning(text); }

std::string formatCapacityWarning(const char* where, long planes, long capacity) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "performance warning in %s: img(%ld) capacity = %ld", where, planes, capacity);
    return buffer;
}
} // namespace detail

// Must match the header's extern template declarations, or their users fail to link.
template class img<unsigned short>;
template class img<unsigned int>;

} // namespace Orvik
