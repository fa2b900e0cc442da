/*
 * Reads a three-channel look-up table from a text file and parses colour matrices from message
 * text. LoadLUTFile() tries the candidate paths through readFile(), has parseTable() fill a fresh
 * array and takes it over only on success. DeBayerLUTMatrix follows the same idea, collecting and
 * checking numbers locally before it replaces its values. Its doubles and fixed-point values
 * describe one matrix, so computeFixed() must follow each change of mValue.
 */
#include "plugins/bayer/debayer/DeBayerLUT.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/ErrorObject.h"
#include "foundation/Logger.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n'; }

} // namespace

DeBayerLUT::DeBayerLUT() {}

DeBayerLUT::~DeBayerLUT() {}

std::string DeBayerLUT::GetLUTPath() {
    const char* value = std::getenv("OQ_LUT_PATH");
    if (value == nullptr) {
        getLogger()->message("GetEnvironmentVariableA(DeBayerLUT::GetLUTPath  -  OQ_LUT_PATH... returned the errorcode %d",
                             203);
        return std::string();
    }
    getLogger()->message("DeBayerLUT::GetLUTPath  -  GetEnvironmentVariableA(OQ_LUT_PATH... returned successfully %s",
                         value);
    std::string dir(value);
    if (dir.empty())
        return dir;
    const char last = dir[dir.size() - 1];
    // Adds the separator style the folder already uses: "C:\luts" gains a backslash, "/opt/luts" a
    // slash.
    if (last != '/' && last != '\\')
        dir += dir.find('\\') != std::string::npos ? '\\' : '/';
    return dir;
}

bool DeBayerLUT::readFile(const std::string& path, std::string& text) {
    // Binary mode keeps the byte count from ftell equal to what fread delivers; parseTable() copes
    // with carriage returns itself.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // Bounds the allocation below. A failed ftell returns -1 and is refused here together with
        // empty files.
        if (size > 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            text.assign(static_cast<size_t>(size), '\0');
            ok = std::fread(&text[0], 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
        }
    }
    std::fclose(file);
    if (!ok)
        text.clear();
    return ok;
}

ErrorValue DeBayerLUT::parseTable(const std::string& text, uint16_t* table) {
    // With every character known to be a digit or a separator, the loops below can treat any
    // non-digit as a gap. A minus sign or decimal point therefore fails the whole table.
    for (const char c : text)
        if (!isDigit(c) && !isSeparator(c))
            return ErrorValue("invalid character '%c' in table", c);
    const size_t n = text.size();
    size_t pos = 0;
    int lines = 0;
    int numbers = 0;
    uint16_t last[3] = {0, 0, 0};
    while (pos < n) {
        // Skip blank lines and separators before the line's first number.
        while (pos < n && !isDigit(text[pos]))
            ++pos;
        if (pos >= n)
            break;
        if (lines >= kEntries)
            return ErrorValue("table has more than %d lines", kEntries);
        uint16_t triple[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            while (pos < n && !isDigit(text[pos]))
                ++pos;
            if (pos >= n)
                break;
            uint32_t v = 0;
            while (pos < n && isDigit(text[pos])) {
                // Masking at each digit gives the same remainder as masking at the end and keeps v
                // from overflowing: 65537 reaches 6553, then 65537, and is stored as 1.
                v = (v * 10u + static_cast<uint32_t>(text[pos] - '0')) & 0xFFFFu;
                ++pos;
            }
            triple[k] = static_cast<uint16_t>(v);
            ++numbers;
        }
        // The rest of the line.
        while (pos < n && text[pos] != '\n' && text[pos] != '\r')
            ++pos;
        while (pos < n && (text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
        for (int k = 0; k < 3; ++k) {
            table[static_cast<size_t>(k) * kEntries + lines] = triple[k];
            last[k] = triple[k];
        }
        ++lines;
    }
    // Also catches text without any number, so the fill below always has a line to repeat.
    if (numbers < 3)
        return ErrorValue("table has no complete line");
    for (int i = lines; i < kEntries; ++i)
        for (int k = 0; k < 3; ++k)
            table[static_cast<size_t>(k) * kEntries + i] = last[k];
    return ErrorValue();
}

ErrorValue DeBayerLUT::LoadLUTFile(ErrorValue& result, std::string fileName) {
    const ErrorObject log(ErrorObject::KindObject, "DeBayerLUT");
    // The old table goes before the search starts, so hasTable() is false after any failure.
    mTable.reset();
    mFileName = fileName;
    std::string path = fileName;
    std::string text;
    bool found = readFile(path, text);
    if (!found) {
        const std::string dir = GetLUTPath();
        if (!dir.empty()) {
            path = dir + fileName;
            found = readFile(path, text);
            if (!found) {
                // For "sub/a.txt" the folder is tried with "sub/a.txt" and then with "a.txt". A
                // forward slash anywhere in the name decides which separator is used for the cut.
                const char separator = fileName.find('/') != std::string::npos ? '/' : '\\';
                const size_t cut = fileName.rfind(separator);
                if (cut != std::string::npos) {
                    path = dir + fileName.substr(cut + 1);
                    found = readFile(path, text);
                }
            }
        }
    }
    if (found) {
        log.logDebug("LoadLUTFile: Using LUT file '%s'.", path.c_str());
        std::unique_ptr<uint16_t[]> table(new uint16_t[3 * static_cast<size_t>(kEntries)]);
        const ErrorValue parsed = parseTable(text, table.get());
        if (parsed.isError())
            log.logError("LoadLUTFile: %s", parsed.getMsg().c_str());
        else
            mTable = std::move(table);
    }
    // Reached both when no candidate could be read and when the text did not parse. The prefix is
    // added to a copy, which keeps result as the plain error.
    if (!mTable) {
        result.setError("Error loading '%s'", path.c_str());
        ErrorValue raised(result);
        throw raised.prependMsg("LoadLUT failed.");
    }
    return result;
}

DeBayerLUTMatrix::DeBayerLUTMatrix() { reset(); }

void DeBayerLUTMatrix::setIdentity() {
    for (int i = 0; i < 12; ++i)
        mValue[i] = (i == 0 || i == 4 || i == 8) ? 1.0 : 0.0;
}

void DeBayerLUTMatrix::computeFixed() {
    // The cast truncates: 0.5 becomes 2048 and -0.3, scaled to -1228.8, becomes -1228. Converting
    // a value outside 32 bits would be undefined, hence the range check in SetMatrix().
    for (int i = 0; i < 12; ++i)
        mFixed[i] = static_cast<int32_t>(mValue[i] * 4096.0);
}

void DeBayerLUTMatrix::reset() {
    mDefinition.clear();
    setIdentity();
    computeFixed();
}

ErrorValue DeBayerLUTMatrix::SetMatrix(ErrorValue& result, std::string text) {
    auto isNumberChar = [](char c) { return isDigit(c) || c == '-' || c == '+' || c == '.'; };
    // Starts as the identity, so nine numbers leave the offset row at zero, and an invalid text
    // never reaches the members.
    double values[12];
    for (int i = 0; i < 12; ++i)
        values[i] = (i == 0 || i == 4 || i == 8) ? 1.0 : 0.0;
    int count = 0;
    size_t pos = 0;
    const size_t n = text.size();
    while (count < 12 && pos < n) {
        while (pos < n && !isNumberChar(text[pos]))
            ++pos;
        if (pos >= n)
            break;
        values[count] = std::atof(text.c_str() + pos);
        while (pos < n && isNumberChar(text[pos]))
            ++pos;
        ++count;
    }
    // The fixed form is value x 4096 in 32 bits: a value it cannot hold (or that atof read as infinite,
    // e.g. 1e400) makes the text as invalid as a wrong count.
    bool representable = true;
    for (int i = 0; i < count; ++i) {
        // The limits allow for truncation: 524288 scales to 2147483648 and is refused, while
        // -524288 scales to exactly the lowest 32-bit value and passes.
        const double scaled = values[i] * 4096.0;
        representable = representable && scaled > -2147483649.0 && scaled < 2147483648.0;
    }
    if ((count != 9 && count != 12) || !representable) {
        result.setError("Invalid Matrix definition '%s'.", text.c_str());
        result.prependMsg("SetMatrix failed.");
        return result;
    }
    mDefinition = text;
    for (int i = 0; i < 12; ++i)
        mValue[i] = values[i];
    computeFixed();
    return result;
}

bool DeBayerLUTMatrix::isIdentity() const {
    // Compares the fixed-point form, so tiny deviations vanish: 1.0001 scales to 4096.4 and still
    // counts as 1, but 0.9999 gives 4095 and does not.
    for (int i = 0; i < 12; ++i)
        if (mFixed[i] != ((i == 0 || i == 4 || i == 8) ? 4096 : 0))
            return false;
    return true;
}

void DeBayerLUTMatrix::toText(std::string& text) const {
    // SetMatrix() limits each value to about six digits before the point, so twelve of them with
    // six decimals fit easily.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "\n%03f\t%03f\t%03f\n%03f\t%03f\t%03f\n%03f\t%03f\t%03f\n%03f\t%03f\t%03f\n",
                  mValue[0], mValue[1], mValue[2], mValue[3], mValue[4], mValue[5], mValue[6], mValue[7], mValue[8],
                  mValue[9], mValue[10], mValue[11]);
    text = buffer;
}
