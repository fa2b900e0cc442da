#pragma once

#include <cstdarg>
#include <string>

#include "foundation/Format.h"

// Root base of every named engine object. Its logging methods put a prefix by kind, the object's
// name and "::" in front of the text and hand the line to the process-wide logger.
class ErrorObject {
public:
    enum Kind { KindObject = 0, KindDevice = 1 };

    // kind: 0 an ordinary object, 1 a device, anything else an unknown kind.
    ErrorObject(int kind, const char* name);
    virtual ~ErrorObject();

    void logError(const char* fmt, ...) const VEXA_PRINTF_FORMAT(2, 3);
    void logWarning(const char* fmt, ...) const VEXA_PRINTF_FORMAT(2, 3);
    void logMessage(const char* fmt, ...) const VEXA_PRINTF_FORMAT(2, 3);
    void logDebug(const char* fmt, ...) const VEXA_PRINTF_FORMAT(2, 3);

    // The text is logged unchanged (never read as a format).
    void logError(const std::string& text) const;
    void logWarning(const std::string& text) const;
    void logMessage(const std::string& text) const;
    void logDebug(const std::string& text) const;

    const std::string& getErrorObjectName() const { return mName; }
    int getErrorObjectKind() const { return mKind; }

private:
    void vlog(int level, const char* fmt, va_list args) const VEXA_PRINTF_FORMAT(3, 0);
    void logText(int level, const char* text) const;

    std::string mName;
    int mKind;
};
