#include "foundation/crypto/Key.h"

namespace VexaCryptography {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void Key::reset() {
    for (uint32_t& w : mWords) w = 0;
    mValid = false;
}

ErrorValue Key::set(std::string text) {
    const int wholeLength = static_cast<int>(text.size());
    std::string digits = text;
    if (digits.compare(0, 2, "0x") == 0) digits.erase(0, 2);
    if (digits.size() != 32) {
        reset();
        return ErrorValue("incorrect key string size %d, must be 32 or 34", wholeLength);
    }
    uint32_t words[4];
    for (int k = 0; k < 4; ++k) {
        uint32_t w = 0;
        // Each group must be eight hexadecimal digits: no sign, blank or prefix inside a group.
        for (int i = 0; i < 8; ++i) {
            int d = hexDigit(digits[static_cast<size_t>(k * 8 + i)]);
            if (d < 0) {
                reset();
                return ErrorValue("incorrect key string: contains invalid number");
            }
            w = (w << 4) | static_cast<uint32_t>(d);
        }
        words[k] = w;
    }
    for (int k = 0; k < 4; ++k) mWords[k] = words[k];
    mValid = true;
    return ErrorValue();
}

ErrorValue Key::set(const KeyStore& store) {
    const int32_t length = store.getKeyLength();
    const char* text = store.getKey();
    if (text == nullptr) {
        reset();
        return ErrorValue("missing key");
    }
    if (length == 18 && text[0] == '0' && text[1] == 'y') {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text + 2);
        for (int k = 0; k < 4; ++k) {
            mWords[k] = static_cast<uint32_t>(bytes[4 * k]) | (static_cast<uint32_t>(bytes[4 * k + 1]) << 8) |
                        (static_cast<uint32_t>(bytes[4 * k + 2]) << 16) |
                        (static_cast<uint32_t>(bytes[4 * k + 3]) << 24);
        }
        mValid = true;
        return ErrorValue();
    }
    return set(std::string(text, length > 0 ? static_cast<size_t>(length) : 0));
}

}  // namespace VexaCryptography
