#pragma once

// Lets the compiler check printf-style calls (-Wformat). The indices count the implicit object
// argument of member functions as 1.
#if defined(__GNUC__) || defined(__clang__)
#define VEXA_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define VEXA_PRINTF_FORMAT(fmtIndex, firstArg)
#endif
