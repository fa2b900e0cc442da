/*
 * Checks the built-in colour data sets and the ColorDataTable that interpolates in them. The first
 * tests examine the raw rows and the rules the table depends on: ascending keys, positive slopes,
 * normalised gains and matrix rows that sum to 1. The later ones go through the table, forwards
 * from temperature and tint to gains or a matrix, and backwards from gains to temperature and tint
 * with calcCCT. Both directions must agree, so several tests send values there and back. The last
 * tests cover the choice of a set by camera and version, which also depends on an environment
 * variable.
 */
#include "rawformat/ColorScience.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace Korvane;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The name goes into the failure messages, since the loops over kSets would not otherwise show
// which set failed.
struct NamedSet {
    const char* name;
    const ColorDataSet* set;
};
const NamedSet kSets[] = {{"ELVON v3", &kColorDataElvonV3},
                          {"ELVON v1", &kColorDataElvonV1},
                          {"older", &kColorDataOlder},
                          {"older wide", &kColorDataOlderWide}};

// Gives a table ready for use; without setData each operation fails, as a later test shows.
ColorDataTable tableOf(const ColorDataSet* set) {
    ColorDataTable t;
    t.setData(set);
    return t;
}

// Compares exactly and only as many values as expected holds, so a shorter list checks just the
// start of the row. The row must have at least that many values.
bool rowEquals(const double* row, std::vector<double> expected) {
    for (size_t i = 0; i < expected.size(); ++i)
        if (row[i] != expected[i]) return false;
    return true;
}

}  // namespace

TEST(ColorData, ShapeOfTheFourSets) {
    struct Shape {
        const ColorDataSet* set;
        int gains, matrices, tintMode;
        double gainFirst, gainLast, matrixFirst, matrixLast;
    };
    // The counts leave out the closing row, so index gains or matrices is still a valid row and
    // holds the end mark. The wide older set has gains from 2000 to 11000 K but matrices only from
    // 3200 to 7000 K.
    const Shape shapes[] = {
        {&kColorDataElvonV3, 17, 17, 1, 2000, 11000, 2000, 11000},
        {&kColorDataElvonV1, 17, 17, 1, 2000, 11000, 2000, 11000},
        {&kColorDataOlder, 4, 4, 2, 3200, 7000, 3200, 7000},
        {&kColorDataOlderWide, 18, 4, 2, 2000, 11000, 3200, 7000},
    };
    for (const Shape& s : shapes) {
        EXPECT_EQ(s.set->gainCount, s.gains);
        EXPECT_EQ(s.set->matrixCount, s.matrices);
        EXPECT_EQ(s.set->tintMode, s.tintMode);
        EXPECT_EQ(s.set->gainFirstCct, s.gainFirst);
        EXPECT_EQ(s.set->gainLastCct, s.gainLast);
        EXPECT_EQ(s.set->matrixFirstCct, s.matrixFirst);
        EXPECT_EQ(s.set->matrixLastCct, s.matrixLast);
        // Each list ends with a row whose CCT is not above 0.
        EXPECT_LE(s.set->gainRows[s.gains][0], 0.0);
        EXPECT_LE(s.set->matrixRows[s.matrices][0], 0.0);
    }
    // The first processing version shares the gain rows of the current one, not its matrices.
    EXPECT_EQ(kColorDataElvonV1.gainRows, kColorDataElvonV3.gainRows);
    EXPECT_NE(kColorDataElvonV1.matrixRows, kColorDataElvonV3.matrixRows);
    // Equal pointers: the wide older set adds gain rows only and uses the very same matrices.
    EXPECT_EQ(kColorDataOlderWide.matrixRows, kColorDataOlder.matrixRows);
    // Position matters as well as value: index 12 is the 5600 K row, which the decoder settings
    // tests address by number.
    const double keys[17] = {2000, 2100, 2200, 2400, 2600, 2900, 3200, 3500, 3900,
                             4300, 4700, 5100, 5600, 6500, 7500, 9000, 11000};
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(kColorDataElvonV3.gainRows[i][0], keys[i]);
        EXPECT_EQ(kColorDataElvonV3.matrixRows[i][0], keys[i]);
        EXPECT_EQ(kColorDataElvonV1.matrixRows[i][0], keys[i]);
    }
}

TEST(ColorData, FixedRowsArePresentUnchanged) {
    // A gain row holds the temperature, the red, green and blue gains and the tint slope. A matrix
    // row holds the temperature and then nine coefficients, row by row.
    EXPECT_TRUE(rowEquals(kColorDataElvonV3.gainRows[0], {2000, 0.678630160460973, 1.0, 3.59577547018704, 2.09228463395181}));
    EXPECT_TRUE(rowEquals(kColorDataOlder.gainRows[0], {3200, 1.0, 1.11, 2.01, 1.29601227266691}));
    EXPECT_TRUE(rowEquals(kColorDataOlder.gainRows[1], {4300, 1.05, 1.0, 1.47, 1.04143034095236}));
    EXPECT_TRUE(rowEquals(kColorDataOlder.gainRows[2], {5600, 1.15, 1.0, 1.21, 0.896929624358976}));
    EXPECT_TRUE(rowEquals(kColorDataOlder.gainRows[3], {7000, 1.25, 1.0, 1.21, 0.812318307036174}));
    EXPECT_TRUE(rowEquals(kColorDataOlder.matrixRows[0], {3200, 2.0772, -0.80352, -0.27368, -0.15296, 1.33023,
                                                          -0.17727, -0.14565, -0.67441, 1.82006}));
}

TEST(ColorData, InvariantsOfEverySet) {
    for (const NamedSet& n : kSets) {
        SCOPED_TRACE(n.name);
        const ColorDataSet& d = *n.set;
        for (int i = 0; i < d.gainCount; ++i) {
            const double* row = d.gainRows[i];
            if (i > 0) {
                // Strictly ascending also excludes two equal keys, between which an interpolation
                // would have a width of zero.
                EXPECT_LT(d.gainRows[i - 1][0], row[0]) << "gain keys ascend";
            }
            // A negative slope makes applyTintToGainFactors leave the gains alone without an
            // error, so such a row would silently switch tint off.
            EXPECT_GT(row[4], 0.0) << "slope at " << row[0];
            for (int c = 1; c <= 3; ++c) EXPECT_GT(row[c], 0.0);
            // Mode 1 refuses to tint gains whose green is not 1, so its rows must have green 1.
            // Mode 2 scales the result until the smallest gain is 1, and its rows are stored that
            // way: 1.0, 1.11, 2.01 at 3200 K.
            if (d.tintMode == 1) {
                EXPECT_EQ(row[2], 1.0) << "green at " << row[0];
            } else {
                EXPECT_EQ(std::min(row[1], std::min(row[2], row[3])), 1.0) << "smallest gain at " << row[0];
            }
        }
        for (int i = 0; i < d.matrixCount; ++i) {
            const double* row = d.matrixRows[i];
            if (i > 0) {
                EXPECT_LT(d.matrixRows[i - 1][0], row[0]) << "matrix keys ascend";
            }
            // Coefficients that sum to 1 map equal red, green and blue to the same value, so grey
            // stays grey. For example, 2.0772 - 0.80352 - 0.27368 = 1.
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(row[1 + 3 * r] + row[2 + 3 * r] + row[3 + 3 * r], 1.0, 1e-12)
                    << "row " << r << " at " << row[0] << " keeps white";
        }
    }
}

TEST(ColorData, CctOfEveryRowsGainsIsThatRowsCctWithTintZero) {
    for (const NamedSet& n : kSets) {
        SCOPED_TRACE(n.name);
        ColorDataTable t = tableOf(n.set);
        for (int i = 0; i < n.set->gainCount; ++i) {
            const double* row = n.set->gainRows[i];
            // Start values that cannot be right, so a call that reported success without writing
            // its results would be caught.
            double cct = -1, tint = -1;
            bool notFound = true;
            ASSERT_FALSE(t.calcCCT(cct, tint, notFound, row[1], row[2], row[3]).isError());
            EXPECT_FALSE(notFound) << row[0];
            // The tolerance grows with the key: 5600 K may be off by 5.6e-6 K.
            EXPECT_NEAR(cct, row[0], row[0] * 1e-9);
            EXPECT_NEAR(tint, 0.0, 1e-6);
        }
    }
}

TEST(ColorDataTable, WithoutDataEveryOperationFails) {
    ColorDataTable t;
    // The 5s in cct and tint show that calcCCT sets both to 0 even when it fails. It also wraps
    // the inner message in its own, unlike the other three operations.
    double m[9], r = 0, g = 0, b = 0, cct = 5, tint = 5;
    bool nf = false;
    EXPECT_STREQ(t.calcMatrix(m, 5600).getMsg(), "calcMatrix: No data set");
    EXPECT_STREQ(t.calcGainFactors2(r, g, b, 5600, 0).getMsg(), "calcGainFactors2: No data set");
    EXPECT_STREQ(t.applyTintToGainFactors(r, g, b, 1, 1).getMsg(), "applyTintToGainFactors: No data set");
    EXPECT_STREQ(t.calcCCT(cct, tint, nf, 1, 1, 1).getMsg(), "Could not derive CCT from gain factors (calcCCT: No data set)");
    EXPECT_EQ(cct, 0.0);
    EXPECT_EQ(tint, 0.0);
}

TEST(ColorDataTable, GainsAtKeysOutsideAndBetween) {
    ColorDataTable c = tableOf(&kColorDataOlder);
    struct Case {
        double cct;
        double r, g, b;
    };
    // Temperatures outside the keys take the nearest end row instead of being extrapolated, and
    // infinity counts as above the last key. Zero and below mean that no temperature is given,
    // which is different from 1000 K.
    const Case cases[] = {
        {4300, 1.05, 1.0, 1.47},  // a key: the row exactly
        {7000, 1.25, 1.0, 1.21},  // the last key
        {0, 1, 1, 1},             // no temperature: unit gains
        {-50, 1, 1, 1},
        {1000, 1.0, 1.11, 2.01},  // below the first key: the first row
        {20000, 1.25, 1.0, 1.21}, // above the last key: the last row
        {kInf, 1.25, 1.0, 1.21},
    };
    for (const Case& k : cases) {
        double r = 0, g = 0, b = 0;
        ASSERT_FALSE(c.calcGainFactors2(r, g, b, k.cct, 0.0).isError()) << k.cct;
        EXPECT_EQ(r, k.r) << k.cct;
        EXPECT_EQ(g, k.g) << k.cct;
        EXPECT_EQ(b, k.b) << k.cct;
    }
    // Halfway in mired between 3200 K and 4300 K (about 3669 K): the mean of the two rows.
    const double half = 2.0 / (1.0 / 3200.0 + 1.0 / 4300.0);
    double r = 0, g = 0, b = 0;
    ASSERT_FALSE(c.calcGainFactors2(r, g, b, half, 0.0).isError());
    EXPECT_NEAR(r, (1.0 + 1.05) / 2, 1e-12);
    EXPECT_NEAR(g, (1.11 + 1.0) / 2, 1e-12);
    EXPECT_NEAR(b, (2.01 + 1.47) / 2, 1e-12);
    // A quarter of the way in mired.
    const double quarter = 1.0 / (0.75 / 3200.0 + 0.25 / 4300.0);
    ASSERT_FALSE(c.calcGainFactors2(r, g, b, quarter, 0.0).isError());
    EXPECT_NEAR(r, 0.75 * 1.0 + 0.25 * 1.05, 1e-12);
    EXPECT_NEAR(b, 0.75 * 2.01 + 0.25 * 1.47, 1e-12);
}

TEST(ColorDataTable, MatrixAtKeysOutsideAndBetween) {
    ColorDataTable c = tableOf(&kColorDataOlder);
    const double* first = kColorDataOlder.matrixRows[0];
    const double* second = kColorDataOlder.matrixRows[1];
    const double* last = kColorDataOlder.matrixRows[3];
    struct Case {
        double cct;
        const double* row;
    };
    // Here, too, temperatures outside the keys take the end rows: 2500 K gives the 3200 K matrix
    // and 9999 K the 7000 K one.
    for (Case k : {Case{3200, first}, Case{2500, first}, Case{4300, second}, Case{7000, last}, Case{9999, last}}) {
        double m[9];
        ASSERT_FALSE(c.calcMatrix(m, k.cct).isError());
        // The offset of 1 skips the temperature at the start of the row.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], k.row[i + 1]) << k.cct;
    }
    double m[9];
    ASSERT_FALSE(c.calcMatrix(m, 2.0 / (1.0 / 3200.0 + 1.0 / 4300.0)).isError());
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], (first[i + 1] + second[i + 1]) / 2, 1e-12);
}

TEST(ColorDataTable, NaNTemperatureIsRefusedAndNeverIndexesPastTheTable) {
    for (const NamedSet& n : kSets) {
        ColorDataTable t = tableOf(n.set);
        // Every comparison with NaN is false, so a key search that waits for a comparison to hold
        // would not stop in the table. The call has to refuse NaN first, and the 7s and 3s show
        // that it leaves the outputs untouched.
        double m[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        double r = 3, g = 3, b = 3;
        EXPECT_TRUE(t.calcMatrix(m, kNaN).isError());
        EXPECT_EQ(m[0], 7.0);
        EXPECT_TRUE(t.calcGainFactors2(r, g, b, kNaN, 0.0).isError());
        EXPECT_EQ(r, 3.0);
    }
}

TEST(ColorDataTable, TintModes) {
    // Tint 0 or a negative slope: gains untouched, in every mode.
    for (const NamedSet& n : kSets) {
        ColorDataTable t = tableOf(n.set);
        double r = 1.3, g = 1.0, b = 1.7;
        EXPECT_FALSE(t.applyTintToGainFactors(r, g, b, 0.0, 1.0).isError());
        // A negative slope turns the call into a successful one that does nothing, even with a
        // tint of 3.
        EXPECT_FALSE(t.applyTintToGainFactors(r, g, b, 3.0, -1.0).isError());
        EXPECT_EQ(r, 1.3);
        EXPECT_EQ(g, 1.0);
        EXPECT_EQ(b, 1.7);
    }
    // Mode 2: the smallest of the three gains is exactly 1.
    for (const ColorDataSet* set : {&kColorDataOlder, &kColorDataOlderWide}) {
        ColorDataTable t = tableOf(set);
        // The tint alters the ratio of the gains, after which they are scaled again. Without that
        // step a gain could fall below 1.
        for (double tint : {-10.0, -1.0, 2.5, 10.0}) {
            double r, g, b;
            ASSERT_FALSE(t.calcGainFactors2(r, g, b, 5000, tint).isError()) << tint;
            EXPECT_EQ(std::min(r, std::min(g, b)), 1.0) << tint;
        }
    }
    // Mode 1: green stays 1; a magenta tint (positive) lowers red and blue relative to green.
    ColorDataTable a = tableOf(&kColorDataElvonV3);
    // The gains without tint at the same temperature serve as the reference for the comparisons
    // below.
    double r0, g0, b0, r, g, b;
    ASSERT_FALSE(a.calcGainFactors2(r0, g0, b0, 5600, 0.0).isError());
    ASSERT_FALSE(a.calcGainFactors2(r, g, b, 5600, 5.0).isError());
    EXPECT_EQ(g, 1.0);
    EXPECT_LT(r, r0);
    EXPECT_LT(b, b0);
    // Mode 1 with a green gain other than 1.
    r = 1.2, g = 1.1, b = 1.5;
    EXPECT_STREQ(a.applyTintToGainFactors(r, g, b, 2.0, 1.0).getMsg(),
                 "applyTintToGainFactors: Tint is not implemented for slope == 1.000000, tint == 2.000000, g == "
                 "1.100000, as g != 1.0.");
    // On refusal the gains keep the values passed in.
    EXPECT_EQ(r, 1.2);
}

TEST(ColorDataTable, TintModesWithoutTintAndInvalid) {
    // The set refers to these arrays through pointers, so they must live as long as the table.
    // Both end with a row whose key is 0, like the built-in sets.
    static const double gains[][5] = {{3000, 1.2, 1.0, 1.8, 1.0}, {6000, 1.5, 1.0, 1.2, 1.0}, {0, 0, 0, 0, 0}};
    static const double matrices[][10] = {{3000, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0}};
    struct Case {
        int mode;
        const char* message;
    };
    for (Case c : {Case{0, "applyTintToGainFactors: Color data does not support tint"},
                   Case{3, "applyTintToGainFactors: Internal error: invalid tint mode 3"}}) {
        // Two gain rows from 3000 to 6000 K, one matrix row, and the tint mode under test as the
        // last field.
        const ColorDataSet set{gains, 3000, 6000, 2, matrices, 3000, 3000, 1, c.mode};
        ColorDataTable t = tableOf(&set);
        double r = 1, g = 1, b = 1;
        EXPECT_STREQ(t.calcGainFactors2(r, g, b, 4000, 1.0).getMsg(), c.message);
        EXPECT_EQ(r, 1.0);
        // With tint 0 the mode is not consulted, so even an invalid mode yields gains.
        EXPECT_FALSE(t.calcGainFactors2(r, g, b, 4000, 0.0).isError());
    }
}

TEST(ColorDataTable, TintThatBreaksTheGainsIsAnError) {
    // A tint large enough to push the white point out of the chromaticity triangle, or NaN.
    for (const NamedSet& n : kSets) {
        ColorDataTable t = tableOf(n.set);
        for (double tint : {1e4, -1e4, 1e300, kNaN, kInf}) {
            double r = 9, g = 9, b = 9;
            ErrorValue err = t.calcGainFactors2(r, g, b, 5600, tint);
            EXPECT_TRUE(err.isError()) << n.name << " tint " << tint;
            // The outputs are written only once the whole calculation has succeeded; a caller's
            // old gains survive an error.
            EXPECT_EQ(r, 9.0);
        }
    }
    ColorDataTable t = tableOf(&kColorDataOlder);
    double r = 1.2, g = 1.0, b = 1.4;
    // A NaN slope is an error, whereas a negative slope is quietly accepted.
    EXPECT_TRUE(t.applyTintToGainFactors(r, g, b, 1.0, kNaN).isError());
}

TEST(ColorDataTable, TintAtAKeyComesBackThroughCalcCCT) {
    for (const NamedSet& n : kSets) {
        ColorDataTable t = tableOf(n.set);
        // Both temperatures lie on rows of each gain list, so nothing here depends on
        // interpolation and the way back can be held to a tight tolerance.
        for (double key : {3200.0, 5600.0}) {
            for (double tint : {-4.0, 3.0}) {
                double r, g, b, cct, back;
                bool nf = true;
                ASSERT_FALSE(t.calcGainFactors2(r, g, b, key, tint).isError());
                ASSERT_FALSE(t.calcCCT(cct, back, nf, r, g, b).isError());
                EXPECT_FALSE(nf);
                EXPECT_NEAR(cct, key, key * 1e-9) << n.name;
                EXPECT_NEAR(back, tint, 1e-6) << n.name;
            }
        }
    }
}

TEST(ColorDataTable, CalcCCTBetweenKeysAndOutOfReach) {
    ColorDataTable c = tableOf(&kColorDataOlder);
    // Between the first two rows: the CCT lies between their keys.
    double cct = 0, tint = 0;
    bool nf = true;
    // The gains lie between the rows 1.0, 1.11, 2.01 and 1.05, 1.0, 1.47, so the answer has to
    // fall between their temperatures.
    ASSERT_FALSE(c.calcCCT(cct, tint, nf, 1.02, 1.05, 1.75).isError());
    EXPECT_FALSE(nf);
    EXPECT_GT(cct, 3200);
    EXPECT_LT(cct, 4300);
    // Far outside the table: not found, with CCT and tint 0, and no error.
    cct = tint = 5;
    ASSERT_FALSE(c.calcCCT(cct, tint, nf, 1.0, 1.0, 40.0).isError());
    // Out of reach is reported through the flag and not as an error, so callers have to look at
    // both.
    EXPECT_TRUE(nf);
    EXPECT_EQ(cct, 0.0);
    EXPECT_EQ(tint, 0.0);
}

TEST(ColorDataTable, CalcCCTRefusesGainsThatAreNotPositiveNumbers) {
    ColorDataTable c = tableOf(&kColorDataOlder);
    struct Case {
        double r, g, b;
        const char* message;
    };
    const char* null = "Could not derive CCT from gain factors (calcCCT: Chromaticity calculation impossible. One of "
                       "the 3 factors is null (1.000000,0.000000,1.000000))";
    // Zero has a message of its own; negative gains get another. Where the message is null only
    // the refusal is checked, not its wording.
    const Case cases[] = {
        {1, 0, 1, null},
        {-1, 1, 1, "Could not derive CCT from gain factors (calcCCT: Chromaticity calculation impossible. The 3 "
                   "factors must be positive and finite (-1.000000,1.000000,1.000000))"},
        {1, kNaN, 1, nullptr},
        {1, 1, kInf, nullptr},
        {1, 1, -kInf, nullptr},
    };
    for (const Case& k : cases) {
        double cct = 5, tint = 5;
        bool nf = false;
        ErrorValue err = c.calcCCT(cct, tint, nf, k.r, k.g, k.b);
        EXPECT_TRUE(err.isError());
        if (k.message != nullptr) {
            EXPECT_STREQ(err.getMsg(), k.message);
        }
        EXPECT_EQ(cct, 0.0);
        EXPECT_EQ(tint, 0.0);
    }
}

TEST(ColorDataChoice, SetByCameraAndProcessingVersion) {
    std::string widening;
    ASSERT_FALSE(storedName(StoredName::ProcessingVersionWidening, widening).isError());
    struct Case {
        CameraType camera;
        double version;
        bool widened;
        const ColorDataSet* set;
    };
    // For ELVON, 1.0 selects the first set, 3.0 and 4.0 the current one, and 2.0 none. For K30 and
    // K31 the wide set needs the variable and a version other than 1.0. An unknown camera gets no
    // set.
    const Case cases[] = {
        {ELVON, 3.0, false, &kColorDataElvonV3}, {ELVON, 4.0, false, &kColorDataElvonV3},
        {ELVON, 1.0, false, &kColorDataElvonV1}, {ELVON, 2.0, false, nullptr},
        {ELVON, 3.0, true, &kColorDataElvonV3},  {K30, 1.0, false, &kColorDataOlder},
        {K31, 3.0, false, &kColorDataOlder},     {K31, 3.0, true, &kColorDataOlderWide},
        {K30, 1.5, true, &kColorDataOlderWide},  {K31, 1.0, true, &kColorDataOlder},
        {CameraType(7), 3.0, false, nullptr},
    };
    for (const Case& c : cases) {
        if (c.widened)
            setenv(widening.c_str(), "1", 1);
        else
            unsetenv(widening.c_str());
        // Starts as a valid set so that a null result must have been assigned. Finding no set is
        // not an error here; it surfaces later as "No data set".
        const ColorDataSet* set = &kColorDataOlder;
        EXPECT_FALSE(chooseColorDataSet(set, c.camera, c.version).isError());
        EXPECT_EQ(set, c.set) << c.camera << " " << c.version << " " << c.widened;
    }
    // Environment variables outlive the test, and a leftover value would change the choice of set
    // in later tests of this process.
    unsetenv(widening.c_str());
}

// Other tests set these variables under whatever name storedName returns, so they would pass even
// with a wrong name. The literal comparison here ties the names down.
TEST(StoredNames, DecipherToTheEnvironmentVariableNames) {
    std::string name;
    ASSERT_FALSE(storedName(StoredName::ProcessingVersionWidening, name).isError());
    EXPECT_EQ(name, "KORVANE_SDK_ANY_PROCVER");
    ASSERT_FALSE(storedName(StoredName::DownscaleCheck, name).isError());
    EXPECT_EQ(name, "KORVANE_SDK_DOWNSCALE_CHECK");
}
