#include "foundation/crypto/Key.h"

#include <gtest/gtest.h>

#include <string>

using VexaCryptography::IncRot13KeyStore;
using VexaCryptography::Key;

namespace {

const std::string kHex = "0123456789abcdefFEDCBA9876543210";

void expectWords(const Key& key, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    ASSERT_NE(key.words(), nullptr);
    EXPECT_EQ(key.words()[0], w0);
    EXPECT_EQ(key.words()[1], w1);
    EXPECT_EQ(key.words()[2], w2);
    EXPECT_EQ(key.words()[3], w3);
}

}  // namespace

TEST(Key, NewKeyIsNotValid) {
    Key key;
    EXPECT_EQ(key.words(), nullptr);
}

TEST(Key, HexadecimalFormWithAndWithoutPrefix) {
    for (const std::string& text : {kHex, "0x" + kHex}) {
        Key key;
        ErrorValue err = key.set(text);
        EXPECT_FALSE(err.isError()) << text;
        expectWords(key, 0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u);
    }
}

TEST(Key, RejectedTextsResetTheKey) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {kHex + "0", "incorrect key string size 33, must be 32 or 34"},
        {"0x" + kHex + "0", "incorrect key string size 35, must be 32 or 34"},
        {"", "incorrect key string size 0, must be 32 or 34"},
        {"0123G567" + kHex.substr(8), "incorrect key string: contains invalid number"},
        {kHex.substr(0, 31) + "g", "incorrect key string: contains invalid number"},
        // Only plain digits count: a sign, a blank or an inner "0x" is no part of an 8-digit group.
        {"-1234567" + kHex.substr(8), "incorrect key string: contains invalid number"},
        {" 1234567" + kHex.substr(8), "incorrect key string: contains invalid number"},
        {kHex.substr(0, 8) + "0x123456" + kHex.substr(16), "incorrect key string: contains invalid number"},
    };
    for (const Case& c : cases) {
        Key key;
        ASSERT_FALSE(key.set(kHex).isError());
        ErrorValue err = key.set(c.text);
        EXPECT_TRUE(err.isError()) << c.text;
        EXPECT_EQ(err.getMsg(), c.message) << c.text;
        EXPECT_EQ(key.words(), nullptr) << c.text;
    }
}

TEST(Key, FromStoreHexadecimalText) {
    std::string stored = kHex;
    IncRot13KeyStore::rotate(&stored[0], 32, 5, 11, true);
    IncRot13KeyStore store(5, 11, stored.c_str(), 32);
    Key key;
    EXPECT_FALSE(key.set(store).isError());
    expectWords(key, 0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u);
}

TEST(Key, FromStoreByteFormIsLittleEndianAndMayHoldZeroBytes) {
    // "0y" then 16 raw bytes; no class moves with offset and step 0 apart from letters and digits,
    // so the bytes are chosen outside those classes.
    const char text[18] = {'0', 'y', 0x01, 0x00, 0x00, (char)0x80, (char)0xff, (char)0xfe, 0x2d, 0x2e,
                           0x00, 0x00, 0x00, 0x00, 0x21, 0x22, 0x23, 0x24};
    IncRot13KeyStore store(0, 0, text, 18);
    Key key;
    EXPECT_FALSE(key.set(store).isError());
    expectWords(key, 0x80000001u, 0x2e2dfeffu, 0x00000000u, 0x24232221u);
}

TEST(Key, FromEmptyStoreFailsWithTheSizeMessage) {
    IncRot13KeyStore store(1, 1, "", 0);
    Key key;
    ErrorValue err = key.set(store);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg(), "incorrect key string size 0, must be 32 or 34");
    EXPECT_EQ(key.words(), nullptr);
}

namespace {
struct NullStore : VexaCryptography::KeyStore {
    int32_t getKeyLength() const override { return 32; }
    const char* getKey() const override { return nullptr; }
};
}  // namespace

TEST(Key, FromStoreWithoutTextIsMissing) {
    Key key;
    ASSERT_FALSE(key.set(kHex).isError());
    ErrorValue err = key.set(NullStore());
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg(), "missing key");
    EXPECT_EQ(key.words(), nullptr);
}
