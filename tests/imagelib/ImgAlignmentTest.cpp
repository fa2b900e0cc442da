/*
 * Pins the text form, the comparison and the validation of alignment records. Constructing a
 * record from five numbers accepts any values; the check runs when a record is copied or assigned,
 * and only the first two fields are looked at.
 */
#include "imagelib/ImgAlignment.h"

#include <gtest/gtest.h>

#include "foundation/ErrorValue.h"
#include "imagelib/ImgTestSupport.h"

using Orvik::ImgAlignment;

TEST(ImgAlignment, DefaultAndUnalignedRecordsAndTheirTexts) {
    EXPECT_EQ(ImgAlignment().toString(), "(64,16,0,8,1)");
    EXPECT_EQ(ImgAlignment::unaligned().toString(), "(1,1,0,1,0)");
    EXPECT_EQ(ImgAlignment(3, -2, 7, 0, 11).toString(), "(3,-2,7,0,11)");
}

TEST(ImgAlignment, CopyValidatesScanlinestartBeforeImagestart) {
    struct Case {
        ImgAlignment record;
        const char* message;
    };
    // The invalid records have to be built in place in this table, because copying one throws. For
    // the same reason the loop below takes each case by reference.
    const Case cases[] = {
        {ImgAlignment(64, 0, 0, 8, 1), "invalid alignment ((64,0,0,8,1)): scanlinestart shall _not_ be < 1!"},
        {ImgAlignment(0, 16, 0, 8, 1), "invalid alignment ((0,16,0,8,1)): imagestart shall _not_ be < 1!"},
        {ImgAlignment(-5, -1, 0, 8, 1), "invalid alignment ((-5,-1,0,8,1)): scanlinestart shall _not_ be < 1!"},
        {ImgAlignment(1, 1, -3, -4, -5), "no error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imgtest::thrownMessage([&] { ImgAlignment copy(c.record); }), c.message) << c.record.toString();
        // Assignment has to give the same message as copy construction, so both paths are run for
        // each record.
        EXPECT_EQ(imgtest::thrownMessage([&] { ImgAlignment a; a = c.record; }), c.message) << c.record.toString();
    }
}

TEST(ImgAlignment, InequalityWhenAnySingleFieldDiffers) {
    // These are the default values spelled out, which is why base equals ImgAlignment() at the
    // end.
    const ImgAlignment base(64, 16, 0, 8, 1);
    const ImgAlignment differing[] = {
        ImgAlignment(32, 16, 0, 8, 1), ImgAlignment(64, 32, 0, 8, 1), ImgAlignment(64, 16, 2, 8, 1),
        ImgAlignment(64, 16, 0, 4, 1), ImgAlignment(64, 16, 0, 8, 0),
    };
    for (const ImgAlignment& d : differing) {
        EXPECT_TRUE(base != d) << d.toString();
        EXPECT_TRUE(d != base) << d.toString();
        EXPECT_FALSE(base == d) << d.toString();
    }
    EXPECT_FALSE(base != ImgAlignment());
    EXPECT_TRUE(base == ImgAlignment());
}
