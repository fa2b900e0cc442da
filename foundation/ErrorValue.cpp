#include "foundation/ErrorValue.h"

#include <cstdio>
#include <cstring>

const char* const ErrorValue::kPrependSeparator = "\n  - ";

namespace {

// Formats into a zeroed buffer; a result longer than the buffer is cut at kBufferSize - 1 characters.
void formatInto(char (&buffer)[ErrorValue::kBufferSize], const char* fmt, va_list args) {
    std::memset(buffer, 0, sizeof(buffer));
    Vexa::formatToBuffer(buffer, sizeof(buffer), fmt, args);
}

}  // namespace

ErrorValue::ErrorValue() : mMsg(), mCode(0), mIsError(false) {}

ErrorValue::ErrorValue(const char* fmt, ...) : mMsg(), mCode(0), mIsError(true) {
    va_list args;
    va_start(args, fmt);
    fmtString(mMsg, fmt, args);
    va_end(args);
}

ErrorValue::ErrorValue(int code, const char* fmt, ...) : mMsg(), mCode(code), mIsError(true) {
    va_list args;
    va_start(args, fmt);
    fmtString(mMsg, fmt, args);
    va_end(args);
}

ErrorValue::ErrorValue(ErrorClass errorClass, const char* fmt, ...)
    : mMsg(), mCode(static_cast<int>(errorClass)), mIsError(true) {
    std::string text;
    va_list args;
    va_start(args, fmt);
    fmtString(text, fmt, args);
    va_end(args);

    const int cls = static_cast<int>(errorClass);
    char buffer[kBufferSize];
    if (cls == ApplicErr) {
        std::snprintf(buffer, sizeof(buffer), "Error: %s", text.c_str());
    } else if (cls < ApplicErr) {
        std::snprintf(buffer, sizeof(buffer), "Failed: <%s>  %s", errorClassName(cls), text.c_str());
    } else {
        std::snprintf(buffer, sizeof(buffer), "Failed: error(%d) %s", cls, text.c_str());
    }
    mMsg = buffer;
}

ErrorValue::ErrorValue(const ErrorValue& other)
    : mMsg(other.mMsg), mCode(other.mCode), mIsError(other.mIsError) {}

ErrorValue& ErrorValue::operator=(const ErrorValue& other) {
    if (this != &other) {
        mIsError = other.mIsError;
        mMsg = other.mMsg;
        mCode = other.mCode;
    }
    return *this;
}

ErrorValue::~ErrorValue() {}

ErrorValue ErrorValue::setError(const char* fmt, ...) {
    mIsError = true;
    mCode = 0;
    va_list args;
    va_start(args, fmt);
    fmtString(mMsg, fmt, args);
    va_end(args);
    return *this;
}

ErrorValue ErrorValue::setError(int code, const char* fmt, ...) {
    mIsError = true;
    mCode = code;
    va_list args;
    va_start(args, fmt);
    fmtString(mMsg, fmt, args);
    va_end(args);
    return *this;
}

void ErrorValue::vprepend(const char* fmt, va_list args) {
    std::string text;
    fmtString(text, fmt, args);
    if (!text.empty() && !mMsg.empty()) {
        text += kPrependSeparator;
    }
    text += mMsg;
    mMsg.swap(text);
}

ErrorValue ErrorValue::prependMsg(const char* fmt, ...) {
    if (mIsError) {
        va_list args;
        va_start(args, fmt);
        vprepend(fmt, args);
        va_end(args);
    }
    return *this;
}

ErrorValue ErrorValue::prependMsg(int code, const char* fmt, ...) {
    if (mIsError) {
        va_list args;
        va_start(args, fmt);
        vprepend(fmt, args);
        va_end(args);
        mCode = code;
    }
    return *this;
}

void ErrorValue::fmtString(std::string& target, const char* fmt, va_list args) {
    // No format is an empty text; a reply's bare result code takes this path on every message.
    if (fmt == nullptr) {
        target.clear();
        return;
    }
    char buffer[kBufferSize];
    formatInto(buffer, fmt, args);
    target = buffer;
}

const char* ErrorValue::errorClassName(int errorClass) {
    static const char* const kNames[] = {"NoErr",    "SysErr",   "DataErr",   "MathErr",  "ParamErr",
                                         "StateErr", "InternErr", "ApplicErr", "UserErr"};
    if (errorClass < 0) {
        return "UnknErr";
    }
    if (errorClass >= UserErr) {
        return kNames[UserErr];
    }
    return kNames[errorClass];
}
