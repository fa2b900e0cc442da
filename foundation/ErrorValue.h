#pragma once

#include <cstdarg>
#include <string>

#include "foundation/Format.h"

// The engine's error result: a message, an integer code and an error flag. A default-constructed
// value means success. Returned by value or thrown by value; callers put their context in front of
// the message with prependMsg and pass the value on.
//
// Every formatting operation writes at most 2047 characters of text; longer results are cut. A null
// format produces an empty text.
class ErrorValue {
public:
    // Error classes. Every value from UserErr upwards is a user class, every negative value unknown.
    // The fixed underlying type makes every int, negative ones included, a valid class value.
    enum ErrorClass : int {
        NoErr = 0,
        SysErr = 1,
        DataErr = 2,
        MathErr = 3,
        ParamErr = 4,
        StateErr = 5,
        InternErr = 6,
        ApplicErr = 7,
        UserErr = 8
    };

    // Size of the formatting buffer, terminator included.
    static constexpr int kBufferSize = 2048;
    // Separator that prependMsg puts between the new text and the old message.
    static const char* const kPrependSeparator;

    ErrorValue();
    // Failure with code 0.
    explicit ErrorValue(const char* fmt, ...) VEXA_PRINTF_FORMAT(2, 3);
    // Failure with the given code.
    ErrorValue(int code, const char* fmt, ...) VEXA_PRINTF_FORMAT(3, 4);
    // Failure of a class: the message is built from the class and the formatted text, the code is
    // the class value.
    ErrorValue(ErrorClass errorClass, const char* fmt, ...) VEXA_PRINTF_FORMAT(3, 4);
    ErrorValue(const ErrorValue& other);
    ErrorValue& operator=(const ErrorValue& other);
    virtual ~ErrorValue();

    bool isError() const { return mIsError; }
    int getErrorCode() const { return mCode; }
    const std::string& getMsg() const { return mMsg; }

    // Set the flag, the code (0 in the first form) and replace the message; return a copy.
    ErrorValue setError(const char* fmt, ...) VEXA_PRINTF_FORMAT(2, 3);
    ErrorValue setError(int code, const char* fmt, ...) VEXA_PRINTF_FORMAT(3, 4);

    // Only on a failure: put the formatted text in front of the message, separated by
    // kPrependSeparator when both are non-empty; the second form also replaces the code.
    // A success value is left unchanged. Return a copy.
    ErrorValue prependMsg(const char* fmt, ...) VEXA_PRINTF_FORMAT(2, 3);
    ErrorValue prependMsg(int code, const char* fmt, ...) VEXA_PRINTF_FORMAT(3, 4);

    // The shared formatter: formats into a zeroed buffer of kBufferSize bytes (nothing when fmt is
    // null) and assigns the result to target.
    static void fmtString(std::string& target, const char* fmt, va_list args) VEXA_PRINTF_FORMAT(2, 0);

    // Name of an error class: "NoErr" ... "ApplicErr", "UserErr" for 8 and above, "UnknErr" below 0.
    static const char* errorClassName(int errorClass);

protected:
    void vprepend(const char* fmt, va_list args) VEXA_PRINTF_FORMAT(2, 0);

    std::string mMsg;
    int mCode;
    bool mIsError;
};

// An ErrorValue with an additional code of the 32-bit enumeration type T.
template <typename T>
class ErrorValueTyped : public ErrorValue {
public:
    ErrorValueTyped() : ErrorValue(), mTypedCode(static_cast<T>(0)) {}
    ErrorValueTyped(const ErrorValueTyped& other) : ErrorValue(other), mTypedCode(other.mTypedCode) {}
    ErrorValueTyped& operator=(const ErrorValueTyped& other) {
        ErrorValue::operator=(other);
        mTypedCode = other.mTypedCode;
        return *this;
    }
    ~ErrorValueTyped() override {}

    // Stores the typed code, sets the error flag (whatever the code) and replaces the message by the
    // formatted text (empty for a null format); the base code stays as it was. Returns a copy.
    ErrorValueTyped set(T code, const char* fmt = nullptr, ...) VEXA_PRINTF_FORMAT(3, 4) {
        va_list args;
        va_start(args, fmt);
        vset(code, fmt, args);
        va_end(args);
        return *this;
    }

    T getTypedCode() const { return mTypedCode; }

protected:
    // What set does, from a va_list (for subclasses whose set returns their own type).
    void vset(T code, const char* fmt, va_list args) VEXA_PRINTF_FORMAT(3, 0) {
        mTypedCode = code;
        mIsError = true;
        fmtString(mMsg, fmt, args);
    }

    T mTypedCode;
};
