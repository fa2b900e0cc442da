#include "gl/ColourMatrix.h"

#include <charconv>
#include <cstddef>
#include <vector>

#include "gl/GlError.h"
#include "gl/GlslNumber.h"

kelmoMatrix::kelmoMatrix(GlContextSource* source) : kelmo::GpuProperty(source) {}

kelmoMatrix::~kelmoMatrix() = default;

ErrorValue kelmoMatrix::create() { return glErrorValue().prependMsg("Error creating matrix."); }

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The rows of the text: each ends at the next newline or, when no further newline follows, at the
// next "|"; the search for a row's end starts one character after its start.
std::vector<std::string> splitRows(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start + 1);
        if (end == std::string::npos) {
            end = text.find('|', start + 1);
        }
        if (end == std::string::npos) {
            rows.push_back(text.substr(start));
            break;
        }
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A separator at the very start belongs to no row.
    for (std::string& row : rows) {
        if (!row.empty() && (row[0] == '\n' || row[0] == '|')) {
            row.erase(0, 1);
        }
    }
    // Blank rows at the end (a trailing newline) hold no numbers.
    while (!rows.empty() && rows.back().find_first_not_of(" \t\r") == std::string::npos) {
        rows.pop_back();
    }
    return rows;
}

// One number that makes up the whole field, read in the "C" notation whatever the locale.
bool parseNumber(const std::string& field, float& value) {
    const char* first = field.data();
    const char* last = field.data() + field.size();
    if (first != last && *first == '+') {
        ++first;
    }
    double d = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, d);
    if (r.ec != std::errc() || r.ptr != last || first == last) {
        return false;
    }
    value = static_cast<float>(d);
    return true;
}

} // namespace

ErrorValue kelmoMatrix::set(const std::string& text) {
    ErrorValue result;
    float parsed[9];
    const std::vector<std::string> rows = splitRows(text);
    if (rows.size() != 3) {
        result = ErrorValue("Expected 3 rows of 3 numbers, found %zu rows.", rows.size());
    }
    for (std::size_t r = 0; r < rows.size() && !result.isError(); ++r) {
        std::string row = rows[r];
        std::size_t begin = 0;
        while (begin < row.size() && isBlank(row[begin])) {
            ++begin;
        }
        std::size_t end = row.size();
        while (end > begin && isBlank(row[end - 1])) {
            --end;
        }
        row = row.substr(begin, end - begin);
        // Fields are separated by exactly one blank; a second blank makes an empty field.
        std::vector<std::string> fields;
        std::size_t pos = 0;
        while (true) {
            const std::size_t blank = row.find(' ', pos);
            fields.push_back(row.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos));
            if (blank == std::string::npos) {
                break;
            }
            pos = blank + 1;
        }
        if (fields.size() != 3) {
            result = ErrorValue("Row %zu holds %zu numbers instead of 3.", r + 1, fields.size());
            break;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            if (!parseNumber(fields[c], parsed[r * 3 + c])) {
                result = ErrorValue("Row %zu, column %zu is not a number: '%s'.", r + 1, c + 1, fields[c].c_str());
                break;
            }
        }
    }
    if (!result.isError()) {
        for (int i = 0; i < 9; ++i) {
            mValues[i] = parsed[i];
        }
    }
    return result.prependMsg("Failed to set matrix content %s.", text.c_str());
}

std::string kelmoMatrix::code(const std::string& input, const std::string& output, bool clamp) const {
    std::string matrix = "mat3(";
    for (int i = 0; i < 9; ++i) {
        if (i > 0) {
            matrix += ",";
        }
        matrix += kelmo::glslFloat(static_cast<double>(mValues[i]));
    }
    matrix += ")";
    if (clamp) {
        return output + " = clamp(" + input + " * " + matrix + ", vec3(0.0), vec3(1.0));";
    }
    return output + " *= " + matrix + ";";
}
