#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "plugins/colour/support/ColourTestSupport.h"
#include "plugins/curves/generators/CurveGeneratorsV3.h"
#include "plugins/curves/generators/QLutGenerator.h"
#include "plugins/curves/nodes/CurveLutKernel.h"
#include "plugins/curves/support/CurveTestSupport.h"

namespace {

// Rows wider than the distance the reads ask ahead, so that a row's end asks for the next row's
// start; the width is no multiple of the groups of eight.
const int kRows = 6;
const int kCols = 1203;

Orvik::img<unsigned short> randomImage(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::vector<uint16_t>> planes(3);
    for (auto& plane : planes)
        for (int i = 0; i < kRows * kCols; ++i) plane.push_back(static_cast<uint16_t>(random() % 65536));
    return colourtest::makeImage(kRows, kCols, planes);
}

}  // namespace

// table[s >> shift] on the rows of the call and on no other, into another image and in place, whether
// the rows are taken as coming from memory or from the cache.
TEST(CurveLutKernel, EveryFormGivesTheTableEntriesOfItsRows) {
    for (unsigned shift : {0u, 4u}) {
        std::vector<std::uint16_t> table(65536u >> shift);
        for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint16_t>(i * 40503u + 17u);
        for (bool fromMemory : {true, false}) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(testing::Message() << "shift " << shift << (fromMemory ? ", from memory" : ", in cache")
                                                << (inPlace ? ", in place" : ""));
                // Fresh images for the expectations: copies of an image share its planes.
                const unsigned seed = shift + 3;
                Orvik::img<unsigned short> in = randomImage(seed);
                Orvik::img<unsigned short> other = randomImage(99);
                Orvik::img<unsigned short>& target = inPlace ? in : other;
                curves::applyCurveTable(in, target, table.data(), shift, 1, 5, fromMemory);
                const Orvik::img<unsigned short> source = randomImage(seed);
                const Orvik::img<unsigned short> before = randomImage(inPlace ? seed : 99);
                for (int p = 0; p < 3; ++p)
                    for (int r = 0; r < kRows; ++r)
                        for (int c = 0; c < kCols; ++c) {
                            const unsigned expected =
                                r >= 1 && r < 5 ? table[source[p](r, c) >> shift] : before[p](r, c);
                            ASSERT_EQ(expected, target[p](r, c)) << "plane " << p << " row " << r << " column " << c;
                        }
            }
        }
    }
}

// cells[row & 1][column & 1][s >> shift] below the limit and the fallback of the index and cell from
// it on, on the rows of the call and on no other, into another image and in place.
TEST(CurveLutKernel, CellTablesGiveEachSamplesCellEntryAndTheFallbackFromTheLimitOn) {
    struct Case {
        unsigned shift;
        unsigned limit;
    };
    for (const Case k : {Case{0, 4096}, Case{4, 1024}, Case{4, 4096}}) {
        std::vector<std::uint16_t> entries(4 * k.limit);
        for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<std::uint16_t>(i * 40503u + 17u);
        const int context = 5;
        curves::CellTables tables;
        for (int cell = 0; cell < 4; ++cell) tables.cells[cell / 2][cell % 2] = &entries[k.limit * unsigned(cell)];
        tables.limit = k.limit;
        tables.shift = k.shift;
        tables.context = &context;
        tables.fallback = [](const void* c, unsigned index, int rowParity, int colParity) {
            return static_cast<std::uint16_t>(index * 3u + unsigned(*static_cast<const int*>(c) * rowParity) +
                                              unsigned(colParity) + 60000u);
        };
        // Mostly below the limit, as a 12-bit mosaic is, with groups that hold samples above it.
        std::mt19937 random(k.shift + k.limit);
        std::vector<std::uint16_t> samples;
        for (int i = 0; i < kRows * kCols; ++i)
            samples.push_back(
                static_cast<std::uint16_t>(random() % 9 == 0 ? random() % 65536 : random() % (k.limit << k.shift)));
        for (bool fromMemory : {true, false}) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "shift " << k.shift << ", limit " << k.limit
                             << (fromMemory ? ", from memory" : ", in cache") << (inPlace ? ", in place" : ""));
                Orvik::img<unsigned short> in = colourtest::makeImage(kRows, kCols, {samples});
                Orvik::img<unsigned short> other =
                    colourtest::makeImage(kRows, kCols, {std::vector<uint16_t>(kRows * kCols, 7)});
                Orvik::img<unsigned short>& target = inPlace ? in : other;
                curves::applyCellTables(in[0], target[0], tables, 1, 5, fromMemory);
                for (int r = 0; r < kRows; ++r)
                    for (int c = 0; c < kCols; ++c) {
                        const unsigned s = samples[size_t(r * kCols + c)];
                        const unsigned index = s >> k.shift;
                        unsigned expected = inPlace ? s : 7;
                        if (r >= 1 && r < 5)
                            expected = index < k.limit ? tables.cells[r & 1][c & 1][index]
                                                       : index * 3u + unsigned(5 * (r & 1) + (c & 1)) + 60000u;
                        ASSERT_EQ(expected & 0xFFFFu, target[0](r, c)) << "row " << r << " column " << c;
                    }
            }
        }
    }
}

// A table is block-linear when every block of 512 entries is base + j * step modulo 2^16 (a QLut's
// expanding table with segments of whole blocks, steps that wrap); one entry off, anywhere in a
// block, and it is not; a smooth curve is not either.
TEST(CurveLutKernel, FindsTheBlockLinearFormOnlyWhereEveryEntryHasIt) {
    std::vector<std::uint16_t> wrapping(65536);
    for (unsigned s = 0; s < 65536; ++s)
        wrapping[s] = static_cast<std::uint16_t>((s >> 9) * 7919u + (s & 511) * ((s >> 9) * 613u + 1u));
    QLutGenerator qlut;
    qlut.setParameters({1023, 2047, 4095, 8191, 16383, 32767, 65535}, {}, false);
    qlut.generate();
    const std::vector<std::uint16_t> expanding = curvetest::entries(*qlut.getLut());
    GammaCurveV3Generator gamma;
    gamma.setColorSpace("ITU709", 65535);
    gamma.generate();
    const std::vector<std::uint16_t> smooth = curvetest::entries(*gamma.getLut());
    curves::BlockLinearTable form;
    ASSERT_TRUE(curves::findBlockLinear(wrapping.data(), form));
    EXPECT_EQ(form.base[3], 3 * 7919u);
    EXPECT_EQ(form.step[3], 3 * 613u + 1u);
    EXPECT_TRUE(curves::findBlockLinear(expanding.data(), form));
    EXPECT_FALSE(curves::findBlockLinear(smooth.data(), form));
    for (unsigned s : {0u, 1u, 2u, 511u, 512u + 300u, 65535u}) {
        std::vector<std::uint16_t> off = wrapping;
        ++off[s];
        EXPECT_FALSE(curves::findBlockLinear(off.data(), form)) << "entry " << s;
    }
}

// The AVX-512 form gives the table's entry of every sample value, on the rows of the call only, into
// another image and in place, at widths that end in a part of 32 samples.
TEST(CurveLutKernel, TheBlockLinearFormGivesTheTablesEntries) {
    if (!curves::blockLinearHasAvx512()) GTEST_SKIP() << "no AVX-512 BW here";
    std::vector<std::uint16_t> table(65536);
    for (unsigned s = 0; s < 65536; ++s)
        table[s] = static_cast<std::uint16_t>((s >> 9) * 40503u + (s & 511) * ((s >> 9) * 613u + 1u));
    curves::BlockLinearTable form;
    ASSERT_TRUE(curves::findBlockLinear(table.data(), form));
    for (int cols : {1, 31, 64, 1203}) {
        // Every value once over the rows, two planes.
        const int rows = (65536 + cols - 1) / cols + 2;
        std::vector<std::vector<uint16_t>> planes(2);
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < rows * cols; ++i)
                planes[size_t(p)].push_back(static_cast<uint16_t>(i * (p + 1) - cols));
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << cols << " columns" << (inPlace ? ", in place" : ""));
            Orvik::img<unsigned short> in = colourtest::makeImage(rows, cols, planes);
            Orvik::img<unsigned short> other = colourtest::makeImage(rows, cols, planes);
            Orvik::img<unsigned short>& target = inPlace ? in : other;
            curves::applyBlockLinear(in, target, form, 1, rows - 1);
            for (int p = 0; p < 2; ++p)
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < cols; ++c) {
                        const std::uint16_t s = planes[size_t(p)][size_t(r * cols + c)];
                        const unsigned expected = r >= 1 && r < rows - 1 ? table[s] : s;
                        ASSERT_EQ(expected, target[p](r, c)) << "plane " << p << " row " << r << " column " << c;
                    }
        }
    }
}
