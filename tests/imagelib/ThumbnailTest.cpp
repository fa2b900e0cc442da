/*
 * Checks createThumbnail from both sides: the size and plane count of good thumbnails, and the
 * error, log line and emptied output of refused ones. Both tests run a table of cases through the
 * same call, with flat source images so that one sample is enough to judge the result.
 */
#include "imagelib/Thumbnail.h"

#include <gtest/gtest.h>

#include "PlaneFixture.h"
#include "foundation/LogCapture.h"

using namespace Orvik;
using testutil::makeImage;

TEST(Thumbnail, LongestSideBecomesTheSize) {
    // The longer side becomes size and the other shrinks by the same ratio, dropping the fraction:
    // 1080 * 100 / 1920 = 56.25 gives 56. Five planes come out as four.
    const struct {
        int planes, rows, cols, size;
        int thumbPlanes, thumbRows, thumbCols;
    } cases[] = {
        {3, 1080, 1920, 160, 3, 90, 160},
        {4, 1080, 1920, 160, 4, 90, 160},
        {5, 1920, 1080, 100, 4, 100, 56},
        {3, 10, 10, 10, 3, 10, 10},
    };
    for (const auto& c : cases) {
        auto src = makeImage(c.planes, c.rows, c.cols, 40000);
        testutil::Image16 thumb;
        const ErrorValue e = createThumbnail(thumb, c.size, src);
        ASSERT_FALSE(e.isError()) << e.getMsg();
        EXPECT_EQ(thumb.numPlanes(), c.thumbPlanes);
        EXPECT_EQ(thumb.height(), c.thumbRows);
        EXPECT_EQ(thumb.width(), c.thumbCols);
        // Bilinear fixed point: a flat field stays flat to within the weights' rounding.
        EXPECT_NEAR(thumb[0](c.thumbRows / 2, c.thumbCols / 2), 40000, 3);
    }
}

TEST(Thumbnail, FailuresLeaveAnEmptyThumbnail) {
    // In the 1000x1 case the short side would be 1 * 100 / 1000 = 0.1, which becomes 0 rows.
    const struct {
        int planes, rows, cols, size, code;
        const char* msgStart;
    } cases[] = {
        {2, 100, 100, 10, 0, "Hi-res image needs at least 3 color channels to create a thumbnail image."},
        {3, 100, 100, 0, 0, "invalid thumbnail size 0 (must be at least 1)"},
        {3, 100, 100, -5, 0, "invalid thumbnail size -5 (must be at least 1)"},
        {3, 1, 1000, 100, 0, "image of 1000x1 is too small for a thumbnail of size 100 (a side would be 0)"},
        {3, 2000, 2000, 10, 4, "called by IlvanImgThumbnail:"},  // scale 0.005 is refused by Resample
    };
    for (const auto& c : cases) {
        auto& capture = testutil::globalCapture();
        auto src = makeImage(c.planes, c.rows, c.cols, 1);
        // Starts out filled, so the zero checks below prove that the failing call emptied it.
        auto thumb = makeImage(3, 8, 8, 1);
        const ErrorValue e = createThumbnail(thumb, c.size, src);
        EXPECT_TRUE(e.isError()) << c.msgStart;
        EXPECT_EQ(e.getErrorCode(), c.code) << c.msgStart;
        // rfind with position 0 matches only at the start, so text after msgStart may vary.
        EXPECT_EQ(e.getMsg().rfind(c.msgStart, 0), 0u) << e.getMsg();
        EXPECT_EQ(thumb.numPlanes(), 0);
        EXPECT_EQ(thumb.width(), 0);
        bool logged = false;
        // The line is searched for in the whole capture, since it need not be the last one logged.
        for (const auto& l : capture.bodies())
            logged |= l.rfind(std::string(" ERR: ::failed to create thumbnail image: ") + c.msgStart, 0) == 0;
        EXPECT_TRUE(logged) << c.msgStart;
    }
}
