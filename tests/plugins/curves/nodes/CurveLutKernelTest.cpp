#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "plugins/colour/support/ColourTestSupport.h"
#include "plugins/curves/nodes/CurveLutKernel.h"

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
