/*
 * Checks a table that packs 16-bit values into fewer codes by segments, the reverse table that
 * expands the codes, and the parser that reads segment end points from text. Each point is the
 * last value of its segment, and each level is the number of neighbouring values that share one
 * code there. Codes are numbered on through the segments. Set-up stores points, levels and
 * direction and clears the table, and generate then fills it. Bad steps and points are reported by
 * generate, not by set-up.
 */
#include "plugins/curves/generators/QLutGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/curves/support/CurveTestSupport.h"

using curvetest::entries;

namespace {

// With these end points the first segment holds 1024 values, the second also 1024, and each later
// one twice as many as the one before.
const std::vector<unsigned> kDefaultPoints = {1023, 2047, 4095, 8191, 16383, 32767, 65535};

std::vector<unsigned short> build(const std::vector<unsigned>& points, const std::vector<unsigned>& levels,
                                  bool compress) {
    QLutGenerator gen;
    gen.setParameters(points, levels, compress);
    gen.generate();
    return entries(*gen.getLut());
}

// Gives the message of the refusal, or an empty string if the text was accepted.
std::string parseError(const std::string& text) {
    bool dump = false;
    try {
        parseQLutParameter(text, dump);
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "";
}

}  // namespace

// Values 0 to 3 have step 1 and keep their codes. Values 4 to 7 have step 2, so 4 and 5 share code
// 4, and 6 and 7 share code 5. Entries past the last value or code stay 0.
TEST(QLutGenerator, SmallSegmentsBothWays) {
    const std::vector<unsigned short> c = build({3, 7}, {1, 2}, true);
    const std::vector<unsigned short> e = build({3, 7}, {1, 2}, false);
    const unsigned short compressed[8] = {0, 1, 2, 3, 4, 4, 5, 5};
    const unsigned short expanded[6] = {0, 1, 2, 3, 4, 6};  // 4 = mean(4, 5), 6 = mean(6, 7) truncated
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(c[i], compressed[i]) << i;
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(e[i], expanded[i]) << i;
    for (unsigned i = 8; i < 65536; ++i) ASSERT_EQ(c[i], 0) << i;
    for (unsigned i = 6; i < 65536; ++i) ASSERT_EQ(e[i], 0) << i;
}

TEST(QLutGenerator, DefaultPointsMakeA12BitRange) {
    // Empty levels select the default step 2^k for segment k. The first segment uses 1024 codes
    // and the six others 512 each, for example 32768 / 64 in the last one: 1024 + 6 * 512 = 4096.
    const std::vector<unsigned short> c = build(kDefaultPoints, {}, true);
    struct Entry {
        unsigned index;
        unsigned short code;
    } compressed[] = {{0, 0},       {1023, 1023}, {1024, 1024}, {1025, 1024}, {2047, 1535},
                      {2048, 1536}, {4095, 2047}, {32768, 3584}, {32831, 3584}, {32832, 3585}, {65535, 4095}};
    for (const Entry& x : compressed) EXPECT_EQ(c[x.index], x.code) << x.index;
    for (size_t i = 1; i < c.size(); ++i) ASSERT_GE(c[i], c[i - 1]) << i;

    // A code expands to the truncated mean of its values. Code 1536 stands for 2048 to 2051, whose
    // mean 2049.5 becomes 2049.
    const std::vector<unsigned short> e = build(kDefaultPoints, {}, false);
    struct Entry2 {
        unsigned code;
        unsigned short value;
    } expanded[] = {{0, 0}, {1023, 1023}, {1024, 1024}, {1535, 2046}, {1536, 2049}, {3584, 32799}, {4095, 65503}};
    for (const Entry2& x : expanded) EXPECT_EQ(e[x.code], x.value) << x.code;
    for (unsigned i = 4096; i < 65536; ++i) ASSERT_EQ(e[i], 0) << i;
    // Expanding then compressing gives the code back.
    for (unsigned code = 0; code < 4096; ++code) ASSERT_EQ(c[e[code]], code) << code;
}

// The generator also records, per entry, which segment it fell in and the step used there. The
// edge shows at 1023 and 1024, and the last segment has step 2^6 = 64.
TEST(QLutGenerator, BookkeepingRecordsSegmentAndStep) {
    QLutGenerator gen;
    gen.setParameters(kDefaultPoints, {}, true);
    gen.generate();
    EXPECT_EQ(gen.getSegmentOfEntry().size(), 65536u);
    EXPECT_EQ(gen.getSegmentOfEntry()[1023], 0u);
    EXPECT_EQ(gen.getSegmentOfEntry()[1024], 1u);
    EXPECT_EQ(gen.getStepOfEntry()[1024], 2u);
    EXPECT_EQ(gen.getSegmentOfEntry()[65535], 6u);
    EXPECT_EQ(gen.getStepOfEntry()[65535], 64u);
}

TEST(QLutGenerator, EmptyPointsGiveAZeroTableAndSetUpResets) {
    QLutGenerator gen;
    gen.setParameters(kDefaultPoints, {}, true);
    gen.generate();
    ASSERT_EQ(gen.getLut()->channel(0)[65535], 4095);
    gen.setParameters({}, {}, true);
    EXPECT_EQ(gen.getLut()->channel(0)[65535], 0);  // reset at set-up
    gen.generate();
    for (unsigned short v : entries(*gen.getLut())) ASSERT_EQ(v, 0);
    // A fresh generator without set-up also builds the empty table.
    QLutGenerator fresh;
    EXPECT_NO_THROW(fresh.generate());
}

TEST(QLutGenerator, ManySegmentsDoNotOverflowTheStep) {
    // Forty one-value segments: the default steps 2^k pass the 32-bit range and give 0 codes.
    std::vector<unsigned> points;
    for (unsigned k = 0; k < 40; ++k) points.push_back(k);
    const std::vector<unsigned short> c = build(points, {}, true);
    EXPECT_EQ(c[0], 0);  // step 1: one code
    EXPECT_EQ(c[1], 1);  // step 2 on one value: no code of its own, the next free code
    for (bool compress : {true, false}) EXPECT_NO_THROW(build(points, {}, compress));
}

// The second segment would run from 8 to 3, so it is empty. The third goes on at value 8 with code
// 8 and must not overwrite entries 4 to 7.
TEST(QLutGenerator, PointsOutOfOrderWriteNothingForTheEmptySegment) {
    const std::vector<unsigned short> c = build({7, 3, 9}, {1, 1, 1}, true);
    for (unsigned i = 0; i <= 9; ++i) EXPECT_EQ(c[i], i) << i;
}

TEST(QLutGenerator, ZeroStepAndPointsBeyond16BitsAreRefused) {
    struct Case {
        std::vector<unsigned> points, levels;
        const char* message;
    } cases[] = {
        {{3, 7}, {1, 0}, "invalid Q-Lut step 0 for segment 1"},
        {{3, 70000}, {}, "invalid Q-Lut point 70000 (out of bounds)"},
    };
    for (const Case& c : cases) {
        for (bool compress : {true, false}) {
            QLutGenerator gen;
            gen.setParameters(c.points, c.levels, compress);
            try {
                gen.generate();
                FAIL() << c.message;
            } catch (const ErrorValue& e) {
                EXPECT_EQ(e.getMsg(), c.message);
            }
            // The table must be all zeros after the refusal. In both cases the first segment is
            // valid, yet none of its entries may be left behind.
            for (unsigned short v : entries(*gen.getLut())) ASSERT_EQ(v, 0);
        }
    }
}

TEST(ParseQLutParameter, AcceptedTexts) {
    struct Case {
        const char* text;
        std::vector<unsigned> values;
        bool dump;
    } cases[] = {
        {"1023,2047,dump", {1023, 2047}, true},
        {",,5,", {5}, false},
        {"", {}, false},
        {"dump", {}, true},
        {"1023,2047,4095,8191,16383,32767,65535", {1023, 2047, 4095, 8191, 16383, 32767, 65535}, false},
        {" 7,+8,0,65535", {7, 8, 0, 65535}, false},
        {"9,3,3", {9, 3, 3}, false},  // neither sorted nor checked for order
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected value, so the parser has to write it in
        // both cases, not just set it when "dump" appears.
        bool dump = !c.dump;
        EXPECT_EQ(parseQLutParameter(c.text, dump), c.values) << c.text;
        EXPECT_EQ(dump, c.dump) << c.text;
    }
}

// The message quotes the whole text and then the offending token. A trailing space is refused
// although a leading one is accepted, and "dump" must be lower case. A number too large for an
// integer type counts as out of bounds, not as malformed.
TEST(ParseQLutParameter, RefusedTexts) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"12a", "invalid Q-Lut parameter string '12a' ('12a' is not an integer)"},
        {"1,x,3", "invalid Q-Lut parameter string '1,x,3' ('x' is not an integer)"},
        {"5 ", "invalid Q-Lut parameter string '5 ' ('5 ' is not an integer)"},
        {"+", "invalid Q-Lut parameter string '+' ('+' is not an integer)"},
        {"DUMP", "invalid Q-Lut parameter string 'DUMP' ('DUMP' is not an integer)"},
        {"70000", "invalid Q-Lut parameter string '70000' ('70000' out of bounds)"},
        {"65536", "invalid Q-Lut parameter string '65536' ('65536' out of bounds)"},
        {"-1", "invalid Q-Lut parameter string '-1' ('-1' out of bounds)"},
        {"99999999999999999999999", "invalid Q-Lut parameter string '99999999999999999999999' "
                                    "('99999999999999999999999' out of bounds)"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.message) << c.text;
    // A NUL character inside a token is not part of a number.
    EXPECT_NE(parseError(std::string("12\0" "3", 4)), "");
}
