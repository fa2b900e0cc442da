/*
 * Generates the version-1 curve tables and compares entries with fixed numbers, or with the curve
 * evaluated in the test through the Korvane functions. The order is setParameters, generate, then
 * reading the table from getLut. Entries are truncated, and values above 65535 are limited. The
 * helpers check the table size, chosen entries, rising order and the error raised when no
 * parameters are set.
 */
#include "plugins/curves/generators/CurveGeneratorsV1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugins/curves/support/CurveTestSupport.h"

// Expected entries come from tests/plugins/curves/generators/curve_reference.py (a port of the
// version-1 curve formulas); each lies at least 0.07 away from an integer, so truncation holds.

using curvetest::entries;

namespace {

struct Entry {
    unsigned index;
    unsigned short value;
};

// The size is asserted first, since an index such as 65535 would run past the end of a shorter
// table. The assertion leaves only this helper, not the calling test.
void expectEntries(const std::vector<unsigned short>& v, std::initializer_list<Entry> expected, const std::string& what) {
    ASSERT_EQ(v.size(), 65536u) << what;
    for (const Entry& e : expected) EXPECT_EQ(v[e.index], e.value) << what << " entry " << e.index;
}

// A value that wrapped to 16 bits would show up as a drop. ASSERT stops at the first one, where
// EXPECT could report thousands.
void expectNonDecreasing(const std::vector<unsigned short>& v, const std::string& what) {
    for (size_t i = 1; i < v.size(); ++i) ASSERT_GE(v[i], v[i - 1]) << what << " at " << i;
}

// Works on the base class, so one helper serves different generators. An exception other than
// ErrorValue is not caught here and fails the test through the framework.
void expectNoParameters(LutGenerator& generator) {
    try {
        generator.generate();
        FAIL() << "generate without parameters succeeded";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "internal error: No parameters supplied");
    }
}

}  // namespace

TEST(CurveMathV1, PresetNamesAreTheColourScienceRecords) {
    // Addresses are compared, not contents: the preset names must refer to the library's own
    // records and not to copies.
    EXPECT_EQ(&cevraV1Preset, &Korvane::kCevraBaseSet1);
    EXPECT_EQ(&cevraV1PresetK30, &Korvane::kCevraBaseSet2);
    EXPECT_EQ(cevraV1Preset.baseExposureIndex, 400.0);
    EXPECT_EQ(cevraV1PresetK30.baseExposureIndex, 200.0);
    EXPECT_EQ(cevraV1Preset.cut, 0.0039072041399776936);    // blackSignal
    EXPECT_EQ(cevraV1Preset.a, 0.0009768010349944234);      // blackOffset
    EXPECT_EQ(cevraV1Preset.extra1, 1.0);                   // knee
    EXPECT_EQ(cevraV1Preset.extra2, 1.0);                   // roll
}

TEST(CevraGenerator, PresetTables) {
    CevraGenerator gen;
    struct Case {
        const CevraV1Parameters* preset;
        float E;
        std::initializer_list<Entry> expected;
        bool monotonic;
    } cases[] = {
        {&cevraV1Preset, 400.0f, {{0, 0}, {256, 7950}, {1000, 26472}, {20000, 49838}, {65535, 58554}}, true},
        {&cevraV1PresetK30, 400.0f, {{0, 0}, {256, 7962}, {1000, 26717}, {20000, 52290}, {65535, 61882}}, true},
        // At 3200 the curve passes 1.0 near white: those entries saturate instead of wrapping
        // (68442 and 73057 would keep only their low 16 bits).
        {&cevraV1Preset, 3200.0f, {{0, 0}, {256, 9873}, {1000, 39428}, {20000, 60672}, {65535, 65535}}, true},
        {&cevraV1PresetK30, 3200.0f, {{0, 0}, {256, 10471}, {1000, 41282}, {20000, 64542}, {65535, 65535}}, true},
    };
    for (const Case& c : cases) {
        // One generator serves the four cases, so each set-up has to replace the preset and
        // exposure index of the one before.
        gen.setParameters(*c.preset, 65535, c.E);
        gen.generate();
        const std::string what = std::to_string(c.preset->baseExposureIndex) + " at " + std::to_string(c.E);
        const std::vector<unsigned short> v = entries(*gen.getLut());
        expectEntries(v, c.expected, what);
        if (c.monotonic) expectNonDecreasing(v, what);
    }
}

TEST(CevraGenerator, TruncatesWhereVersion3Rounds) {
    // Scale 2: entry = trunc(2 * cevra(x)); a value just below 0.5 stores 0.
    CevraGenerator gen;
    gen.setParameters(cevraV1Preset, 2, 400.0f);
    gen.generate();
    const std::vector<unsigned short> v = entries(*gen.getLut());
    CevraV1Curve curve;
    Korvane::calcCevraCurveParameters(curve.data(), cevraV1Preset, 400.0);
    for (unsigned i : {0u, 100u, 1000u, 30000u, 65535u}) {
        // The ratio is formed in float and only then widened, to reproduce the input the generator
        // uses for this entry.
        const double x = double(float(i) / 65535.0f);
        EXPECT_EQ(v[i], static_cast<unsigned short>(std::trunc(2.0 * Korvane::evalCevraCurve(curve.data(), x)))) << i;
    }
    // Entry 1000 has curve value 0.404 (scale 2: 0.808 -> 0); a rounding generator would store 1.
    EXPECT_EQ(v[1000], 0);
}

TEST(CevraGenerator, IndexRatioIsSinglePrecision) {
    // Entry i is evaluated at float(i) / 65535.0f: compare with the double ratio where they differ.
    CevraGenerator gen;
    gen.setParameters(cevraV1Preset, 65535, 400.0f);
    gen.generate();
    const std::vector<unsigned short> v = entries(*gen.getLut());
    CevraV1Curve curve;
    Korvane::calcCevraCurveParameters(curve.data(), cevraV1Preset, 400.0);
    // The step of 997 samples 66 entries, from 1 to 64806, instead of the full table.
    for (unsigned i = 1; i < 65536; i += 997) {
        const double x = double(float(i) / 65535.0f);
        EXPECT_EQ(v[i], static_cast<unsigned short>(std::min(65535.0, std::trunc(65535.0 *
                                                                     Korvane::evalCevraCurve(curve.data(), x)))))
            << i;
    }
}

TEST(ToneMapCurveGenerator, Tables) {
    ToneMapCurveGenerator gen;
    expectNoParameters(gen);
    gen.setParameters(1.0, 1.0, 1.0, 65535);
    gen.generate();
    std::vector<unsigned short> v = entries(*gen.getLut());
    expectEntries(v, {{0, 0}, {1000, 372}, {20000, 15634}, {40000, 54814}, {65535, 65535}}, "gamma 1");
    expectNonDecreasing(v, "gamma 1");
    // Gamma 2 squares the gamma 1 result: 15634 / 65535 = 0.2386, squared 0.0569, times 4095 gives
    // about 233, the value expected at entry 20000.
    gen.setParameters(2.0, 1.0, 1.0, 4095);
    gen.generate();
    v = entries(*gen.getLut());
    EXPECT_EQ(v[20000], 233);
    EXPECT_EQ(v[65535], 4095);
}

TEST(ToneMapCurveGenerator, MaxValueBeyond16BitsSaturates) {
    ToneMapCurveGenerator gen;
    gen.setParameters(1.0, 1.0, 1.0, 70000);
    gen.generate();
    const std::vector<unsigned short> v = entries(*gen.getLut());
    EXPECT_EQ(v[65535], 65535);  // 70000 would wrap to 4464
    expectNonDecreasing(v, "max 70000");
}

TEST(Camera2VideoCurveGenerator, PresetTable) {
    Camera2VideoCurveGenerator gen;
    expectNoParameters(gen);
    gen.setParameters(cevraV1Preset, 400.0, 1.0, 1.0, 1.0, 65535, 65536);
    gen.generate();
    const std::vector<unsigned short> v = entries(*gen.getLut());
    expectEntries(v, {{0, 0}, {256, 1020}, {1000, 26543}, {10000, 60345}, {40000, 65207}, {65535, 65535}}, "elvon");
    expectNonDecreasing(v, "elvon");
}

TEST(Camera2VideoCurveGenerator, TableSizes) {
    Camera2VideoCurveGenerator gen;
    // The table pointer is fetched before set-up and used to the end of the test: setParameters
    // resizes the same object and does not replace it.
    ELlut<unsigned short>* lut = gen.getLut();
    gen.setParameters(cevraV1Preset, 400.0, 1.0, 1.0, 1.0, 65535, 1024);
    EXPECT_EQ(gen.getLut(), lut);
    ASSERT_EQ(lut->getDepth(), 1024u);
    gen.generate();
    EXPECT_EQ(lut->channel(0)[0], 0);
    // The last entry reaches the maximum at 1024 entries too, so the table spans the full input
    // range at either size.
    EXPECT_EQ(lut->channel(0)[1023], 65535);
    // These sizes lie just outside the accepted range, as 65536 itself works above. A refused
    // set-up also drops the earlier valid parameters, so generate then reports that there are
    // none.
    for (unsigned size : {0u, 65537u}) {
        EXPECT_THROW(gen.setParameters(cevraV1Preset, 400.0, 1.0, 1.0, 1.0, 65535, size), ErrorValue) << size;
        expectNoParameters(gen);
    }
    // A valid set-up after the refusals makes the generator usable again, still through the same
    // table pointer.
    gen.setParameters(cevraV1Preset, 400.0, 1.0, 1.0, 1.0, 65535, 1024);
    ASSERT_TRUE(lut->hasStorage());
    gen.generate();
    EXPECT_EQ(lut->channel(0)[1023], 65535);
}

TEST(CurveGeneratorsV1, SetUpStoresTruncatedIndexAndSizes) {
    CevraGenerator cevra;
    EXPECT_EQ(cevra.getParameters().baseExposureIndex, 400.0);  // preset until set up
    // 320.7 is stored as 320, which tells truncation from rounding; rounding would give 321.
    cevra.setParameters(cevraV1PresetK30, 1024, 320.7f);
    EXPECT_EQ(cevra.getExposureIndex(), 320);
    EXPECT_EQ(cevra.getScale(), 1024u);
    EXPECT_EQ(cevra.getParameters().baseExposureIndex, 200.0);

    Camera2VideoCurveGenerator video;
    // The size is 65536 until a set-up names another one.
    EXPECT_EQ(video.getLutSize(), 65536);
    video.setParameters(cevraV1Preset, 640.5, 1.0, 1.0, 1.0, 4095, 16384);
    EXPECT_EQ(video.getExposureIndex(), 640);
    EXPECT_EQ(video.getLutSize(), 16384);
    EXPECT_EQ(video.getMaxValue(), 4095u);
}
