#include "foundation/ErrorObject.h"

#include <cstdio>

#include "foundation/Logger.h"

namespace {

const char* kindPrefix(int kind) {
    switch (kind) {
        case ErrorObject::KindObject:
            return "";
        case ErrorObject::KindDevice:
            return "DEVICE::";
        default:
            return "UNKNOWN::";
    }
}

}  // namespace

ErrorObject::ErrorObject(int kind, const char* name) : mName(name != nullptr ? name : ""), mKind(kind) {}

ErrorObject::~ErrorObject() {}

void ErrorObject::logText(int level, const char* text) const {
    BasicLogger* logger = getLogger();
    if (logger == nullptr || !logger->isEnabled(level)) {
        return;
    }
    // Prefix and name go in as data: a '%' in a name is not a conversion.
    logger->write(level, "%s%s::%s", kindPrefix(mKind), mName.c_str(), text);
}

void ErrorObject::vlog(int level, const char* fmt, va_list args) const {
    BasicLogger* logger = getLogger();
    if (logger == nullptr || !logger->isEnabled(level)) {
        return;
    }
    // The line is cut at the logger's line length anyway, so the caller's text needs no more room.
    char text[BasicLogger::kLineBufferSize] = {0};
    Vexa::formatToBuffer(text, sizeof(text), fmt, args);
    logger->write(level, "%s%s::%s", kindPrefix(mKind), mName.c_str(), text);
}

#define VEXA_ERROR_OBJECT_LOG(method, level)            \
    void ErrorObject::method(const char* fmt, ...) const { \
        va_list args;                                   \
        va_start(args, fmt);                            \
        vlog(level, fmt, args);                         \
        va_end(args);                                   \
    }                                                   \
    void ErrorObject::method(const std::string& text) const { logText(level, text.c_str()); }

VEXA_ERROR_OBJECT_LOG(logError, BasicLogger::LevelError)
VEXA_ERROR_OBJECT_LOG(logWarning, BasicLogger::LevelWarning)
VEXA_ERROR_OBJECT_LOG(logMessage, BasicLogger::LevelMessage)
VEXA_ERROR_OBJECT_LOG(logDebug, BasicLogger::LevelDebug)

#undef VEXA_ERROR_OBJECT_LOG
