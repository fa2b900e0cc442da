#include "engine/GraphXml.h"

#include <clocale>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include <locale.h>

namespace GraphXml {

namespace {

// The "C" locale as an object of its own, so that parsing never depends on (or changes) the host
// process's locale.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename T>
LutReadResult parseLut(const std::string& text, LutChannel<T> channels[kLutChannels], bool unsigned16) {
    for (int c = 0; c < kLutChannels; ++c) {
        channels[c].table.resize(kLutEntries);
        for (int32_t i = 0; i < kLutEntries; ++i) {
            channels[c].table[i] = T(0);
        }
        channels[c].first = -1;
        channels[c].second = 3;
    }
    LutReadResult result;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    for (;;) {
        long index = 0;
        if (!(in >> index)) {
            break;
        }
        T values[3];
        bool complete = true;
        for (int c = 0; c < 3 && complete; ++c) {
            if (unsigned16) {
                long v = 0;
                complete = static_cast<bool>(in >> v) && v >= 0 && v <= 65535;
                values[c] = static_cast<T>(v);
            } else {
                float v = 0.0f;
                complete = static_cast<bool>(in >> v);
                values[c] = static_cast<T>(v);
            }
        }
        if (!complete) {
            break;
        }
        if (index < 0 || index >= kLutEntries) {
            ++result.skipped;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            channels[c].table[static_cast<int32_t>(index)] = values[c];
        }
        result.size = index + 1;
    }
    return result;
}

}  // namespace

int parseInt(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double parseDouble(const std::string& text) {
    const locale_t locale = cLocale();
    return locale != static_cast<locale_t>(0) ? strtod_l(text.c_str(), nullptr, locale)
                                              : std::strtod(text.c_str(), nullptr);
}

std::string inferType(const std::string& value) {
    if (value == "true" || value == "false") {
        return "bool";
    }
    if (value.empty()) {
        return "string";
    }
    int points = 0;
    for (char c : value) {
        if (c == '.') {
            ++points;
        } else if (!isDigit(c)) {
            return "string";
        }
    }
    if (points == 0) return "int";
    if (points == 1) return "double";
    return "string";
}

bool parseVersion(const std::string& text, int version[4]) {
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.') return false;
            ++p;
        }
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p) return false;
        version[i] = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
        p = end;
    }
    return true;
}

int compareVersions(const int a[4], const int b[4]) {
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

LutReadResult parsePreLut(const std::string& text, LutChannel<float> channels[kLutChannels]) {
    return parseLut(text, channels, false);
}

LutReadResult parsePostLut(const std::string& text, LutChannel<unsigned short> channels[kLutChannels]) {
    return parseLut(text, channels, true);
}

}  // namespace GraphXml

namespace GraphXml {

namespace {

// Position just past the first `end` at or after `from`, or the end of the text.
const char* skipPast(const char* from, const char* end) {
    const char* found = std::strstr(from, end);
    return found != nullptr ? found + std::strlen(end) : from + std::strlen(from);
}

}  // namespace

ErrorValue checkDescriptionLimits(const char* text) {
    if (text == nullptr) {
        return ErrorValue();
    }
    const size_t bytes = std::strlen(text);
    if (bytes > kMaxDescriptionBytes) {
        return ErrorValue("Graph description refused: %zu bytes, more than the limit of %zu bytes", bytes,
                          kMaxDescriptionBytes);
    }
    int depth = 0;
    const char* p = text;
    while (*p != '\0') {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (std::strncmp(p, "<!--", 4) == 0) {
            p = skipPast(p + 4, "-->");
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            p = skipPast(p + 9, "]]>");
        } else if (p[1] == '?') {
            p = skipPast(p + 2, "?>");
        } else if (p[1] == '!') {
            p = skipPast(p + 2, ">");
        } else if (p[1] == '/') {
            if (depth > 0) --depth;
            p = skipPast(p + 2, ">");
        } else {
            // A start tag: up to its '>', outside quoted attribute values; "/>" closes it at once.
            char quote = '\0';
            char last = '\0';
            ++p;
            for (; *p != '\0'; ++p) {
                if (quote != '\0') {
                    if (*p == quote) quote = '\0';
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                } else if (*p == '>') {
                    break;
                } else if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
                    last = *p;
                }
            }
            if (*p == '>') ++p;
            if (last != '/' && ++depth > kMaxElementDepth) {
                return ErrorValue("Graph description refused: elements nest deeper than %d levels", kMaxElementDepth);
            }
        }
    }
    return ErrorValue();
}

}  // namespace GraphXml
