#include "foundation/crypto/KeyStore.h"

#include <cstring>

namespace VexaCryptography {

namespace {

// Moves c by 'shift' positions within a cyclic class of 'size' characters starting at 'first'.
// The shift is reduced in 64-bit arithmetic so that no offset/step combination can overflow.
char shiftWithin(char c, char first, int size, int64_t shift) {
    int64_t pos = (static_cast<int64_t>(c - first) + shift) % size;
    if (pos < 0) pos += size;
    return static_cast<char>(first + pos);
}

}  // namespace

IncRot13KeyStore::IncRot13KeyStore(int32_t offset, int32_t step, const char* storedText, int32_t length)
    : mOffset(offset), mStep(step) {
    if (storedText != nullptr && length > 0) {
        mLength = length;
        mStored.reset(new char[static_cast<size_t>(length) + 1]);
        std::memcpy(mStored.get(), storedText, static_cast<size_t>(length));
        mStored[length] = '\0';
    }
}

void IncRot13KeyStore::rotate(char* text, int32_t length, int32_t offset, int32_t step, bool forward) {
    for (int32_t i = 0; i < length; ++i) {
        int64_t shift = static_cast<int64_t>(offset) + static_cast<int64_t>(step) * i;
        if (!forward) shift = -shift;
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            text[i] = shiftWithin(c, 'a', 26, shift);
        else if (c >= 'A' && c <= 'Z')
            text[i] = shiftWithin(c, 'A', 26, shift);
        else if (c >= '0' && c <= '9')
            text[i] = shiftWithin(c, '0', 10, shift);
    }
}

const char* IncRot13KeyStore::getKey() const {
    std::call_once(mClearOnce, [this] {
        std::unique_ptr<char[]> clear(new char[static_cast<size_t>(mLength) + 1]);
        if (mLength > 0) std::memcpy(clear.get(), mStored.get(), static_cast<size_t>(mLength));
        clear[mLength] = '\0';
        rotate(clear.get(), mLength, mOffset, mStep, false);
        mClear = std::move(clear);
    });
    return mClear.get();
}

}  // namespace VexaCryptography
