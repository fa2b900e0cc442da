#pragma once
// Key stores: objects that hand out the text of a deciphering key. The stored form is never the
// clear text; IncRot13KeyStore keeps the text rotated and restores it on first use.
#include <cstdint>
#include <memory>
#include <mutex>

namespace VexaCryptography {

class KeyStore {
public:
    virtual ~KeyStore() = default;
    // Number of characters of the key text (the text may hold zero bytes: use this, not strlen).
    virtual int32_t getKeyLength() const = 0;
    // The key text, zero-terminated; null when the store has none.
    virtual const char* getKey() const = 0;
};

// Character i of the stored text is the clear character moved forward by offset + step * i
// positions within its class (a-z and A-Z modulo 26, 0-9 modulo 10); other characters are kept.
class IncRot13KeyStore : public KeyStore {
public:
    IncRot13KeyStore(int32_t offset, int32_t step, const char* storedText, int32_t length);
    ~IncRot13KeyStore() override = default;
    IncRot13KeyStore(const IncRot13KeyStore&) = delete;
    IncRot13KeyStore& operator=(const IncRot13KeyStore&) = delete;

    int32_t getKeyLength() const override { return mLength; }
    // Builds the clear text on the first call (once, even when several threads ask at the same
    // time) and returns the same buffer afterwards.
    const char* getKey() const override;

    // The stored form of a clear text for the given offset and step (the inverse of getKey);
    // used to produce the stored texts that go with the enciphered data.
    static void rotate(char* text, int32_t length, int32_t offset, int32_t step, bool forward);

private:
    int32_t mLength = 0;
    std::unique_ptr<char[]> mStored;
    int32_t mOffset = 0;
    int32_t mStep = 0;
    mutable std::unique_ptr<char[]> mClear;
    mutable std::once_flag mClearOnce;
};

}  // namespace VexaCryptography
