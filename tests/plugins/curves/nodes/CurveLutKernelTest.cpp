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
