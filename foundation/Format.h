#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Lets the compiler check printf-style calls (-Wformat). The indices count the implicit object
// argument of member functions as 1.
#if defined(__GNUC__) || defined(__clang__)
#define VEXA_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define VEXA_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

namespace Vexa {

// Formats into text, a buffer of size bytes already cleared by the caller, cut to fit; a null
// format leaves it as it is and a formatting error leaves it empty. args is read through a copy.
inline void formatToBuffer(char* text, std::size_t size, const char* fmt, va_list args) VEXA_PRINTF_FORMAT(3, 0);

inline void formatToBuffer(char* text, std::size_t size, const char* fmt, va_list args) {
    if (fmt == nullptr) {
        return;
    }
    va_list copy;
    va_copy(copy, args);
    if (std::vsnprintf(text, size, fmt, copy) < 0) {
        text[0] = '\0';
    }
    va_end(copy);
}

}  // namespace Vexa
