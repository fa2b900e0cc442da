// The header the build writes from the KORVANE_NAME_KEY setting: the key's stored form and the cipher
// texts of the environment-variable names.
#include "rawformat/StoredNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/crypto/Decrypt.h"
#include "foundation/crypto/Key.h"
#include "foundation/crypto/KeyStore.h"

using namespace Korvane::StoredNameData;

namespace {

const char* const kDefaultKey = "5f1c3a9e8b27d4406e93c1a7f20b8d35";

struct StoredEntry {
    const char* identifier;
    const unsigned char* data;
    size_t size;
    const char* name;
};
const StoredEntry kEntries[] = {
    {"kWideningName", kWideningName, sizeof kWideningName, "KORVANE_SDK_ANY_PROCVER"},
    {"kDownscaleCheckName", kDownscaleCheckName, sizeof kDownscaleCheckName, "KORVANE_SDK_DOWNSCALE_CHECK"},
};

std::string restoredKey() {
    const VexaCryptography::IncRot13KeyStore store(kKeyOffset, kKeyStep, kKeyStoredText, kKeyLength);
    return std::string(store.getKey(), static_cast<size_t>(store.getKeyLength()));
}

}  // namespace

TEST(StoredNameData, EveryCipherTextDeciphersToItsZeroPaddedName) {
    const VexaCryptography::IncRot13KeyStore store(kKeyOffset, kKeyStep, kKeyStoredText, kKeyLength);
    VexaCryptography::Key key;
    ASSERT_FALSE(key.set(store).isError());
    for (const StoredEntry& e : kEntries) {
        std::string padded = e.name;
        padded.resize((padded.size() + 3) / 4 * 4, '\0');
        EXPECT_EQ(e.size, padded.size()) << e.identifier;
        std::string clear;
        ASSERT_FALSE(VexaCryptography::decrypt(clear, std::string(reinterpret_cast<const char*>(e.data), e.size), key)
                         .isError())
            << e.identifier;
        EXPECT_EQ(clear, padded) << e.identifier;
    }
}

// The default key must give the very bytes that the library has always carried, so that a build
// without the setting behaves exactly as before.
TEST(StoredNameData, DefaultKeyGivesTheBytesOfEarlierBuilds) {
    if (restoredKey() != kDefaultKey) GTEST_SKIP() << "built with a KORVANE_NAME_KEY other than the default";
    EXPECT_EQ(kKeyOffset, 7);
    EXPECT_EQ(kKeyStep, 3);
    EXPECT_EQ(kKeyLength, 32);
    EXPECT_STREQ(kKeyStoredText, "2p4s2w4g9j97u0321k07r1v3g45l9t05");
    const std::vector<unsigned char> widening = {0xcd, 0x74, 0x48, 0x2e, 0xa1, 0x39, 0xd6, 0x10, 0x5d, 0x55, 0x37, 0xfa,
                                                 0xfd, 0x66, 0x93, 0x42, 0x98, 0x14, 0x8d, 0x1d, 0x53, 0x51, 0x5f, 0x50};
    const std::vector<unsigned char> downscale = {0x9a, 0x01, 0xd2, 0x9d, 0x68, 0x1d, 0x5e, 0x9f, 0x24, 0x3a,
                                                  0x44, 0x11, 0xcd, 0x1e, 0xe0, 0x89, 0xb1, 0x27, 0x17, 0x6d,
                                                  0x79, 0xfa, 0xd1, 0x04, 0xd9, 0x4e, 0x3d, 0x6e};
    EXPECT_EQ(std::vector<unsigned char>(std::begin(kWideningName), std::end(kWideningName)), widening);
    EXPECT_EQ(std::vector<unsigned char>(std::begin(kDownscaleCheckName), std::end(kDownscaleCheckName)), downscale);
}

// The point of storing the names enciphered: neither they nor the key text may show in the library.
TEST(StoredNameData, LibraryHoldsNeitherTheNamesNorTheKeyInClear) {
    std::ifstream in(KORVANE_RAWFORMAT_ARCHIVE, std::ios::binary);
    ASSERT_TRUE(in) << KORVANE_RAWFORMAT_ARCHIVE;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // The check itself must be able to see a text that is there.
    EXPECT_NE(bytes.find("calcMatrix: No data set"), std::string::npos);
    for (const StoredEntry& e : kEntries) EXPECT_EQ(bytes.find(e.name), std::string::npos) << e.identifier;
    EXPECT_EQ(bytes.find(restoredKey()), std::string::npos);
}
