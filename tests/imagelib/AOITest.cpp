#include "imagelib/AOI.h"

#include <gtest/gtest.h>

TEST(AOI, TextGivesFirstIndexAndCountOfRowsThenColumns) {
    EXPECT_EQ(Orvik::AOI(10, 20, 5, 30).toString(), "[10:20][5:30]");
    EXPECT_EQ(Orvik::AOI().toString(), "[0:0][0:0]");
    EXPECT_EQ(Orvik::AOI(-1, 2, -3, 4).toString(), "[-1:2][-3:4]");
}
