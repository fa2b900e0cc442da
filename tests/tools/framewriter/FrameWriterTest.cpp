/*
 * Checks the frame writer from the outside: the 12-bit packing, the time codes, the header fields
 * of each version, the placing of the samples after the header, and the test patterns. The packing
 * is compared with a slow reference that moves one bit at a time by a table of bit positions, so
 * the writer's own arithmetic is not used to judge itself. Header tests build whole frames or
 * headers and read the fields back from fixed byte offsets. The tests share helper functions but
 * no state, so they can run in any order.
 */
#include "tools/framewriter/FrameWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using KorvaneTools::FrameSpec;

// The packed layout written out as a table: for each sample of a group of eight, the lowest bit
// it occupies in M = w0 * 2^64 + w1 * 2^32 + w2 (12 bits upwards from there).
constexpr int kLowestBitInM[8] = {72, 84, 48, 60, 24, 36, 0, 12};

// Bit b of M lies in word 2 - b / 32 (w0 holds the top bits), at bit b % 32 of that word.
bool bitOfM(const std::vector<std::uint8_t>& packed, std::size_t group, int b) {
    // For bit 60, the lowest of sample 3, this gives word 2 - 1 = 1 and bit 28, which is bit 4 of
    // the group's byte 7.
    const std::size_t word = group * 3 + static_cast<std::size_t>(2 - b / 32);
    const int bit = b % 32;
    // Words are stored low byte first, so bit / 8 counts bytes upwards from the word's start.
    return (packed[word * 4 + static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1;
}

// Reference packer and unpacker, one bit at a time from the table.
std::vector<std::uint8_t> referencePack(const std::vector<std::uint16_t>& samples) {
    // Rounds up to whole groups: 9 samples take 2 groups or 24 bytes, and an empty input gives an
    // empty result.
    const std::size_t groups = (samples.size() + 7) / 8;
    std::vector<std::uint8_t> out(groups * 12, 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t g = i / 8;
        for (int k = 0; k < 12; ++k) {
            // Just bits 0 to 11 are looked at, so a sample's upper four bits have no effect. Zero
            // bits need no write because the buffer starts at 0.
            if ((samples[i] >> k) & 1) {
                const int b = kLowestBitInM[i % 8] + k;
                const std::size_t word = g * 3 + static_cast<std::size_t>(2 - b / 32);
                const int bit = b % 32;
                out[word * 4 + static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(1u << (bit % 8));
            }
        }
    }
    return out;
}

// The packed data must hold at least count samples, 8 for every 12 bytes; a larger count would
// read past its end.
std::vector<std::uint16_t> referenceUnpack(const std::vector<std::uint8_t>& packed, std::size_t count) {
    std::vector<std::uint16_t> samples(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 12; ++k) {
            if (bitOfM(packed, i / 8, kLowestBitInM[i % 8] + k)) {
                samples[i] = static_cast<std::uint16_t>(samples[i] | (1u << k));
            }
        }
    }
    return samples;
}

// Puts the value together from bytes, so the result does not depend on the host's byte order. The
// cast before each shift keeps a high byte of 0x80 or more out of the sign bit of an int. off + 3
// must lie inside the buffer.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t off) {
    return static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
           (static_cast<std::uint32_t>(b[off + 2]) << 16) | (static_cast<std::uint32_t>(b[off + 3]) << 24);
}

// Traced by hand: the first word is 0x123 << 20 | 0x456 << 8 | 0x78 = 0x12345678, stored as 78 56
// 34 12. Sample 3 (0x789) straddles two words: its 0x78 ends the first and its 9 starts the
// second, 0x9ABCDEF0.
TEST(Pack12Bit, KnownGroup) {
    const std::vector<std::uint16_t> p = {0x456, 0x123, 0xABC, 0x789, 0x00F, 0xDEF, 0xBA9, 0xEDC};
    std::vector<std::uint8_t> out;
    KorvaneTools::pack12Bit(p.data(), p.size(), out);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A, 0xA9, 0xCB, 0xED, 0x0F}));
}

TEST(Pack12Bit, MatchesTheBitTableForEveryLengthAndRoundTrips) {
    // The fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The lengths lie on and beside multiples of eight, where the handling of an incomplete last
    // group shows; 0 covers the empty input.
    for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 12u, 16u, 17u, 63u, 64u, 1000u}) {
        SCOPED_TRACE(count);
        std::vector<std::uint16_t> samples(count);
        for (std::uint16_t& s : samples) {
            s = static_cast<std::uint16_t>(rng() & 0xFFF);
        }
        std::vector<std::uint8_t> packed;
        KorvaneTools::pack12Bit(samples.data(), samples.size(), packed);
        // For 17 samples this is 24 / 8 * 12 = 36 bytes, three groups with the last one holding a
        // single real sample.
        EXPECT_EQ(packed.size(), (count + 7) / 8 * 12);
        EXPECT_EQ(packed, referencePack(samples));
        EXPECT_EQ(referenceUnpack(packed, count), samples);
        // A last incomplete group is completed with zero samples.
        EXPECT_EQ(referenceUnpack(packed, packed.size() * 8 / 12),
                  [&] {
                      // With 9 samples the 24 packed bytes unpack to 16, so the last 7 must read
                      // as 0.
                      std::vector<std::uint16_t> padded = samples;
                      padded.resize(packed.size() * 8 / 12, 0);
                      return padded;
                  }());
    }
}

TEST(Pack12Bit, EachSampleLandsOnlyInItsOwnBits) {
    // One sample at full scale, the rest zero: exactly its 12 bits are set.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::uint16_t> samples(8, 0);
        samples[static_cast<std::size_t>(i)] = 0xFFF;
        std::vector<std::uint8_t> packed;
        KorvaneTools::pack12Bit(samples.data(), samples.size(), packed);
        // The 96 bits are the whole 12-byte group. Sample 3 covers bits 60 to 71 and so crosses
        // the word border at 64.
        for (int b = 0; b < 96; ++b) {
            const bool inside = b >= kLowestBitInM[i] && b < kLowestBitInM[i] + 12;
            EXPECT_EQ(bitOfM(packed, 0, b), inside) << "bit " << b;
        }
    }
}

TEST(Pack12Bit, UpperFourBitsAreDropped) {
    // A packer that let the upper bits through would spill them into the neighbouring sample;
    // 0xF456 must pack like 0x456 and 0x8000 like 0.
    const std::vector<std::uint16_t> wide = {0xF456, 0x1123, 0xFFFF, 0x8000, 0, 0, 0, 0};
    std::vector<std::uint16_t> masked;
    for (std::uint16_t s : wide) {
        masked.push_back(static_cast<std::uint16_t>(s & 0xFFF));
    }
    std::vector<std::uint8_t> a, b;
    KorvaneTools::pack12Bit(wide.data(), wide.size(), a);
    KorvaneTools::pack12Bit(masked.data(), masked.size(), b);
    EXPECT_EQ(a, b);
}

TEST(FrameWriterTimeCode, MakeAndParse) {
    // Each field becomes one byte of two decimal digits, so 23 is stored as 0x23, not 0x17.
    EXPECT_EQ(KorvaneTools::makeTimeCode(1, 2, 3, 4), 0x01020304u);
    EXPECT_EQ(KorvaneTools::makeTimeCode(23, 59, 59, 29), 0x23595929u);
    // 100 would need a third digit, which the byte cannot hold.
    EXPECT_THROW(KorvaneTools::makeTimeCode(100, 0, 0, 0), std::invalid_argument);
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t timeCode;
    };
    // Fields may have one digit or two, and there must be exactly four of them; a trailing colon,
    // a sign or a letter is refused.
    const Case cases[] = {{"01:02:03:04", true, 0x01020304}, {"1:2:3:4", true, 0x01020304},
                          {"99:59:59:99", true, 0x99595999}, {"00:00:00:00", true, 0},
                          {"1:2:3", false, 0},               {"01:02:03:04:", false, 0},
                          {"100:00:00:00", false, 0},        {"aa:00:00:00", false, 0},
                          {"", false, 0},                    {"01:02:03:-4", false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // A start value that matches no case shows that a successful parse really writes its
        // result, above all for 00:00:00:00, where 0 is expected.
        std::uint32_t tc = 0xDEADBEEF;
        EXPECT_EQ(KorvaneTools::parseTimeCode(k.text, tc), k.ok);
        if (k.ok) {
            EXPECT_EQ(tc, k.timeCode);
        }
    }
    // 1 h 2 min 3 s are 3723 seconds; at 24 frames each, plus 4, that makes frame 89356.
    EXPECT_EQ(KorvaneTools::timeCodeFrameCount(0x01020304, 24), ((1u * 60 + 2) * 60 + 3) * 24 + 4);
}

TEST(FrameWriterHeader, FieldsOfEachVersion) {
    struct Case {
        std::uint32_t version, width, height, dataType;
        double rate;
        // As requested from the writer: 0 leaves the length to it, which gives 4096 bytes for
        // version 3 and 512 for versions 1 and 2.
        std::uint32_t headerLength;
        std::size_t headerBytes, dataBytes;
    };
    const Case cases[] = {
        {3, 64, 32, 1, 23.976, 0, 4096, 64 * 32 * 12 / 8},
        {3, 10, 3, 2, 29.97, 0, 4096, 10 * 3 * 2},
        {3, 5, 3, 1, 25.0, 8192, 8192, 24},  // 15 samples: two groups of eight
        {1, 2880, 4, 1, 24.0, 0, 512, 2880 * 4 * 12 / 8},
        {2, 6, 2, 7, 30.0, 0, 512, 6 * 2 * 2},  // version 2 is 16-bit whatever the type
        {1, 8, 1, 1, 60.0, 4096, 4096, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "version " << k.version << " " << k.width << "x" << k.height);
        FrameSpec frameSpec;
        frameSpec.headerVersion = k.version;
        frameSpec.width = k.width;
        frameSpec.height = k.height;
        frameSpec.dataType = k.dataType;
        frameSpec.frameRate = k.rate;
        frameSpec.timeCode = 0x10203040 >> 4;  // 01:02:03:04
        frameSpec.headerLength = k.headerLength;
        const std::vector<std::uint8_t> frame = KorvaneTools::makeFrame(
            frameSpec, KorvaneTools::makePattern(k.width, k.height, KorvaneTools::Pattern::Noise, 3));
        ASSERT_EQ(frame.size(), k.headerBytes + k.dataBytes);
        EXPECT_EQ(u32(frame, 8), k.headerBytes);
        EXPECT_EQ(u32(frame, 12), k.version);
        if (k.version == 3) {
            EXPECT_EQ(u32(frame, 20), k.width);
            EXPECT_EQ(u32(frame, 24), k.height);
            EXPECT_EQ(u32(frame, 28), k.dataType);
            // Version 3 holds the rate in thousandths, so 23.976 becomes 23976; the added 0.5
            // rounds instead of cutting off.
            EXPECT_EQ(u32(frame, 420), static_cast<std::uint32_t>(k.rate * 1000 + 0.5));
            EXPECT_EQ(u32(frame, 424), 0x01020304u);
            EXPECT_EQ(u32(frame, 432), u32(frame, 420));
        } else {
            // In the older layout width and height sit four bytes earlier and the rate is in whole
            // frames per second.
            EXPECT_EQ(u32(frame, 16), k.width);
            EXPECT_EQ(u32(frame, 20), k.height);
            EXPECT_EQ(u32(frame, 64), static_cast<std::uint32_t>(k.rate));
            EXPECT_EQ(u32(frame, 68), 0x01020304u);
        }
    }
}

TEST(FrameWriterHeader, DataFollowsTheHeaderPackedOr16Bit) {
    // 8 x 2 samples fill exactly two groups, so no padding takes part in the comparison.
    const std::vector<std::uint16_t> samples = KorvaneTools::makePattern(8, 2, KorvaneTools::Pattern::Ramp);
    FrameSpec frameSpec;
    frameSpec.width = 8;
    frameSpec.height = 2;
    const std::vector<std::uint8_t> packedFrame = KorvaneTools::makeFrame(frameSpec, samples);
    std::vector<std::uint8_t> packed;
    KorvaneTools::pack12Bit(samples.data(), samples.size(), packed);
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), packedFrame.begin() + 4096));

    frameSpec.dataType = KorvaneTools::kDataType16Bit;
    const std::vector<std::uint8_t> wideFrame = KorvaneTools::makeFrame(frameSpec, samples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Each 16-bit sample takes two bytes, the low one first, and is stored unpacked at its own
        // value.
        EXPECT_EQ(wideFrame[4096 + 2 * i] | (wideFrame[4096 + 2 * i + 1] << 8), samples[i]) << i;
    }
    // The picture needs 8 x 2 = 16 samples, so 15 must be refused.
    EXPECT_THROW(KorvaneTools::makeFrame(frameSpec, std::vector<std::uint16_t>(15)), std::invalid_argument);
}

TEST(FrameWriterHeader, EditHookSeesTheVersion3Header) {
    FrameSpec frameSpec;
    frameSpec.editHeader = [](KorvaneMeta::VexaFileHeaderV3& h) {
        h.setExposureIndex(800);
        h.setPixelAspectRatio(2.0f);
    };
    const std::vector<std::uint8_t> header = KorvaneTools::makeHeader(frameSpec);
    EXPECT_EQ(u32(header, 116), 800u);
    // 0x40000000 is the bit pattern of 2.0 as a 32-bit IEEE float.
    EXPECT_EQ(u32(header, 196), 0x40000000u);
}

TEST(FrameWriterPattern, ValuesAreTwelveBit) {
    struct Case {
        KorvaneTools::Pattern pattern;
        std::uint32_t value;
    };
    const Case cases[] = {{KorvaneTools::Pattern::Ramp, 0},
                          {KorvaneTools::Pattern::Noise, 5},
                          {KorvaneTools::Pattern::Flat, 0x1FFF},
                          {KorvaneTools::Pattern::Bayer, 0}};
    for (const Case& k : cases) {
        const std::vector<std::uint16_t> s = KorvaneTools::makePattern(300, 3, k.pattern, k.value);
        ASSERT_EQ(s.size(), 900u);
        for (std::uint16_t v : s) {
            ASSERT_LT(v, 4096);
        }
    }
    const std::vector<std::uint16_t> bayer = KorvaneTools::makePattern(2, 2, KorvaneTools::Pattern::Bayer);
    EXPECT_EQ(bayer, (std::vector<std::uint16_t>{3000, 2000, 2000, 1000}));
    KorvaneTools::Pattern p;
    EXPECT_TRUE(KorvaneTools::parsePattern("noise", p));
    EXPECT_EQ(p, KorvaneTools::Pattern::Noise);
    // Pattern names are matched with their case.
    EXPECT_FALSE(KorvaneTools::parsePattern("Noise", p));
}

}  // namespace
