/*
 * Pins down how a lookup table is sized, zeroed, filled with the identity and copied, and how a
 * channel combines a table with its parameters. The channel test builds on the table behaviour: a
 * default channel holds a 65536-entry identity. Copying a channel takes over its table, its
 * parameters, first and second.
 */
#include "imagelib/LutTable.h"

#include <gtest/gtest.h>

#include "imagelib/LutChannel.h"

TEST(LutTable, ConstructResizeAndClear) {
    LutTable<unsigned short> empty;
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.data(), nullptr);

    LutTable<unsigned short> t(4);
    ASSERT_EQ(t.count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t[i], 0) << i;

    t[2] = 7;
    t.resize(4);  // same count: contents kept
    EXPECT_EQ(t[2], 7);
    t.resize(6);  // new count: zeroed
    ASSERT_EQ(t.count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t[i], 0) << i;
    t.resize(0);
    EXPECT_EQ(t.count(), 0);
    // Filled again after resize(0), so that clear() has a non-empty table to drop.
    t.resize(3);
    t.clear();
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.data(), nullptr);
}

TEST(LutTable, IdentityFitsTheElementType) {
    // 65536 entries are the longest identity 16 bits can hold, with 65535 in the last one. One
    // entry more has no value for index 65536, and setIdentity then zeroes the whole table,
    // including the 3 put at index 5. Float represents 69999 exactly, so the long float table does
    // get its identity.
    LutTable<unsigned short> full(65536);
    full.setIdentity();
    EXPECT_EQ(full[0], 0);
    EXPECT_EQ(full[12345], 12345);
    EXPECT_EQ(full[65535], 65535);

    LutTable<unsigned short> tooLong(65537);
    tooLong[5] = 3;
    tooLong.setIdentity();
    for (int i : {0, 1, 5, 65535, 65536}) EXPECT_EQ(tooLong[i], 0) << i;

    LutTable<float> f(70000);
    f.setIdentity();
    EXPECT_EQ(f[69999], 69999.0f);
}

TEST(LutTable, CopyTakesCountAndElements) {
    LutTable<float> src(3);
    src[0] = 0.5f;
    src[2] = 2.5f;
    // Starts longer than the source, so the copy has to shrink it from 10 entries to 3.
    LutTable<float> dst(10);
    dst.copyFrom(src);
    ASSERT_EQ(dst.count(), 3);
    EXPECT_EQ(dst[0], 0.5f);
    EXPECT_EQ(dst[2], 2.5f);
    LutTable<float> assigned;
    assigned = src;
    src[0] = 9.0f;  // copies are deep
    EXPECT_EQ(assigned[0], 0.5f);
}

TEST(LutChannel, DefaultIsIdentityWithDefaultParameters) {
    LutChannel<float> pre;
    LutChannel<unsigned short> post;
    ASSERT_EQ(pre.table.count(), 65536);
    ASSERT_EQ(post.table.count(), 65536);
    EXPECT_EQ(pre.table[40000], 40000.0f);
    EXPECT_EQ(post.table[65535], 65535);
    EXPECT_EQ(pre.first, -1);
    EXPECT_EQ(pre.second, 0);
    EXPECT_EQ(pre.parameters.value, 0);
    EXPECT_EQ(pre.parameters.parameters[0], 2.2250738585072014e-308);
    EXPECT_EQ(pre.parameters.parameters[4], 0.025);
    EXPECT_EQ(pre.parameters.table.size(), 65536u);
    EXPECT_EQ(pre.parameters.table[100], 0);

    LutChannel<unsigned short> other;
    // The values set here all differ from the defaults, so a field missed by copyFrom shows up.
    other.table.resize(3);
    other.table[1] = 11;
    other.parameters.value = 5;
    other.parameters.table[7] = 77;
    other.first = 2;
    other.second = 3;
    post.copyFrom(other);
    ASSERT_EQ(post.table.count(), 3);
    EXPECT_EQ(post.table[1], 11);
    EXPECT_EQ(post.parameters.value, 5);
    EXPECT_EQ(post.parameters.table[7], 77);
    EXPECT_EQ(post.first, 2);
    EXPECT_EQ(post.second, 3);
    other.parameters.table[7] = 1;  // the parameter table is copied, not shared
    EXPECT_EQ(post.parameters.table[7], 77);
}
