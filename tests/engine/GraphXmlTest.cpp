/*
 * Pins down how GraphXml turns text into values: guessing the type of an untyped string, lenient
 * number reading, four-part versions, and lookup tables written as groups of one index and three
 * values. The scalar tests are plain calls without shared state. The two table tests hand in an
 * array of kLutChannels channels that the caller owns, then compare the returned size and skip
 * count with the entries written.
 */
#include "engine/GraphXml.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(GraphXmlTest, TypeOfAnUntypedValue) {
    // Digits with at most one dot count as a number; a sign, an exponent, a blank or a second dot
    // makes the text a string. So "1e3" is a string here although parseDouble reads it as 1000.
    const struct {
        const char* value;
        const char* type;
    } cases[] = {{"-1", "string"}, {"1.5", "double"}, {".", "double"}, {"15", "int"},   {"", "string"},
                 {"1e3", "string"}, {"false", "bool"}, {"true", "bool"}, {"1.2.3", "string"}, {"True", "string"},
                 {"007", "int"},    {" 1", "string"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GraphXml::inferType(c.value), c.type) << "'" << c.value << "'";
    }
}

TEST(GraphXmlTest, NumbersAsTheCLibraryReadsThem) {
    EXPECT_EQ(GraphXml::parseInt("42"), 42);
    EXPECT_EQ(GraphXml::parseInt(" -7x"), -7);
    EXPECT_EQ(GraphXml::parseInt("abc"), 0);
    // Twenty digits overflow even 64 bits, so the result has to clamp to the 32-bit limits instead
    // of wrapping.
    EXPECT_EQ(GraphXml::parseInt("99999999999999999999"), INT32_MAX);
    EXPECT_EQ(GraphXml::parseInt("-99999999999999999999"), INT32_MIN);
    EXPECT_EQ(GraphXml::parseDouble("2.5"), 2.5);
    EXPECT_EQ(GraphXml::parseDouble("."), 0.0);
    EXPECT_EQ(GraphXml::parseDouble("1e3"), 1000.0);
    EXPECT_EQ(GraphXml::parseDouble("x"), 0.0);
}

TEST(GraphXmlTest, Versions) {
    int v[4] = {0, 0, 0, 0};
    ASSERT_TRUE(GraphXml::parseVersion("1.2.3.4", v));
    // Gives each part its own decimal place, 1000 + 200 + 30 + 4, so swapped parts would show.
    EXPECT_EQ(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], 1234);
    EXPECT_TRUE(GraphXml::parseVersion("1.2.3.4-beta", v));
    for (const char* bad : {"", "1.2.3", "1.2..4", "a.b.c.d", "1,2,3,4"}) {
        EXPECT_FALSE(GraphXml::parseVersion(bad, v)) << bad;
    }
    // Against b the second part decides, 1 over 0, whatever the nines after it say.
    const int a[4] = {2, 1, 0, 0};
    const int b[4] = {2, 0, 9, 9};
    const int c[4] = {2, 1, 0, 1};
    EXPECT_GT(GraphXml::compareVersions(a, b), 0);
    EXPECT_LT(GraphXml::compareVersions(a, c), 0);
    EXPECT_EQ(GraphXml::compareVersions(a, a), 0);
}

TEST(GraphXmlTest, PreLutGroupsFillTheirIndices) {
    std::unique_ptr<LutChannel<float>[]> ch(new LutChannel<float>[GraphXml::kLutChannels]);
    const GraphXml::LutReadResult r = GraphXml::parsePreLut("0 0.0 0.0 0.0\n65535 1 1 1", ch.get());
    // The size is the highest stored index plus one, not the number of groups, which is two here.
    EXPECT_EQ(r.size, 65536);
    EXPECT_EQ(r.skipped, 0);
    for (int c = 0; c < GraphXml::kLutChannels; ++c) {
        ASSERT_EQ(ch[c].table.count(), 65536);
        EXPECT_EQ(ch[c].table[65535], c < 3 ? 1.0f : 0.0f);
        EXPECT_EQ(ch[c].table[100], 0.0f);  // zero, not the identity of a default channel
        EXPECT_EQ(ch[c].first, -1);
        EXPECT_EQ(ch[c].second, 3);
    }
}

TEST(GraphXmlTest, LutReadingStopsAtTheFirstNonNumberAndSkipsOutOfRangeIndices) {
    std::unique_ptr<LutChannel<unsigned short>[]> ch(new LutChannel<unsigned short>[GraphXml::kLutChannels]);
    const struct {
        const char* text;
        long size;
        long skipped;
        unsigned short at2;
    } cases[] = {
        {"2 1 2 3", 3, 0, 1},
        {"2 1 2 3 5 x 1 1", 3, 0, 1},          // a non-number ends the reading
        {"2 1 2 3 70000 1 1 1 -1 4 4 4", 3, 2, 1},  // indices outside the table are not stored
        {"2 1 2 65536", 0, 0, 0},              // a value beyond 16 bits ends the reading
        {"2 1 2 -1", 0, 0, 0},
        {"2 1 2", 0, 0, 0},                    // an incomplete group
        {"", 0, 0, 0},
    };
    // The channels are reused, so a 0 at index 2 after an earlier case stored 1 shows that each
    // parse clears the table.
    for (const auto& c : cases) {
        const GraphXml::LutReadResult r = GraphXml::parsePostLut(c.text, ch.get());
        EXPECT_EQ(r.size, c.size) << c.text;
        EXPECT_EQ(r.skipped, c.skipped) << c.text;
        EXPECT_EQ(ch[0].table[2], c.at2) << c.text;
    }
    GraphXml::parsePostLut("7 10 20 30", ch.get());
    EXPECT_EQ(ch[1].table[7], 20);
    EXPECT_EQ(ch[2].table[7], 30);
}

}  // namespace
