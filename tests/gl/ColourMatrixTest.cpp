/*
 * Feeds text matrices to kelmoMatrix and compares the shader code it generates character by
 * character, so parsing and number formatting are checked together. Most tests pass a null context
 * source, because set() and code() are exercised without GL; only the fixture at the end calls
 * create() with a real source.
 */
#include "gl/ColourMatrix.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "gl/GlHeaders.h"
#include "gl/support/DecimalCommaLocale.h"
#include "gl/support/GlTestContext.h"

namespace {

// Whole numbers appear with one decimal, others with six: 1 becomes 1.0, while 0.5 becomes
// 0.500000.
const char* const kIdentityCode = "c *= mat3(1.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,1.0);";

TEST(KelmoMatrix, ReadsRowsSeparatedByBarsOrNewlines) {
    const char* const texts[] = {
        "1 0 0|0 1 0|0 0 1",
        "1 0 0\n0 1 0\n0 0 1",
        "  1 0 0\n   0 1 0\n0 0 1\n",   // leading blanks and a final newline
        "1 0 0\r\n0 1 0\r\n0 0 1\r\n", // Windows line ends
    };
    for (const char* text : texts) {
        kelmoMatrix m(nullptr);
        EXPECT_FALSE(m.set(text).isError()) << text;
        EXPECT_EQ(m.code("x", "c", false), kIdentityCode) << text;
    }
}

TEST(KelmoMatrix, WritesValuesInRowOrderWithAndWithoutClamp) {
    kelmoMatrix m(nullptr);
    ASSERT_FALSE(m.set("0.5 -2 3|4 5.25 6|7 8 +9").isError());
    // Without clamping, the target is multiplied in place and the first argument does not appear
    // in the code; with clamping, it is the factor and the result is assigned to the target.
    EXPECT_EQ(m.code("rgb", "c", false),
              "c *= mat3(0.500000,-2.0,3.0,4.0,5.250000,6.0,7.0,8.0,9.0);");
    EXPECT_EQ(m.code("col.rgb", "res", true),
              "res = clamp(col.rgb * mat3(0.500000,-2.0,3.0,4.0,5.250000,6.0,7.0,8.0,9.0), vec3(0.0), vec3(1.0));");
}

TEST(KelmoMatrix, StartsAtZeroBeforeAnySet) {
    kelmoMatrix m(nullptr);
    EXPECT_EQ(m.code("x", "c", false), "c *= mat3(0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0);");
}

TEST(KelmoMatrix, AnythingButNineNumbersFailsAndKeepsTheValues) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Every blank between numbers separates, so the doubled one in "0  1 0" yields an empty field
    // and a count of 4, although leading blanks are accepted. Row and column numbers in the
    // messages start at 1.
    const Case cases[] = {
        {"", "Expected 3 rows of 3 numbers, found 0 rows."},
        {"1 0 0|0 1 0", "Expected 3 rows of 3 numbers, found 2 rows."},
        {"1 0 0|0 1 0|0 0 1|1 1 1", "Expected 3 rows of 3 numbers, found 4 rows."},
        {"1 0|0 1 0|0 0 1", "Row 1 holds 2 numbers instead of 3."},
        {"1 0 0 5|0 1 0|0 0 1", "Row 1 holds 4 numbers instead of 3."},
        {"1 0 0|0  1 0|0 0 1", "Row 2 holds 4 numbers instead of 3."},
        {"1 0 0|0 1 0|0 x 1", "Row 3, column 2 is not a number: 'x'."},
        {"1 0 0|0 1 0|0 0 1e", "Row 3, column 3 is not a number: '1e'."},
        {"1 0 0|0 1,5 0|0 0 1", "Row 2, column 2 is not a number: '1,5'."},
    };
    for (const Case& c : cases) {
        kelmoMatrix m(nullptr);
        // Starting from the identity rather than the initial zeros lets the last check tell kept
        // values from reset ones.
        ASSERT_FALSE(m.set("1 0 0|0 1 0|0 0 1").isError());
        const ErrorValue err = m.set(c.text);
        EXPECT_TRUE(err.isError()) << c.text;
        EXPECT_EQ(err.getMsg(), std::string("Failed to set matrix content ") + c.text + ".\n  - " + c.reason);
        EXPECT_EQ(m.code("x", "c", false), kIdentityCode) << "values changed by '" << c.text << "'";
    }
}

TEST(KelmoMatrix, ReadsAndWritesPointsUnderADecimalCommaLocale) {
    kelmotest::DecimalCommaLocale german;
    if (!german.active()) {
        GTEST_SKIP() << german.reason();
    }
    kelmoMatrix m(nullptr);
    ASSERT_FALSE(m.set("0.5 0 0|0 1.25 0|0 0 0.1").isError());
    EXPECT_EQ(m.code("x", "c", false), "c *= mat3(0.500000,0.0,0.0,0.0,1.250000,0.0,0.0,0.0,0.100000);");
    char probe[16];
    // Formatting through the C library must still give a comma here, which shows that set() and
    // code() did not get their points by leaving the process locale switched.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the process locale was changed";
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the GL test needs a suite name of its
// own.
class KelmoMatrixGl : public kelmotest::GlTest {};

TEST_F(KelmoMatrixGl, CreateReportsThePendingGlError) {
    kelmoMatrix m(kelmotest::source());
    EXPECT_FALSE(m.create().isError());
    // The error stays pending in GL until it is read, so the next create() reports it although the
    // matrix did not cause it.
    glEnable(0x7fff); // not a capability: GL_INVALID_ENUM
    EXPECT_EQ(m.create().getMsg(), "Error creating matrix.\n  - GL_ERROR: Invalid enum");
    EXPECT_FALSE(m.create().isError()) << "the error state is read once";
}

} // namespace
