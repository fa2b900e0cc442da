#pragma once
// A 128-bit deciphering key, built from a hexadecimal text or from a key store.
#include <cstdint>
#include <string>

#include "foundation/ErrorValue.h"
#include "foundation/crypto/KeyStore.h"

namespace VexaCryptography {

class Key {
public:
    Key() = default;

    // 32 hexadecimal digits, optionally after "0x"; group k of 8 digits (from the left) is word k.
    ErrorValue set(std::string text);
    // The store's text: "0y" followed by 16 bytes is the byte form (four little-endian words);
    // anything else is the hexadecimal form.
    ErrorValue set(const KeyStore& store);

    // The four key words, or null while the key is not valid.
    const uint32_t* words() const { return mValid ? mWords : nullptr; }
    bool isValid() const { return mValid; }

private:
    void reset();

    uint32_t mWords[4] = {0, 0, 0, 0};
    bool mValid = false;
};

}  // namespace VexaCryptography
