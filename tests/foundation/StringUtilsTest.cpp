#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(StringPrintf, FormatsWithoutLengthLimit) {
    EXPECT_EQ(stringPrintf("%s-%d-%.2f", "a", 12, 1.5), "a-12-1.50");
    EXPECT_EQ(stringPrintf("%s", ""), "");
    const std::string big(7000, 'q');
    const std::string result = stringPrintf("<%s|%s>", big.c_str(), big.c_str());
    EXPECT_EQ(result, "<" + big + "|" + big + ">");
    // 64-bit and size values with their own conversions.
    EXPECT_EQ(stringPrintf("%lld %zu", static_cast<long long>(INT64_MIN), static_cast<size_t>(SIZE_MAX)),
              std::to_string(INT64_MIN) + " " + std::to_string(SIZE_MAX));
}

TEST(StringPrintf, FailedFormattingGivesEmptyText) {
    // In the "C" locale a non-ASCII wide character cannot be converted: the formatter reports failure.
    EXPECT_EQ(stringPrintf("before %ls after", L"\u00e9"), "");
    EXPECT_EQ(stringPrintf("%s", "still fine"), "still fine");
}

TEST(StringTokenizer, Splitting) {
    struct Case {
        const char* text;
        char separator;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"a,b,,c", ',', {"a", "b", "", "c"}},
        {"a,b,", ',', {"a", "b"}},
        {",a", ',', {"", "a"}},
        {"", ',', {}},
        {",", ',', {""}},
        {",,", ',', {"", ""}},
        {"single", ',', {"single"}},
        {"x y  z", ' ', {"x", "y", "", "z"}},
        {"a,b", ';', {"a,b"}},
    };
    for (const Case& c : cases) {
        StringTokenizer t(c.text, c.separator);
        ASSERT_EQ(t.size(), static_cast<int>(c.tokens.size())) << c.text;
        for (int i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t.getToken(i), c.tokens[i]) << c.text << " " << i;
        }
    }
}

TEST(StringTokenizer, OutOfRangeTokensAreEmpty) {
    StringTokenizer t("a,b", ',');
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t.getToken(5), "");
    EXPECT_EQ(t.getToken(2), "");
    EXPECT_EQ(t.getToken(-1), "");
}

TEST(CygwinToWindowsPath, Conversions) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/cygdrive/c/data/a", "c:/data/a"},
        {"/cygdrive/D/", "D:/"},
        {"/cygdrive/z/x", "z:/x"},
        {"/cygdrive/", "/cygdrive/"},           // below 12 characters
        {"/cygdrive/c", "/cygdrive/c"},         // 11 characters
        {"/cygdrive/cd/data", "/cygdrive/cd/data"},  // a folder of two letters
        {"/cygdrive/1/data", "/cygdrive/1/data"},    // not a letter
        {"c:/data/a", "c:/data/a"},
        {"relative/file.raw", "relative/file.raw"},
        {"", ""},
        // Only a leading "/cygdrive/" is a drive prefix.
        {"/home/u/cygdrive/c/x", "/home/u/cygdrive/c/x"},
        {"x/cygdrive/c/data", "x/cygdrive/c/data"},
        {"/mnt/cygdrive/c/cygdrive/d/", "/mnt/cygdrive/c/cygdrive/d/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cygwinToWindowsPath(c.path), c.expected) << c.path;
    }
}

}  // namespace
