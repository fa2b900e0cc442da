/*
 * Builds complete lookup tables with four curve generators and compares their entries with
 * reference values or with the curve classes evaluated directly. A set-up call gives the generator
 * its curve, generate fills the table from it, and getLut hands the table to the checks. That
 * order matters: without a usable curve generate throws and leaves the table contents alone, and
 * several tests rely on this to prove that a refused set-up does no damage. Many tests run one
 * generator through several set-ups, so a result must depend only on the latest one.
 */
#include "plugins/curves/generators/CurveGeneratorsV3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugins/curves/support/CurveTestSupport.h"

// Expected entries come from tests/plugins/curves/generators/curve_reference.py; every one lies at
// least 0.02 away from a rounding decision, so they hold exactly.

using curvetest::entries;

namespace {

struct Entry {
    unsigned index;
    unsigned short value;
};

// Reads channel 0 only. The null check uses ASSERT, which leaves this helper but not the calling
// test; the entries use EXPECT, so one run lists every mismatch with its index.
void expectEntries(const ELlut<unsigned short>& lut, std::initializer_list<Entry> expected, const std::string& what) {
    const unsigned short* p = lut.channel(0);
    ASSERT_NE(p, nullptr) << what;
    for (const Entry& e : expected) EXPECT_EQ(p[e.index], e.value) << what << " entry " << e.index;
}

// Equal neighbours are allowed, since rounding to 16 bits and clamping both produce flat runs.
// ASSERT stops at the first drop, so a broken table doesn't report thousands of failures.
void expectNonDecreasing(const ELlut<unsigned short>& lut, const std::string& what) {
    const std::vector<unsigned short> v = entries(lut);
    for (size_t i = 1; i < v.size(); ++i) ASSERT_GE(v[i], v[i - 1]) << what << " at " << i;
}

// Takes the base class so that the same check serves each generator. The message is compared in
// full, so rewording it breaks these tests. An exception of another type isn't caught here and
// fails the calling test.
void expectNoParameters(LutGenerator& generator) {
    try {
        generator.generate();
        FAIL() << "generate without parameters succeeded";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "internal error: No parameters supplied");
    }
}

}  // namespace

// The last entry shows the effect of the exposure index. At 400 the code of white is about
// 0.89683, and 65535 * 0.89683 rounds to 58774. At 1600 and 3200 the code of white exceeds 1 and
// is bent back, so the entry is 65535.
TEST(Cevrav3Generator, PresetTablesAtSeveralExposureIndices) {
    Cevrav3Generator gen;
    struct Case {
        float E;
        std::initializer_list<Entry> expected;
    } cases[] = {
        {400.0f,
         {{0, 0}, {256, 6075}, {1000, 26497}, {4096, 38158}, {20000, 50052}, {50000, 56791}, {60000, 58127},
          {65535, 58774}}},
        {1600.0f, {{0, 0}, {256, 6061}, {1000, 35665}, {4096, 46727}, {20000, 57741}, {60000, 64966}, {65535, 65535}}},
        {3200.0f, {{0, 0}, {256, 6042}, {1000, 39829}, {4096, 50483}, {20000, 60096}, {60000, 65168}, {65535, 65535}}},
        {100.0f, {{0, 0}, {256, 6078}, {1000, 17201}, {20000, 40885}, {65535, 50196}}},
    };
    for (const Case& c : cases) {
        gen.setParameters(cevraV3Preset, 65535, c.E);
        gen.generate();
        const std::string what = "E=" + std::to_string(c.E);
        expectEntries(*gen.getLut(), c.expected, what);
        expectNonDecreasing(*gen.getLut(), what);
    }
}

// Construction alone must give a one-channel table of 65536 zeros. The failed generate has to
// throw before it writes, or the zero check at the end would fail.
TEST(Cevrav3Generator, GenerateWithoutSetUpThrowsAndKeepsTheTable) {
    Cevrav3Generator gen;
    ASSERT_EQ(gen.getLut()->getDepth(), 65536u);
    ASSERT_EQ(gen.getLut()->getChannels(), 1u);
    expectNoParameters(gen);
    const std::vector<unsigned short> v = entries(*gen.getLut());
    ASSERT_EQ(v.size(), 65536u);
    for (unsigned short e : v) ASSERT_EQ(e, 0);
}

TEST(Cevrav3Generator, ExposureIndexBelowOneIsRefused) {
    Cevrav3Generator gen;
    gen.setParameters(cevraV3Preset, 65535, 400.0f);
    gen.generate();
    const std::vector<unsigned short> before = entries(*gen.getLut());
    // The three values run on the same generator, and the table from the good set-up at 400 must
    // survive them all.
    for (float E : {0.5f, -3.0f, std::nanf("")}) {
        try {
            gen.setParameters(cevraV3Preset, 65535, E);
            // NaN may be accepted or refused: if it is accepted the loop simply goes on. 0.5 and
            // -3 have to throw, and the checks in the handler run only after a throw.
            if (!std::isnan(E)) FAIL() << "exposure index " << E << " accepted";
        } catch (const ErrorValue& e) {
            EXPECT_NE(e.getMsg().find("defines no curve"), std::string::npos) << e.getMsg();
            // The generator has no curve now; the table keeps the last good contents.
            expectNoParameters(gen);
            EXPECT_EQ(entries(*gen.getLut()), before);
        }
    }
}

TEST(Cevrav3Generator, ScaleSetsTheRange) {
    Cevrav3Generator gen;
    gen.setParameters(cevraV3Preset, 4095, 400.0f);
    gen.generate();
    const std::vector<unsigned short> v = entries(*gen.getLut());
    // Entry i encodes the linear value i / 4095; beyond 4095 the values run past white and are
    // still clamped to 0..65535.
    CevraV3Curve curve(cevraV3Preset, 400.0);
    // At index 400 the code of white is below 1, so no soft clip applies and linear 1.0 encodes to
    // whiteCode: 4095 * 0.89683 + 0.5 is about 3673.03, which gives 3673.
    EXPECT_EQ(v[4095], static_cast<unsigned short>(std::floor(4095.0 * curve.whiteCode + 0.5)));
    EXPECT_EQ(v[16], static_cast<unsigned short>(std::floor(4095.0 * curve.encode(16.0 / 4095.0) + 0.5)));
}

// Entry 10 lies in the linear segment, so it is 10 times the slope. For ITU709 the slope is about
// 12.008, giving 120; for power 2.4 with offset 0.1 it is about 6.186, giving 62.
TEST(GammaCurveV3Generator, ColourSpaceAndFreeTables) {
    GammaCurveV3Generator gen;
    struct Case {
        const char* name;
        double power, offset;  // used for "free"
        std::initializer_list<Entry> expected;
    } cases[] = {
        {"ITU709", 0, 0, {{0, 0}, {10, 120}, {100, 1201}, {1000, 9134}, {30000, 47612}, {65535, 65535}}},
        {"P3", 0, 0, {{0, 0}, {10, 162}, {100, 1624}, {1000, 10735}, {30000, 48824}, {65535, 65535}}},
        {"free", 2.4, 0.1, {{0, 0}, {10, 62}, {100, 619}, {1000, 6065}, {30000, 45502}, {65535, 65535}}},
    };
    for (const Case& c : cases) {
        // "free" is only a label in this test for the overload that takes power and offset. As a
        // colour space name it is refused.
        if (std::string(c.name) == "free") {
            gen.setParameters(c.power, c.offset, 65535);
        } else {
            gen.setColorSpace(c.name, 65535);
        }
        gen.generate();
        expectEntries(*gen.getLut(), c.expected, c.name);
        expectNonDecreasing(*gen.getLut(), c.name);
    }
}

TEST(GammaCurveV3Generator, LinearSegmentEndsAtTheBreak) {
    GammaCurveV3Generator gen;
    gen.setColorSpace("ITU709", 65535);
    gen.generate();
    const std::vector<unsigned short> v = entries(*gen.getLut());
    GammaV3Curve g(2.725, 0.097);
    const double Lbreak = g.breakCode / g.linSlope;  // 0.00468..., between entries 306 and 307
    // The break sits at about 306.9 on the entry scale. These two checks make sure that 306
    // belongs to the line and 307 to the power piece; otherwise the formulas below would test the
    // wrong piece.
    ASSERT_LT(306.0 / 65535.0, Lbreak);
    ASSERT_GT(307.0 / 65535.0, Lbreak);
    EXPECT_EQ(v[306], static_cast<unsigned short>(std::floor(65535.0 * (306.0 / 65535.0 * g.linSlope) + 0.5)));
    EXPECT_EQ(v[307], static_cast<unsigned short>(
                          std::floor(65535.0 * ((1.0 + 0.097) * std::pow(307.0 / 65535.0, 1.0 / 2.725) - 0.097) + 0.5)));
}

TEST(GammaCurveV3Generator, UnknownColourSpaceDropsTheCurve) {
    GammaCurveV3Generator gen;
    expectNoParameters(gen);
    gen.setColorSpace("ITU709", 65535);
    gen.generate();
    const std::vector<unsigned short> before = entries(*gen.getLut());
    // Names are matched exactly, including case, and "free" is no colour space. setColorSpace
    // itself doesn't throw: the bad name shows up only when generate finds no curve, and the
    // ITU709 table stays as it was.
    for (const char* name : {"free", "itu709", ""}) {
        gen.setColorSpace(name, 65535);
        expectNoParameters(gen);
        EXPECT_EQ(entries(*gen.getLut()), before) << name;
    }
}

TEST(GammaCurveV3Generator, DegenerateExponentIsClamped) {
    // Exponent 1 makes the break infinite: the table is the line 1.1 * L, clamped at 65535.
    GammaCurveV3Generator gen;
    gen.setParameters(1.0, 0.1, 65535);
    gen.generate();
    const std::vector<unsigned short> v = entries(*gen.getLut());
    // 1000 * 1.1 gives 1100. Entry 60000 would be 66000 on the same line, so it shows the clamp.
    EXPECT_EQ(v[1000], static_cast<unsigned short>(std::floor(65535.0 * (1000.0 / 65535.0 * 1.1) + 0.5)));
    EXPECT_EQ(v[65535], 65535);
    EXPECT_EQ(v[60000], 65535);
}

TEST(ToneMapCurveV3Generator, PresetTablesAndNormalisation) {
    ToneMapCurveV3Generator gen;
    struct Case {
        int E;
        double gain, offset;
        std::initializer_list<Entry> expected;
    } cases[] = {
        {400, 1.0230470384733432, -0.0021755715427690075,
         {{0, 0}, {6086, 80}, {10000, 293}, {20000, 2554}, {40000, 39478}, {50000, 60780}, {65535, 65535}}},
        {3200, 1.0021060462902434, -0.002106046290243392,
         {{0, 0}, {6086, 80}, {10000, 289}, {20000, 2504}, {40000, 38671}, {50000, 59537}, {65535, 65535}}},
    };
    for (const Case& c : cases) {
        gen.setParameters(1.0, toneMapV3PresetShoulder, c.E, cevraV3Preset, 65535);
        // Gain and offset rescale the tone curve so that black and white land on fixed codes. At
        // 3200 they add up to 1, because the curve already reaches 1 at the top; at 400 white has
        // a code of only about 0.897, so the gain must be larger.
        EXPECT_NEAR(gen.getGain(), c.gain, 1e-13) << c.E;
        EXPECT_NEAR(gen.getOffset(), c.offset, 1e-15) << c.E;
        gen.generate();
        const std::string what = "E=" + std::to_string(c.E);
        expectEntries(*gen.getLut(), c.expected, what);
        expectNonDecreasing(*gen.getLut(), what);
    }
}

// Black should land on 5 out of 4095, scaled to the maximum: 80 for 65535 and 5 for 4095. From the
// code of white upwards the table must hold the maximum.
TEST(ToneMapCurveV3Generator, BlackAndWhiteLandOnTheirCodes) {
    for (unsigned maxValue : {65535u, 4095u}) {
        for (int E : {400, 3200}) {
            ToneMapCurveV3Generator gen;
            gen.setParameters(1.0, 2.0, E, cevraV3Preset, maxValue);
            gen.generate();
            const std::vector<unsigned short> v = entries(*gen.getLut());
            const unsigned blackIndex =
                static_cast<unsigned>(std::floor(cevraV3Preset.encodingBlack * 65535.0 + 0.5));  // 6086
            // The tolerance of one step covers the rounding of the index, since black really falls
            // at about 6085.8, and the rounding of the entry itself.
            EXPECT_NEAR(double(v[blackIndex]), 5.0 / 4095.0 * maxValue, 1.0) << E << " " << maxValue;
            CevraV3Curve cevra(cevraV3Preset, E);
            // At 400 white falls at about 58773.9, so the flat part starts at entry 58774. At 3200
            // the code of white is above 1; min limits the index to 65535, so only the last entry
            // is checked.
            const unsigned whiteIndex = static_cast<unsigned>(std::ceil(std::min(cevra.whiteCode, 1.0) * 65535.0));
            for (unsigned i = whiteIndex; i < 65536; ++i) ASSERT_EQ(v[i], maxValue) << E << " at " << i;
        }
    }
}

// Refusal comes from set-up here, and the generator must still count as having no parameters
// afterwards.
TEST(ToneMapCurveV3Generator, MissingCurvesAndRefusedIndex) {
    ToneMapCurveV3Generator gen;
    expectNoParameters(gen);
    EXPECT_THROW(gen.setParameters(1.0, 2.0, -5, cevraV3Preset, 65535), ErrorValue);
    expectNoParameters(gen);
}

TEST(Camera2VideoCurveV3Generator, PresetTables) {
    Camera2VideoCurveV3Generator gen;
    struct Case {
        double E;
        std::initializer_list<Entry> expected;
    } cases[] = {
        {400.0, {{0, 0}, {256, 1021}, {1000, 27173}, {10000, 59748}, {40000, 65142}, {65535, 65535}}},
        {1600.0, {{0, 0}, {256, 1012}, {1000, 44716}, {10000, 64126}, {40000, 65191}, {65535, 65535}}},
    };
    for (const Case& c : cases) {
        gen.setParameters(cevraV3Preset, c.E, 1.0, 2.0, 65535, 65536);
        gen.generate();
        const std::string what = "E=" + std::to_string(c.E);
        expectEntries(*gen.getLut(), c.expected, what);
        expectNonDecreasing(*gen.getLut(), what);
    }
}

TEST(Camera2VideoCurveV3Generator, BlackLandsOn1024AndMaxValueIsIgnored) {
    Camera2VideoCurveV3Generator gen;
    // The maximum of 4095 must not scale the table: the last entry is still 65535 and black still
    // lands near 1024 on the 16-bit scale.
    gen.setParameters(cevraV3Preset, 400.0, 1.0, 2.0, 4095, 65536);
    gen.generate();
    const std::vector<unsigned short> v = entries(*gen.getLut());
    EXPECT_EQ(v[65535], 65535);
    // The preset's black signal sits between entries 256 and 257.
    EXPECT_LE(v[256], 1024);
    // The black signal is 16 / 4095, which is about 256.06 on the entry scale. No entry hits it
    // exactly, so 1024 is only bracketed by its two neighbours.
    EXPECT_GE(v[257], 1024);
}

// A shorter table still runs from 0 to 65535, just in coarser steps. Set-up, not generate, changes
// the depth, so it can be checked before generate is called.
TEST(Camera2VideoCurveV3Generator, OtherTableSizes) {
    Camera2VideoCurveV3Generator gen;
    gen.setParameters(cevraV3Preset, 400.0, 1.0, 2.0, 65535, 4096);
    ASSERT_EQ(gen.getLut()->getDepth(), 4096u);
    gen.generate();
    expectEntries(*gen.getLut(), {{0, 0}, {100, 35386}, {1000, 62627}, {4095, 65535}}, "4096");
    expectNonDecreasing(*gen.getLut(), "4096");
    // The table object stays the same; only its storage changes.
    ELlut<unsigned short>* lut = gen.getLut();
    gen.setParameters(cevraV3Preset, 400.0, 1.0, 2.0, 65535, 65536);
    EXPECT_EQ(gen.getLut(), lut);
    EXPECT_EQ(lut->getDepth(), 65536u);
}

TEST(Camera2VideoCurveV3Generator, RefusedTableSizeIsReported) {
    Camera2VideoCurveV3Generator gen;
    // 65536 is the largest size accepted, so 65537 tests the edge. After each refusal the
    // generator must have no curve, so that generate can't run with a half-finished set-up.
    for (unsigned size : {0u, 65537u, 100000u}) {
        try {
            gen.setParameters(cevraV3Preset, 400.0, 1.0, 2.0, 65535, size);
            FAIL() << "table size " << size << " accepted";
        } catch (const ErrorValue& e) {
            EXPECT_NE(e.getMsg().find("invalid/unsupported lut size"), std::string::npos) << e.getMsg();
        }
        expectNoParameters(gen);
    }
    // A valid size afterwards works again, also the size the table had before the failures.
    gen.setParameters(cevraV3Preset, 400.0, 1.0, 2.0, 65535, 65536);
    gen.generate();
    EXPECT_EQ(entries(*gen.getLut())[65535], 65535);
}

// The index is cut, not rounded: 799.9 becomes 799 and 1234.9 becomes 1234. Generate isn't called
// here, so the getters must report the set-up values straight away.
TEST(CurveGeneratorsV3, SetUpStoresTruncatedIndexScaleAndParameters) {
    CevraV3Parameters p = cevraV3Preset;
    p.cutPoint = 0.125;
    Cevrav3Generator cevra;
    EXPECT_EQ(cevra.getParameters().nominalSpeed, cevraV3Preset.nominalSpeed);  // preset until set up
    cevra.setParameters(p, 4095, 799.9f);
    EXPECT_EQ(cevra.getExposureIndex(), 799);
    EXPECT_EQ(cevra.getScale(), 4095u);
    EXPECT_EQ(cevra.getParameters().cutPoint, 0.125);

    Camera2VideoCurveV3Generator video;
    EXPECT_EQ(video.getLutSize(), 65536);
    video.setParameters(cevraV3Preset, 1234.9, 1.0, 2.0, 1000, 2048);
    EXPECT_EQ(video.getExposureIndex(), 1234);
    EXPECT_EQ(video.getLutSize(), 2048);
    // The maximum is still stored and reported, although it has no effect on the table entries.
    EXPECT_EQ(video.getMaxValue(), 1000u);
}

TEST(CurveGeneratorsV3, DegenerateScalesGiveDefinedEntries) {
    // Scale 0 evaluates the curve at i / 0 (infinite or NaN): every entry converts to 0.
    Cevrav3Generator cevra;
    cevra.setParameters(cevraV3Preset, 0, 400.0f);
    cevra.generate();
    for (unsigned short e : entries(*cevra.getLut())) ASSERT_EQ(e, 0);
    // A maximum beyond 16 bits saturates at 65535 instead of wrapping.
    ToneMapCurveV3Generator toneMap;
    toneMap.setParameters(1.0, 2.0, 400, cevraV3Preset, 70000);
    toneMap.generate();
    const std::vector<unsigned short> v = entries(*toneMap.getLut());
    // Wrapping to 16 bits would turn 70000 into 4464, which the order check below would also catch
    // as a drop.
    EXPECT_EQ(v[65535], 65535);
    expectNonDecreasing(*toneMap.getLut(), "max 70000");
}
