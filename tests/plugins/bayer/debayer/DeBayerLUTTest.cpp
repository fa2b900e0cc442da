/*
 * Loads colour tables from text files and parses colour matrices, comparing stored values and
 * exact error texts. The fixture gives each file test its own scratch folder with OQ_LUT_PATH
 * unset, and puts the variable back afterwards. Its load helper turns a thrown ErrorValue into
 * text, so an empty string stands for success. The matrix test needs no files and runs without the
 * fixture.
 */
#include "plugins/bayer/debayer/DeBayerLUT.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A scratch folder with files, and OQ_LUT_PATH set for the test's duration.
class DeBayerLUTFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/debayerlutXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        const char* old = std::getenv("OQ_LUT_PATH");
        // Keeps a variable that was unset apart from one set to empty text, which oldPath alone
        // could not do.
        hadPath = old != nullptr;
        if (hadPath)
            oldPath = old;
        // The old text has to be copied before this call, because the pointer from getenv need not
        // stay valid after the environment changes.
        unsetenv("OQ_LUT_PATH");
    }
    void TearDown() override {
        // Files go first, as rmdir removes only an empty folder.
        for (const std::string& f : files)
            std::remove(f.c_str());
        rmdir(dir.c_str());
        if (hadPath)
            setenv("OQ_LUT_PATH", oldPath.c_str(), 1);
        else
            unsetenv("OQ_LUT_PATH");
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        // Binary mode keeps the line ends of the test text, such as \r\n, exactly as given.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        // Noted for TearDown. A name written twice is listed twice, and the second remove then
        // finds nothing.
        files.push_back(path);
        return path;
    }
    std::string load(DeBayerLUT& lut, const std::string& name) {
        ErrorValue result;
        try {
            lut.LoadLUTFile(result, name);
        } catch (const ErrorValue& e) {
            return e.getMsg();
        }
        return "";
    }

    std::string dir, oldPath;
    bool hadPath = false;
    std::vector<std::string> files;
};

TEST_F(DeBayerLUTFiles, ParsesLinesAndRepeatsTheLastOne) {
    const struct {
        const char* text;
        int entry0[3];
        int rest[3];
    } cases[] = {
        {"10 20 30", {10, 20, 30}, {10, 20, 30}},
        {"1 2 3\n4 5 6\n", {1, 2, 3}, {4, 5, 6}},
        {"70000 0 0\r\n", {4464, 0, 0}, {4464, 0, 0}},
        {"7,8;9\r\r\n", {7, 8, 9}, {7, 8, 9}},
    };
    // Entry 0 comes from the first line, and the last line fills the entries up to 65535. Values
    // are kept in 16 bits, so 70000 becomes 70000 - 65536 = 4464. Commas and semicolons separate
    // like blanks, and extra \r characters at the line end are ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DeBayerLUT lut;
        ASSERT_EQ("", load(lut, write("t.lut", c.text)));
        ASSERT_TRUE(lut.hasTable());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.entry0[k], lut.entry(k, 0));
            EXPECT_EQ(c.rest[k], lut.entry(k, 1));
            EXPECT_EQ(c.rest[k], lut.entry(k, 65535));
        }
    }
}

TEST_F(DeBayerLUTFiles, RefusesFilesThatAreNoTable) {
    // The table has entries 0 to 65535, so 65537 lines are one too many.
    std::string big;
    for (int i = 0; i < 65537; ++i)
        big += "1 2 3\n";
    // Besides missing numbers and letters, signs and decimal points are refused; the last text is
    // one byte over the size limit.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"empty", ""}, {"short", "1 2"}, {"letters", "1 2 x3\n"}, {"signs", "-5 1 2\n"},
                 {"points", "1.5 2 3\n"}, {"lines", big}, {"huge", std::string(DeBayerLUT::kMaxFileBytes + 1, ' ')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeBayerLUT lut;
        const std::string path = write(c.name, c.text);
        EXPECT_EQ("LoadLUT failed.\n  - Error loading '" + path + "'", load(lut, path));
        EXPECT_FALSE(lut.hasTable());
        // The name of the file is kept even though loading failed.
        EXPECT_EQ(path, lut.getFileName());
    }
}

TEST_F(DeBayerLUTFiles, LooksInTheLutFolderAndItsLastComponent) {
    write("y.lut", "5 6 7\n");
    setenv("OQ_LUT_PATH", dir.c_str(), 1);
    DeBayerLUT lut;
    // There is no folder x in the scratch folder, so this is found by its last component, y.lut.
    EXPECT_EQ("", load(lut, "x/y.lut"));
    EXPECT_EQ(5, lut.entry(0, 0));
    EXPECT_EQ("", load(lut, "y.lut"));
    // When neither form of the name is found, the error names the last component's path in the
    // table folder.
    EXPECT_EQ("LoadLUT failed.\n  - Error loading '" + dir + "/none.lut'", load(lut, "a/none.lut"));
    // A name that would do something in a shell is only ever a file name.
    EXPECT_NE("", load(lut, "$(touch " + dir + "/pwned); z.lut"));
    EXPECT_NE(0, access((dir + "/pwned").c_str(), F_OK));
}

TEST_F(DeBayerLUTFiles, FolderSeparator) {
    const struct {
        const char* value;
        const char* dir;
    } cases[] = {{"C:\\luts", "C:\\luts\\"}, {"/data/luts/", "/data/luts/"}, {"/data/luts", "/data/luts/"}, {"", ""}};
    // A value containing backslashes gets a backslash, others a slash, and one that already ends
    // in a separator is left alone. Empty text stays empty; with a slash added it would point to
    // the root folder.
    for (const auto& c : cases) {
        setenv("OQ_LUT_PATH", c.value, 1);
        EXPECT_EQ(c.dir, DeBayerLUT::GetLUTPath());
    }
    unsetenv("OQ_LUT_PATH");
    EXPECT_EQ("", DeBayerLUT::GetLUTPath());
}

TEST(DeBayerLUTMatrix, NineOrTwelveNumbersOtherCountsRefused) {
    DeBayerLUTMatrix m;
    EXPECT_TRUE(m.isIdentity());
    ErrorValue result;
    m.SetMatrix(result, "1 0 0 0 1 0 0 0 1");
    EXPECT_FALSE(result.isError());
    EXPECT_TRUE(m.isIdentity());

    // A new ErrorValue for this call, so that isError speaks of this call alone.
    ErrorValue twelve;
    m.SetMatrix(twelve, "2,0,0; 0,2,0; 0,0,2; 100 0 0");
    EXPECT_FALSE(twelve.isError());
    // The fixed form is the value times 4096: 2 gives 8192, and the tenth number, 100, gives
    // 409600.
    EXPECT_EQ(8192, m.fixed(0));
    EXPECT_EQ(409600, m.fixed(9));
    EXPECT_FALSE(m.isIdentity());
    std::string text;
    m.toText(text);
    EXPECT_EQ("\n2.000000\t0.000000\t0.000000\n0.000000\t2.000000\t0.000000\n0.000000\t0.000000\t2.000000\n"
              "100.000000\t0.000000\t0.000000\n",
              text);

    ErrorValue bad;
    m.SetMatrix(bad, "0.5");
    EXPECT_TRUE(bad.isError());
    EXPECT_EQ("SetMatrix failed.\n  - Invalid Matrix definition '0.5'.", bad.getMsg());
    // The matrix is left as it was.
    EXPECT_EQ(8192, m.fixed(0));
    EXPECT_EQ("2,0,0; 0,2,0; 0,0,2; 100 0 0", m.getDefinition());

    // A value whose fixed form does not fit 32 bits (or is infinite) is refused like a wrong count.
    for (const char* text : {"1e400 0 0 0 1 0 0 0", "600000 0 0 0 1 0 0 0 1", "-600000 0 0 0 1 0 0 0 1"}) {
        // 600000 * 4096 = 2457600000 lies above 2147483647, the largest signed 32-bit value, and
        // -600000 falls below the smallest in the same way.
        ErrorValue huge;
        m.SetMatrix(huge, text);
        EXPECT_EQ(std::string("SetMatrix failed.\n  - Invalid Matrix definition '") + text + "'.", huge.getMsg());
        EXPECT_EQ(8192, m.fixed(0));
    }

    ErrorValue negative;
    m.SetMatrix(negative, "-1 0 0 0 -0.5 0 0 0 1");
    // The sign is kept by the scaling: -1 gives -4096 and -0.5 gives -2048.
    EXPECT_EQ(-4096, m.fixed(0));
    EXPECT_EQ(-2048, m.fixed(4));
    m.reset();
    EXPECT_TRUE(m.isIdentity());
    EXPECT_EQ("", m.getDefinition());
}

} // namespace
