/*
 * Checks the chain of input table, 3x3 matrix with offset and output table on images small enough
 * to compute by hand. HalvingInverting registers the parts by name in a factory and has it build
 * the transform, which apply then runs from a source image into a destination of equal size. The
 * other tests start from a transform made without a factory, to pin what an empty one does and how
 * copies treat a shared colour map.
 */
#include "imagelib/ImageLuMaLu.h"

#include <gtest/gtest.h>

#include "PlaneFixture.h"
#include "imagelib/ImageLuMaLuFactory.h"

namespace {

// Pre-LUT p = s / 2, colour map [[1,0,0],[0.5,0.5,0],[0,0,2]] with offset 100, post-LUT 65535 - i.
struct HalvingInverting {
    HalvingInverting(double from, double to, bool withScaling) {
        LutChannel<float> pre[5];
        LutChannel<unsigned short> post[5];
        for (int c = 0; c < 5; ++c) {
            for (int i = 0; i < 65536; ++i) {
                // Halving gives fractions for odd samples: 65535 becomes 32767.5, so the rounding
                // before the output table is exercised too.
                pre[c].table[i] = static_cast<float>(i) / 2.0f;
                post[c].table[i] = static_cast<unsigned short>(65535 - i);
            }
        }
        Orvik::matrix<double> m(3, 3, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
        const double v[9] = {1, 0, 0, 0.5, 0.5, 0, 0, 0, 2};
        for (int i = 0; i < 9; ++i) m(i / 3, i % 3) = v[i];
        factory.addColormap("cm", m);
        factory.addOffset("cm", 100.0f);
        factory.addPreLut("pre", pre);
        factory.addPostLut("post", post);
        // Without scaling the range arguments go unused, which is why the first case can pass 0
        // and 0.
        if (withScaling) factory.addLutScaling("post", from, to);
        factory.addLuMaLu("lml", "cm", "pre", "post");
        factory.createLuMaLu("lml", transform);
    }
    ImageLuMaLuFactory factory;
    ImageLuMaLu transform;
};

} // namespace

TEST(ImageLuMaLu, AppliesLutMatrixLutByHand) {
    auto src = testutil::makeImage(3, 1, 2, 0);
    const unsigned short in[2][3] = {{1000, 2000, 3000}, {65535, 0, 40000}};
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c) src[c](0, x) = in[x][c];
    const struct {
        double from, to;
        bool scaling;
        unsigned short out[2][3];
    } cases[] = {
        // m = (600, 850, 3100) and (32867.5, 16483.75, 40100); indices rounded to nearest.
        {0, 0, false, {{64935, 64685, 62435}, {32667, 49051, 25435}}},
        // The range 100..65635 moves every index down by 100.
        {100, 65635, true, {{65035, 64785, 62535}, {32767, 49151, 25535}}},
    };
    for (const auto& c : cases) {
        HalvingInverting t(c.from, c.to, c.scaling);
        auto dst = testutil::makeImage(3, 1, 2, 0);
        ASSERT_FALSE(t.transform.apply(dst, src).isError());
        // Second pixel, first channel: 65535 halves to 32767.5, the offset makes it 32867.5, and
        // index 32868 holds 65535 - 32868 = 32667. With the range 100..65635 the index is 32768
        // and the result 32767.
        for (int x = 0; x < 2; ++x)
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(dst[ch](0, x), c.out[x][ch]) << c.from << " " << x << "," << ch;
    }
}

TEST(ImageLuMaLu, DefaultValueIsTheIdentity) {
    ImageLuMaLu v;
    EXPECT_EQ(v.scalingFrom, 0.0);
    EXPECT_EQ(v.scalingTo, 0.0);
    EXPECT_EQ(v.offset, 0.0f);
    EXPECT_EQ(v.colormap.rows(), 0);
    EXPECT_EQ(v.preValues[0].parameters[4], 0.025);
    auto src = testutil::makePlane(2, 3, [](int r, int c) { return static_cast<unsigned short>(r * 30000 + c * 7); });
    const testutil::Plane16* planes[3] = {&src, &src, &src};
    Orvik::img<unsigned short> in;
    in.map(planes, 3);
    auto dst = testutil::makeImage(3, 2, 3, 1);
    // The empty colour map and the 0..0 scaling have to count as absent; used literally they would
    // leave no matrix to apply and a range of zero width.
    ASSERT_FALSE(v.apply(dst, in).isError());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(dst[2](r, c), src(r, c));
    // A 1x1 destination for a 2x3 source, and two planes for three, come back as an error value,
    // not as an exception.
    auto small = testutil::makeImage(3, 1, 1, 0);
    EXPECT_TRUE(v.apply(small, in).isError());
    auto two = testutil::makeImage(2, 2, 3, 0);
    EXPECT_TRUE(v.apply(two, in).isError());
}

TEST(ImageLuMaLu, SetColormapCopiesIntoItsOwnMemory) {
    ImageLuMaLu a;
    Orvik::matrix<double> m(3, 3, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    m.fill(2.0);
    a.setColormap(&m);
    EXPECT_NE(a.colormap.data(), m.data());
    EXPECT_EQ(a.colormap(2, 1), 2.0);
    ImageLuMaLu b(a);
    m.fill(3.0);
    b.setColormap(&m);  // must not write through the colour map b shares with a
    EXPECT_EQ(a.colormap(0, 0), 2.0);
    EXPECT_EQ(b.colormap(0, 0), 3.0);
    // A null pointer clears the colour map, which leaves zero rows as in a default transform.
    b.setColormap(nullptr);
    EXPECT_EQ(b.colormap.rows(), 0);
}
