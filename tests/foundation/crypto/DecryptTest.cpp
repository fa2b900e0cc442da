#include "foundation/crypto/Decrypt.h"

#include <gtest/gtest.h>

#include <string>

using VexaCryptography::decrypt;
using VexaCryptography::encrypt;
using VexaCryptography::Key;

namespace {

Key makeKey(const std::string& hex) {
    Key key;
    EXPECT_FALSE(key.set(hex).isError());
    return key;
}

std::string bytes(std::initializer_list<unsigned> b) {
    std::string s;
    for (unsigned v : b) s.push_back(static_cast<char>(v));
    return s;
}

std::string leWords(std::initializer_list<uint32_t> words) {
    std::string s;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((w >> (8 * i)) & 0xffu));
    return s;
}

const char* kTestKey = "0123456789abcdeffedcba9876543210";

}  // namespace

TEST(Decrypt, PublishedVectorOfTwoZeroWords) {
    // All-zero key and data: the cipher text ab043705 808c5d57 of the published algorithm.
    Key zero = makeKey(std::string(32, '0'));
    std::string out;
    ASSERT_FALSE(encrypt(out, std::string(8, '\0'), zero).isError());
    EXPECT_EQ(out, bytes({0xab, 0x04, 0x37, 0x05, 0x80, 0x8c, 0x5d, 0x57}));
    std::string back;
    ASSERT_FALSE(decrypt(back, out, zero).isError());
    EXPECT_EQ(back, std::string(8, '\0'));
}

TEST(Decrypt, KnownCipherTextsOfTheTestKey) {
    struct Case {
        std::string clear;
        std::string cipher;
    };
    const Case cases[] = {
        {"Korvane!", leWords({0xb3e6bf5bu, 0x08fae4f4u})},
        {"abcdefghijkl", leWords({0xf1151d8du, 0x3a783967u, 0x56259706u})},
    };
    Key key = makeKey(kTestKey);
    for (const Case& c : cases) {
        std::string enc, dec;
        ASSERT_FALSE(encrypt(enc, c.clear, key).isError());
        EXPECT_EQ(enc, c.cipher) << c.clear;
        ASSERT_FALSE(decrypt(dec, c.cipher, key).isError());
        EXPECT_EQ(dec, c.clear);
    }
}

TEST(Decrypt, RoundTripOfSeveralLengths) {
    Key key = makeKey(kTestKey);
    for (size_t words : {2u, 3u, 5u, 13u, 52u, 53u, 200u}) {
        std::string clear;
        for (size_t i = 0; i < words * 4; ++i) clear.push_back(static_cast<char>((i * 37 + 11) & 0xff));
        std::string enc, dec;
        ASSERT_FALSE(encrypt(enc, clear, key).isError());
        EXPECT_NE(enc, clear);
        ASSERT_FALSE(decrypt(dec, enc, key).isError());
        EXPECT_EQ(dec, clear) << words << " words";
    }
}

TEST(Decrypt, SingleWordRunsTheSameRoundsWithTheWordAsItsOwnNeighbours) {
    // 58 rounds of v -= MX(y = z = v); values worked out independently of this code.
    Key key = makeKey(kTestKey);
    struct Case {
        uint32_t in, out;
    };
    for (Case c : {Case{0x00000000u, 0x07aeaf62u}, Case{0xdeadbeefu, 0x3ee824a8u}}) {
        std::string out;
        ASSERT_FALSE(decrypt(out, leWords({c.in}), key).isError());
        EXPECT_EQ(out, leWords({c.out})) << std::hex << c.in;
    }
    // There is no single-word encoder: refused instead of handing the clear text back.
    std::string out = "stale";
    ErrorValue err = encrypt(out, leWords({1u}), key);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(out.empty());
}

TEST(Decrypt, RefusalsLeaveOutEmpty) {
    Key invalid;
    Key key = makeKey(kTestKey);
    struct Case {
        const Key* key;
        std::string in;
        bool error;
        std::string message;
    };
    const Case cases[] = {
        {&invalid, std::string(8, 'x'), true, "refusing to decrypt data: key is not valid"},
        {&invalid, std::string(), true, "refusing to decrypt data: key is not valid"},
        {&key, std::string(6, 'x'), true,
         "refusing to decrypt data of 6 bytes since this is not a multiple of 32bit words"},
        {&key, std::string(), false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        ErrorValue err = decrypt(out, c.in, *c.key);
        EXPECT_EQ(err.isError(), c.error) << c.message;
        EXPECT_EQ(err.getMsg(), c.message);
        EXPECT_TRUE(out.empty()) << c.message;
    }
}

TEST(Decrypt, RejectedKeyTextLeavesAKeyThatRefusesToDecrypt) {
    Key key = makeKey(kTestKey);
    EXPECT_TRUE(key.set("0123").isError());
    std::string out;
    ErrorValue err = decrypt(out, std::string(8, 'x'), key);
    EXPECT_EQ(err.getMsg(), "refusing to decrypt data: key is not valid");
}
