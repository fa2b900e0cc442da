/*
 * Checks the 16-bit lookup table through its public calls: construction, resizing, storing,
 * clearing and writing as text or raw bytes. Each test builds its own tables, but the log capture
 * is shared by the tests, so one that looks for a log line clears the capture first. A refused
 * size is followed through to its effects: the sizes remain readable, while storing fails and
 * channels are null. Expected messages and bytes are written out literally, so a change of wording
 * or layout in the table shows here.
 */
#include "plugins/curves/lut/ELlut.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "plugins/curves/support/CurveTestSupport.h"

using curvetest::logCapture;
using Lut = ELlut<unsigned short>;

namespace {

// The tail shared by both refusal texts. The constructor's log line puts a full stop after it; the
// message that resize returns does not.
const char* const kBadSize = "invalid/unsupported lut size or number of channels";

// A table whose entries are easy to recognise: channel c, index i holds 1000 * c + i.
void fillPattern(Lut& lut) {
    // ASSERT_EQ leaves this helper only, which must therefore return void: a refused store is
    // recorded as a failure, but the calling test carries on. Values stay distinct between
    // channels up to a depth of 1000; beyond that, index 1000 of channel 0 equals index 0 of
    // channel 1.
    for (unsigned c = 0; c < lut.getChannels(); ++c)
        for (unsigned i = 0; i < lut.getDepth(); ++i) ASSERT_EQ(lut.set(c, i, static_cast<unsigned short>(1000 * c + i)), 0);
}

}  // namespace

TEST(ELlut, ConstructionAcceptsTheLimitsAndZeroFills) {
    // The corners of the accepted range, 1 and 4 channels with depths 1 and 65536, and one odd
    // size between them.
    struct Case {
        unsigned channels, depth;
    } cases[] = {{1, 1}, {1, 65536}, {4, 65536}, {3, 17}};
    for (const Case& c : cases) {
        Lut lut(c.channels, c.depth);
        ASSERT_TRUE(lut.hasStorage()) << c.channels << "x" << c.depth;
        EXPECT_EQ(lut.getChannels(), c.channels);
        EXPECT_EQ(lut.getDepth(), c.depth);
        EXPECT_EQ(lut.getName(), "");
        for (unsigned ch = 0; ch < c.channels; ++ch) {
            const unsigned short* p = lut.channel(ch);
            ASSERT_NE(p, nullptr);
            // Channels lie one after the other in one block.
            EXPECT_EQ(p, lut.channel(0) + size_t(ch) * c.depth);
            // ASSERT stops at the first entry that is not zero; EXPECT could print 65536 failures
            // for one channel.
            for (unsigned i = 0; i < c.depth; ++i) ASSERT_EQ(p[i], 0) << ch << "," << i;
        }
    }
}

// The inner message gives the depth before the channels although the constructor takes the
// channels first: Lut(5, 16) yields "depth 16 / channels 5". The log text around it keeps the
// constructor's order, so both orders appear in one line.
TEST(ELlut, RefusedSizesLeaveNoStorageAndNameDepthFirst) {
    struct Case {
        unsigned channels, depth;
        const char* sizes;
    } cases[] = {
        {1, 65537, "depth 65537 / channels 1"},
        {5, 16, "depth 16 / channels 5"},
        {0, 16, "depth 16 / channels 0"},
        {2, 0, "depth 0 / channels 2"},
    };
    for (const Case& c : cases) {
        // The constructor logs the refusal.
        logCapture().clear();
        Lut constructed(c.channels, c.depth);
        EXPECT_FALSE(constructed.hasStorage());
        // For 1 x 65537 channel 0 is within the stored channel count, so null here has to follow
        // from the absent storage and not from a range check.
        EXPECT_EQ(constructed.channel(0), nullptr);
        const std::string expectedLog = "::could not allocate memory for lut (" + std::to_string(c.channels) +
                                        " default  chan with " + std::to_string(c.depth) +
                                        " default entries): failed to allocate ELLut of " + c.sizes + ": " + kBadSize +
                                        ".";
        EXPECT_TRUE(logCapture().has(expectedLog)) << expectedLog;
    }
}

TEST(ELlut, ResizeReportsRefusedSizesAndKeepsThem) {
    Lut lut(1, 8);
    fillPattern(lut);
    ErrorValue r = lut.resize(1, 65537);
    ASSERT_TRUE(r.isError());
    EXPECT_EQ(r.getMsg(), std::string("failed to allocate ELLut of depth 65537 / channels 1: ") + kBadSize);
    EXPECT_FALSE(lut.hasStorage());
    EXPECT_EQ(lut.getDepth(), 65537u);
    EXPECT_EQ(lut.channel(0), nullptr);
    // The sizes stay, but without storage nothing can be stored.
    EXPECT_EQ(lut.set(0, 3, 7), -1);

    // A second refusal on a table that already has no storage: the text must carry the new sizes,
    // not those left by the first.
    r = lut.resize(5, 10);
    ASSERT_TRUE(r.isError());
    EXPECT_EQ(r.getMsg(), std::string("failed to allocate ELLut of depth 10 / channels 5: ") + kBadSize);

    // A valid size brings storage back, zero-filled.
    r = lut.resize(2, 300);
    ASSERT_FALSE(r.isError()) << r.getMsg();
    ASSERT_TRUE(lut.hasStorage());
    EXPECT_EQ(lut.getChannels(), 2u);
    EXPECT_EQ(lut.getDepth(), 300u);
    // Entry 299 of channel 1 is the last of the 600, so the zero fill has to cover the whole new
    // block.
    EXPECT_EQ(lut.channel(1)[299], 0);
}

TEST(ELlut, SetStoresInRangeAndRefusesOutOfRange) {
    Lut lut(2, 10);
    EXPECT_EQ(lut.set(1, 9, 4242), 0);
    EXPECT_EQ(lut.channel(1)[9], 4242);
    // Each bound exceeded by one, both at once, and the largest unsigned value. The last catches a
    // check that adds before comparing, since 0xFFFFFFFF + 1 wraps to 0 and would look valid.
    struct Case {
        unsigned channel, index;
    } refused[] = {{0, 10}, {2, 0}, {0xFFFFFFFFu, 0}, {0, 0xFFFFFFFFu}, {2, 10}};
    for (const Case& c : refused) {
        EXPECT_EQ(lut.set(c.channel, c.index, 1), -1) << c.channel << "," << c.index;
    }
    // Nothing else changed.
    for (unsigned ch = 0; ch < 2; ++ch)
        for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(lut.channel(ch)[i], (ch == 1 && i == 9) ? 4242 : 0);
    EXPECT_EQ(lut.channel(2), nullptr);
}

// The pattern leaves a single zero, at channel 0, index 0; the other 14 entries are non-zero
// beforehand and show that clear reached them.
TEST(ELlut, ClearZeroesEveryChannel) {
    Lut lut(3, 5);
    fillPattern(lut);
    lut.clear();
    for (unsigned ch = 0; ch < 3; ++ch)
        for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(lut.channel(ch)[i], 0);
}

TEST(ELlut, TextFormatHasOneLinePerIndexAndOneFieldPerChannel) {
    Lut one(1, 3);
    one.set(0, 0, 0);
    one.set(0, 1, 12);
    one.set(0, 2, 25);
    std::ostringstream a;
    EXPECT_EQ(one.writeData(a, false), 0);
    EXPECT_EQ(a.str(), "0 0\n1 12\n2 25\n");

    Lut two(2, 3);
    fillPattern(two);
    // Replaces the pattern's 1002 with the largest 16-bit value, which must be printed as
    // unsigned.
    two.set(1, 2, 65535);
    std::ostringstream b;
    EXPECT_EQ(two.writeData(b, false), 0);
    EXPECT_EQ(b.str(), "0 0 1000\n1 1 1001\n2 2 65535\n");
}

TEST(ELlut, RawFormatIsTheChannelsInLittleEndianOrder) {
    Lut lut(2, 2);
    lut.set(0, 0, 0x0102);
    lut.set(0, 1, 0xA0B0);
    lut.set(1, 0, 0x00FF);
    lut.set(1, 1, 0xFF00);
    std::ostringstream out;
    EXPECT_EQ(lut.writeData(out, true), 0);
    // The length 8 is needed because the data holds zero bytes: built from the literal alone, the
    // string would end after five bytes. 0x0102 appears as 02 01, and both entries of channel 0
    // precede channel 1.
    EXPECT_EQ(out.str(), std::string("\x02\x01\xB0\xA0\xFF\x00\x00\xFF", 8));
}

TEST(ELlut, WriteDataReportsAStreamFailure) {
    Lut lut(1, 4);
    for (bool binary : {false, true}) {
        logCapture().clear();
        std::ostringstream out;
        out.setstate(std::ios::badbit);
        EXPECT_EQ(lut.writeData(out, binary), -1);
        // The two formats log different texts, so this also tells which of the two writing paths
        // ran.
        EXPECT_TRUE(logCapture().has(binary ? "::Serious I/O error while writing."
                                            : "::Serious I/O error while writing to file!"));
    }
}

TEST(ELlut, WriteDataWithoutStorageFailsInsteadOfReadingNothing) {
    Lut lut(1, 4);
    // The sizes now read 1 x 70000 while there is no block behind them; a writer going by the
    // sizes alone would read through a null channel.
    ASSERT_TRUE(lut.resize(1, 70000).isError());
    for (bool binary : {false, true}) {
        std::ostringstream out;
        EXPECT_EQ(lut.writeData(out, binary), -1);
        EXPECT_EQ(out.str(), "");
    }
    // A table without channels or entries has nothing to write and succeeds.
    Lut empty(0, 4);
    // This table has no storage either, as 0 channels are refused, yet writing returns 0 and not
    // -1: what decides is that its sizes leave no entry to write.
    std::ostringstream out;
    EXPECT_EQ(empty.writeData(out, false), 0);
    EXPECT_EQ(empty.writeData(out, true), 0);
    EXPECT_EQ(out.str(), "");
}

// Mode 0 gives text even for a .rawlut name and mode 1 gives raw even for .lut. With mode 2 the
// suffix decides, in any letter case, and must end the name: "e.rawlut.txt" and "awlut" come out
// as text. Modes 7 and -1 are tried with a raw suffix and come out raw.
TEST(ELlut, WriteChoosesTheFormatByModeAndSuffix) {
    curvetest::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    Lut lut(1, 65536);
    // Entry i holds i, so a position in the output tells the value expected there: sample 258
    // starts at byte 516 of the raw data.
    for (unsigned i = 0; i < 65536; ++i) lut.set(0, i, static_cast<unsigned short>(i));
    struct Case {
        const char* name;
        int mode;
        bool raw;
    } cases[] = {
        {"a.RAWLUT", 2, true},   {"b.rawlut", 2, true},  {"c.RawLut", 7, true},    {"d.lut", 2, false},
        {"e.rawlut.txt", 2, false}, {"f.rawlut", 0, false}, {"g.lut", 1, true},     {"awlut", 2, false},
        {"h.rawlut", -1, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_EQ(lut.write(path, c.mode), 0) << c.name;
        const std::string data = curvetest::readFile(path);
        if (c.raw) {
            // 65536 entries of two bytes each, with no header.
            ASSERT_EQ(data.size(), 131072u) << c.name;
            EXPECT_EQ(static_cast<unsigned char>(data[2 * 258]), 2) << c.name;       // 258 = 0x0102, low byte first
            EXPECT_EQ(static_cast<unsigned char>(data[2 * 258 + 1]), 1) << c.name;
        } else {
            EXPECT_EQ(data.substr(0, 12), "0 0\n1 1\n2 2\n") << c.name;
            EXPECT_EQ(data.substr(data.size() - 12), "65535 65535\n") << c.name;
        }
    }
}

TEST(ELlut, WriteTruncatesAnExistingFile) {
    curvetest::TempDir dir;
    const std::string path = dir.file("t.lut");
    Lut big(1, 100);
    ASSERT_EQ(big.write(path, 0), 0);
    Lut small(1, 2);
    ASSERT_EQ(small.write(path, 0), 0);
    EXPECT_EQ(curvetest::readFile(path), "0 0\n1 0\n");
}

TEST(ELlut, WriteIntoAMissingFolderFailsAndCreatesNothing) {
    curvetest::TempDir dir;
    const std::string path = dir.path() + "/missing/x.lut";
    logCapture().clear();
    Lut lut(1, 4);
    EXPECT_EQ(lut.write(path, 0), -1);
    EXPECT_TRUE(logCapture().has("::could not open \"" + path + "\"."));
    EXPECT_FALSE(curvetest::fileExists(path));
    EXPECT_FALSE(curvetest::fileExists(dir.path() + "/missing"));
}

TEST(ELlut, WriteReportsDataThatCannotReachTheDevice) {
    // /dev/full opens but refuses every byte; a small table fits the stream buffer, so the failure
    // shows only when the file is closed.
    if (!curvetest::fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (int mode : {0, 1}) {
        Lut small(1, 3);
        EXPECT_EQ(small.write("/dev/full", mode), -1) << mode;
        // The large table is there to meet the refusal while data is still being written, the
        // small one at closing; both must end in -1.
        Lut large(1, 65536);
        EXPECT_EQ(large.write("/dev/full", mode), -1) << mode;
    }
}
