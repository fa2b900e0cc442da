#pragma once

#include <string>
#include <vector>

#include "foundation/Format.h"

// printf-style formatting into a std::string of any length; "" when formatting fails or no memory
// is left.
std::string stringPrintf(const char* fmt, ...) VEXA_PRINTF_FORMAT(1, 2);

// Splits a text at one separator character. A trailing separator gives no empty last token; empty
// tokens elsewhere are kept ("a,b,,c" gives a, b, "", c).
class StringTokenizer {
public:
    StringTokenizer(const std::string& text, char separator);

    int size() const { return static_cast<int>(mTokens.size()); }
    // Token i, or "" when i is negative or not below size().
    std::string getToken(int i) const;

private:
    std::vector<std::string> mTokens;
    char mSeparator;
};

// "/cygdrive/c/rest" becomes "c:/rest"; any path that does not begin with "/cygdrive/", a letter and
// "/" is returned unchanged.
std::string cygwinToWindowsPath(const std::string& path);
