/*
 * Checks how Bayer pattern text is normalised, validated, stored and looked up. Validation and
 * storing share one error wording, which the tests rebuild from the normalised text and a reason.
 * The lookup test first stores its pattern through the setter, so it works on normalised text.
 */
#include "plugins/bayer/pattern/BayerPattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kPrefix = "Invalid pattern '";

// The quoted pattern is the text after trimming and upper-casing, not what the caller passed.
std::string invalidMessage(const std::string& normalised, const std::string& reason) {
    return kPrefix + normalised + "'. Pattern must have four components of type R, G and B (but " + reason + ")";
}

TEST(BayerPattern, ValidPatternsAreAcceptedAfterNormalising) {
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"RGGB", "RGGB"}, {"BGGR", "BGGR"}, {"GBRG", "GBRG"}, {"GRBG", "GRBG"},
        {" rggb ", "RGGB"}, {"grbg", "GRBG"}, {"\tGbRg\n", "GBRG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(checkBayerPattern(c.text).isError());
        // Starts from text that is no pattern, so the comparison below passes only if the setter
        // really wrote the member.
        std::string member = "old";
        const ErrorValue err = setBayerPattern(member, c.text);
        EXPECT_FALSE(err.isError()) << err.getMsg();
        EXPECT_EQ(c.stored, member);
    }
}

// The rows fix the order of the checks: length, then letters, then colour counts, then the green
// diagonal. Only outer whitespace is trimmed, so the inner space in "RG GB" counts as a fifth
// component. "GGRB" has correct counts but both greens in the top row, so it reaches the last
// check.
TEST(BayerPattern, InvalidPatternsGiveTheFirstMatchingReason) {
    const struct {
        std::string text;
        std::string normalised;
        std::string reason;
    } cases[] = {
        {"RGB", "RGB", "has 3 components"},
        {"", "", "has 0 components"},
        {"   ", "", "has 0 components"},
        {"RGGBR", "RGGBR", "has 5 components"},
        {"RG GB", "RG GB", "has 5 components"},
        {"RGXB", "RGXB", "has invalid color X"},
        {"rgxy", "RGXY", "has invalid color X"},
        {"RRGX", "RRGX", "has invalid color X"},  // an invalid letter outranks wrong counts
        {"RRGB", "RRGB", "has incorrect color counts"},
        {"GGGG", "GGGG", "has incorrect color counts"},
        {"GGRB", "GGRB", "green pixels are not diagonal"},
        {"rbgg", "RBGG", "green pixels are not diagonal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ErrorValue err = checkBayerPattern(c.text);
        ASSERT_TRUE(err.isError());
        EXPECT_EQ(invalidMessage(c.normalised, c.reason), err.getMsg());
    }
}

// The member is overwritten even though an error is returned, so a caller that wants to keep its
// old pattern must validate before storing.
TEST(BayerPattern, SetterKeepsTheNormalisedTextOfAnInvalidPattern) {
    std::string member = "GRBG";
    const ErrorValue err = setBayerPattern(member, " rrgb ");
    ASSERT_TRUE(err.isError());
    EXPECT_EQ(invalidMessage("RRGB", "has incorrect color counts"), err.getMsg());
    EXPECT_EQ("RRGB", member);
}

TEST(BayerPattern, LongTextIsRefusedWithoutOverrunningTheMessage) {
    const std::string text(5000, 'g');
    const ErrorValue err = checkBayerPattern(text);
    ASSERT_TRUE(err.isError());
    EXPECT_EQ(0u, err.getMsg().find(kPrefix));
    // Only the prefix and the length are checked, because the full text of 5000 letters need not
    // fit in the message.
    EXPECT_LT(err.getMsg().size(), static_cast<size_t>(ErrorValue::kBufferSize));
}

// Coordinates are y before x, and only their parity matters: (7, 8) reduces to (1, 0), the third
// letter of "GRBG", which is B.
TEST(BayerPattern, ColourOfAPhotositeFollowsTheQuad) {
    std::string pattern;
    ASSERT_FALSE(setBayerPattern(pattern, "grbg").isError());
    const struct {
        int y, x;
        char colour;
    } cases[] = {
        {0, 0, 'G'}, {0, 1, 'R'}, {1, 0, 'B'}, {1, 1, 'G'},
        {4, 6, 'G'}, {2, 3, 'R'}, {7, 8, 'B'}, {9, 11, 'G'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.colour, bayerColorAt(pattern, c.y, c.x)) << c.y << "," << c.x;
}

} // namespace
