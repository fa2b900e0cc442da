#include "imagelib/ImageLuMaLuFactory.h"

#include <gtest/gtest.h>

#include "PlaneFixture.h"
#include "foundation/LogCapture.h"

namespace {

Orvik::matrix<double> makeMatrix(int rows, int cols, const double* v) {
    Orvik::matrix<double> m(rows, cols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) m(r, c) = v[r * cols + c];
    return m;
}

bool logged(const testutil::CaptureOutput& capture, const std::string& body) {
    for (const auto& l : capture.bodies())
        if (l == body) return true;
    return false;
}

} // namespace

TEST(ImageLuMaLuFactory, UndefinedNameGivesTheIdentity) {
    auto& capture = testutil::globalCapture();
    ImageLuMaLuFactory f;
    ImageLuMaLu v;
    v.scalingFrom = 5.0;
    v.scalingTo = 6.0;
    EXPECT_FALSE(f.createLuMaLu("nothing", v).isError());
    EXPECT_TRUE(logged(capture, " MSG: ::ImageLuMaLuFactory, factory will use colormap: (offset 0.000000) / "
                                "preLut:generated identity LUT / postLut:generated identity LUT\n"));
    EXPECT_TRUE(logged(capture, " MSG: ::Lut scaling from 5.000000 to 6.000000\n"));
    EXPECT_EQ(v.colormap.rows(), 0);
    EXPECT_EQ(v.offset, 0.0f);
    EXPECT_EQ(v.scalingFrom, 5.0);
    EXPECT_EQ(v.scalingTo, 6.0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(v.preLuts[i], nullptr);
        ASSERT_NE(v.postLuts[i], nullptr);
        EXPECT_EQ(v.preLuts[i]->table[1234], 1234.0f);
        EXPECT_EQ(v.postLuts[i]->table[65535], 65535);
        EXPECT_EQ(v.preValues[i].first, -1);
        EXPECT_EQ(v.postValues[i].second, 0);
    }
}

TEST(ImageLuMaLuFactory, AssemblesNamedParts) {
    ImageLuMaLuFactory f;
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_FALSE(f.addColormap("cm", makeMatrix(3, 3, id)).isError());
    EXPECT_FALSE(f.addOffset("cm", 2.5f).isError());
    LutChannel<float> pre[5];
    LutChannel<unsigned short> post[5];
    pre[3].second = 3;
    post[4].first = 7;
    post[4].parameters.value = 11;
    EXPECT_FALSE(f.addPreLut("pre", pre).isError());
    EXPECT_FALSE(f.addPostLut("post", post).isError());
    EXPECT_FALSE(f.addLuMaLu("lml", "cm", "pre", "post").isError());

    ImageLuMaLu v;
    ASSERT_FALSE(f.createLuMaLu("lml", v).isError());
    EXPECT_EQ(v.colormap.rows(), 3);
    EXPECT_EQ(v.colormap(1, 1), 1.0);
    EXPECT_EQ(v.offset, 2.5f);
    EXPECT_EQ(v.scalingFrom, 0.0);  // a post-LUT without a scaling range
    EXPECT_EQ(v.scalingTo, 65535.0);
    EXPECT_EQ(v.preValues[3].second, 3);
    EXPECT_EQ(v.postValues[4].first, 7);
    EXPECT_EQ(v.postValues[4].value, 11);
    EXPECT_EQ(v.preLuts[0], &f.preLutChannel(0, "pre"));

    EXPECT_FALSE(f.addLutScaling("post", 10.0, 20.0).isError());
    // An empty name keeps what the definition had.
    EXPECT_FALSE(f.addLuMaLu("lml", "", "", "").isError());
    ASSERT_FALSE(f.createLuMaLu("lml", v).isError());
    EXPECT_EQ(v.scalingFrom, 10.0);
    EXPECT_EQ(v.scalingTo, 20.0);
    EXPECT_EQ(v.preLuts[0], &f.preLutChannel(0, "pre"));
    // A copy shares the colour map.
    ImageLuMaLu copy(v);
    EXPECT_EQ(copy.colormap.data(), v.colormap.data());
    EXPECT_EQ(copy.postLuts[4], v.postLuts[4]);
}

TEST(ImageLuMaLuFactory, ColormapOfTheWrongSizeIsRefusedBeforeItIsRegistered) {
    ImageLuMaLuFactory f;
    const double v12[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    try {
        f.addColormap("bad", makeMatrix(3, 4, v12));
        FAIL() << "no throw";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "matcopy: matrices differ in size: [3][3] != [3][4]");
    }
    EXPECT_FALSE(f.hasColormap("bad"));
    // An earlier colour map of the name survives a refused replacement.
    EXPECT_FALSE(f.addColormap("cm", makeMatrix(3, 3, v12)).isError());
    EXPECT_THROW(f.addColormap("cm", makeMatrix(3, 4, v12)), ErrorValue);
    f.addLuMaLu("l", "cm", "", "");
    ImageLuMaLu out;
    f.createLuMaLu("l", out);
    EXPECT_EQ(out.colormap(2, 2), 9.0);
}
