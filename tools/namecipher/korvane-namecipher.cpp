// korvane-namecipher: writes the header that holds a deciphering key in its rotated key-store form and
// the XXTEA cipher texts of a list of names under that key, so that the library carries neither the
// key text nor the names in clear. Run by the build; see NameCipher.cmake.
//
// usage: korvane-namecipher INPUT OUTPUT
// INPUT is a text file of lines "WORD VALUE...":
//   key <32 hexadecimal digits>
//   offset <integer>       rotation of the first key character
//   step <integer>         added to the rotation for every further character
//   name <identifier> <text>   one per stored name, in the order they are to appear
//   textfile <identifier> <path>   the bytes of a file (any text, blanks included), stored alike
// The key comes in a file rather than on the command line so that it does not show in process lists.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/crypto/Decrypt.h"
#include "foundation/crypto/Key.h"
#include "foundation/crypto/KeyStore.h"

namespace {

using VexaCryptography::IncRot13KeyStore;
using VexaCryptography::Key;

struct Entry {
    std::string identifier;
    std::string text;
};

struct Input {
    std::string key;
    bool haveKey = false;
    int32_t offset = 0;
    bool haveOffset = false;
    int32_t step = 0;
    bool haveStep = false;
    std::vector<Entry> entries;
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

bool isIdentifier(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool isHexDigits(const std::string& s, size_t count) {
    if (s.size() != count) return false;
    for (char c : s) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!ok) return false;
    }
    return true;
}

int32_t parseInt32(const std::string& text, const std::string& what) {
    size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v < INT32_MIN || v > INT32_MAX) fail(what + " is not a 32-bit integer: " + text);
    return static_cast<int32_t>(v);
}

Input readInput(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot open " + path);
    Input input;
    std::set<std::string> identifiers;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        std::vector<std::string> values;
        for (std::string v; words >> v;) values.push_back(v);
        if (word == "key" && values.size() == 1) {
            // Exactly the digits: a "0x" prefix or a blank would be rotated into the stored form too.
            if (!isHexDigits(values[0], 32)) fail(where + "the key must be 32 hexadecimal digits");
            input.key = values[0];
            input.haveKey = true;
        } else if (word == "offset" && values.size() == 1) {
            input.offset = parseInt32(values[0], where + "offset");
            input.haveOffset = true;
        } else if (word == "step" && values.size() == 1) {
            input.step = parseInt32(values[0], where + "step");
            input.haveStep = true;
        } else if (word == "name" && values.size() == 2) {
            const Entry e{values[0], values[1]};
            if (!isIdentifier(e.identifier)) fail(where + "not a C++ identifier: " + e.identifier);
            // The texts are names of environment variables: no '=' and nothing outside printable ASCII.
            for (char c : e.text) {
                if (c <= ' ' || c > '~' || c == '=') fail(where + "the name of " + e.identifier + " is not a variable name");
            }
            if (!identifiers.insert(e.identifier).second) fail(where + "identifier given twice: " + e.identifier);
            input.entries.push_back(e);
        } else if (word == "textfile" && values.size() >= 2) {
            // The path is the rest of the line after the identifier, so that it may hold blanks.
            const size_t at = line.find(values[0], line.find("textfile") + 8) + values[0].size();
            const size_t first = line.find_first_not_of(" \t", at);
            const size_t last = line.find_last_not_of(" \t\r");
            const std::string path = line.substr(first, last + 1 - first);
            std::ifstream file(path, std::ios::binary);
            if (!file) fail(where + "cannot open " + path);
            const Entry e{values[0], std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())};
            if (!isIdentifier(e.identifier)) fail(where + "not a C++ identifier: " + e.identifier);
            if (e.text.find('\0') != std::string::npos) fail(where + path + " holds a zero byte");
            if (!identifiers.insert(e.identifier).second) fail(where + "identifier given twice: " + e.identifier);
            input.entries.push_back(e);
        } else {
            fail(where + "expected 'key HEX', 'offset N', 'step N', 'name IDENTIFIER TEXT' or 'textfile IDENTIFIER PATH'");
        }
    }
    if (!input.haveKey || !input.haveOffset || !input.haveStep) fail(path + ": key, offset and step are all needed");
    if (input.entries.empty()) fail(path + ": no names given");
    return input;
}

// The text padded with zero bytes to whole 32-bit words. The cipher works on at least two words, so a
// text of four characters or fewer cannot be stored.
std::string padded(const Entry& e) {
    std::string p = e.text;
    p.resize((p.size() + 3) / 4 * 4, '\0');
    if (p.size() < 8) fail("the name of " + e.identifier + " is too short to be enciphered (5 characters at least)");
    return p;
}

void check(const ErrorValue& err, const std::string& what) {
    if (err.isError()) fail(what + ": " + err.getMsg());
}

std::string byteList(const std::string& bytes) {
    std::string out;
    char buf[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 12 == 0) out += "\n    ";
        std::snprintf(buf, sizeof buf, "0x%02x,", static_cast<unsigned char>(bytes[i]));
        out += buf;
        if (i % 12 != 11 && i + 1 != bytes.size()) out += ' ';
    }
    return out + "\n";
}

std::string generate(const Input& input) {
    std::string stored = input.key;
    IncRot13KeyStore::rotate(&stored[0], static_cast<int32_t>(stored.size()), input.offset, input.step, true);

    // Encipher with the key the library will rebuild from the stored form, so that a rotation that did
    // not invert would fail here rather than in the library.
    const IncRot13KeyStore store(input.offset, input.step, stored.c_str(), static_cast<int32_t>(stored.size()));
    if (input.key != store.getKey()) fail("the rotated key text does not restore the key");
    Key key;
    check(key.set(store), "key");

    std::ostringstream out;
    out << "#pragma once\n"
           "// Written by korvane-namecipher at build time; do not edit. The key text is held in the rotated\n"
           "// form of an IncRot13KeyStore with the offset and step below, and every name as the XXTEA cipher\n"
           "// text of the name padded with zero bytes to whole 32-bit words.\n"
           "#include <cstdint>\n"
           "\n"
           "namespace Korvane {\n"
           "namespace StoredNameData {\n"
           "\n"
        << "constexpr int32_t kKeyOffset = " << input.offset << ";\n"
        << "constexpr int32_t kKeyStep = " << input.step << ";\n"
        << "constexpr int32_t kKeyLength = " << stored.size() << ";\n"
        << "constexpr char kKeyStoredText[] = \"" << stored << "\";\n";
    for (const Entry& e : input.entries) {
        const std::string clear = padded(e);
        std::string cipher;
        check(VexaCryptography::encrypt(cipher, clear, key), "enciphering " + e.identifier);
        std::string back;
        check(VexaCryptography::decrypt(back, cipher, key), "deciphering " + e.identifier);
        if (back != clear) fail("the cipher text of " + e.identifier + " does not decipher to its name");
        out << "\nconstexpr unsigned char " << e.identifier << "[" << cipher.size() << "] = {" << byteList(cipher)
            << "};\n";
    }
    out << "\n}  // namespace StoredNameData\n"
           "}  // namespace Korvane\n";
    return out.str();
}

// Writes through a temporary file so that an interrupted run leaves no half header behind.
void writeFile(const std::string& path, const std::string& content) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) fail("cannot write " + tmp);
        out << content;
        out.close();
        if (!out) fail("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        fail("cannot replace " + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-namecipher INPUT OUTPUT\n");
        return 2;
    }
    try {
        writeFile(argv[2], generate(readInput(argv[1])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-namecipher: %s\n", e.what());
        return 1;
    }
    return 0;
}
