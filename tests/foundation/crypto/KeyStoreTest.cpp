#include "foundation/crypto/KeyStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using VexaCryptography::IncRot13KeyStore;

TEST(IncRot13KeyStore, MovesEachClassBackByOffsetPlusStepTimesIndex) {
    struct Case {
        const char* stored;
        int offset, step;
        const char* clear;
    };
    const Case cases[] = {
        {"bee78IL", 1, 2, "abz09XY"},       // wraps below 'a', '0' and 'A'
        {"a-b.c", 0, 0, "a-b.c"},          // no shift; punctuation never moves
        {"n", 13, 0, "a"},                 // the classic rot13
        {"0", -3, 0, "3"},                 // a negative offset moves forward
    };
    for (const Case& c : cases) {
        IncRot13KeyStore store(c.offset, c.step, c.stored, static_cast<int>(std::strlen(c.stored)));
        EXPECT_STREQ(store.getKey(), c.clear) << c.stored;
        EXPECT_EQ(store.getKeyLength(), static_cast<int>(std::strlen(c.stored)));
    }
}

TEST(IncRot13KeyStore, RotateForwardIsTheStoredForm) {
    std::string text = "5f1c3a9e8b27d4406e93c1a7f20b8d35";
    std::string stored = text;
    IncRot13KeyStore::rotate(&stored[0], 32, 7, 3, true);
    EXPECT_EQ(stored, "2p4s2w4g9j97u0321k07r1v3g45l9t05");
    IncRot13KeyStore store(7, 3, stored.c_str(), 32);
    EXPECT_EQ(std::string(store.getKey()), text);
}

TEST(IncRot13KeyStore, HugeOffsetAndStepDoNotOverflow) {
    // 2^31-1 + (2^31-1) * 30 does not fit 32 bits; the shift is reduced exactly.
    std::string clear(31, 'q');
    std::string stored = clear;
    IncRot13KeyStore::rotate(&stored[0], 31, 2147483647, 2147483647, true);
    IncRot13KeyStore store(2147483647, 2147483647, stored.c_str(), 31);
    EXPECT_EQ(std::string(store.getKey()), clear);
}

TEST(IncRot13KeyStore, EmptyOrMissingTextGivesAnEmptyKey) {
    IncRot13KeyStore empty(3, 1, "", 0);
    IncRot13KeyStore null(3, 1, nullptr, 5);
    IncRot13KeyStore negative(3, 1, "abc", -1);
    for (const IncRot13KeyStore* s : {&empty, &null, &negative}) {
        EXPECT_EQ(s->getKeyLength(), 0);
        ASSERT_NE(s->getKey(), nullptr);
        EXPECT_STREQ(s->getKey(), "");
    }
}

TEST(IncRot13KeyStore, CopiesOnlyTheGivenLengthAndReturnsTheSameBuffer) {
    IncRot13KeyStore store(0, 1, "abcdef", 3);
    const char* first = store.getKey();
    EXPECT_STREQ(first, "aaa");
    EXPECT_EQ(store.getKey(), first);
}

TEST(IncRot13KeyStore, FirstUseFromManyThreadsBuildsOneClearText) {
    IncRot13KeyStore store(7, 3, "2p4s2w4g9j97u0321k07r1v3g45l9t05", 32);
    std::vector<const char*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = store.getKey(); });
    for (auto& t : threads) t.join();
    for (const char* p : seen) {
        EXPECT_EQ(p, seen[0]);
        EXPECT_STREQ(p, "5f1c3a9e8b27d4406e93c1a7f20b8d35");
    }
}
