/*
 * Text helpers that share no state: formatting that measures before it writes, splitting done once
 * in the constructor, and a path rewrite that passes through whatever does not match.
 */
#include "foundation/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <new>

std::string stringPrintf(const char* fmt, ...) {
    if (fmt == nullptr) {
        return std::string();
    }
    va_list args;
    va_start(args, fmt);
    va_list measure;
    // The measuring pass uses up its argument list, so it runs on a copy and args stays fresh for
    // the writing pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return std::string();
    }
    std::string result;
    try {
        // One extra character for the terminating null that vsnprintf writes; the last resize cuts
        // it off again.
        result.resize(static_cast<size_t>(length) + 1);
    } catch (const std::bad_alloc&) {
        va_end(args);
        return std::string();
    }
    const int written = std::vsnprintf(&result[0], result.size(), fmt, args);
    va_end(args);
    if (written < 0) {
        return std::string();
    }
    result.resize(static_cast<size_t>(length));
    return result;
}

StringTokenizer::StringTokenizer(const std::string& text, char separator) : mTokens(), mSeparator(separator) {
    std::string copy = text;
    if (copy.empty()) {
        return;
    }
    // Closing the last token with a separator lets the loop treat it like the others: "a,b"
    // becomes "a,b,", and "," alone gives one empty token.
    if (copy.back() != mSeparator) {
        copy.push_back(mSeparator);
    }
    size_t start = 0;
    for (size_t pos = copy.find(mSeparator, start); pos != std::string::npos; pos = copy.find(mSeparator, start)) {
        mTokens.push_back(copy.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string StringTokenizer::getToken(int i) const {
    if (i < 0 || i >= size()) {
        return std::string();
    }
    return mTokens[static_cast<size_t>(i)];
}

std::string cygwinToWindowsPath(const std::string& path) {
    static const std::string kPrefix = "/cygdrive/";
    // 12 is the shortest match: ten prefix characters, the letter and the slash, so the reads at
    // 10 and 11 stay in range.
    if (path.size() < 12 || path.compare(0, kPrefix.size(), kPrefix) != 0) {
        return path;
    }
    const char drive = path[10];
    const bool letter = (drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z');
    if (!letter || path[11] != '/') {
        return path;
    }
    std::string result = path.substr(kPrefix.size());
    const size_t slash = result.find('/');
    result.replace(slash, 1, ":/");
    return result;
}
