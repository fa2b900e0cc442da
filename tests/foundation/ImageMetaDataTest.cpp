/*
 * Checks that a metadata record keeps its four identifying texts through copy, assignment and
 * reset, while its time code and key code start at fixed defaults. A reset on the key code alone
 * is checked apart, since it leaves some counters as they were.
 */
#include "foundation/ImageMetaData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void expectDefaults(const ImageMetaData& m) {
    const timecode& t = m.getTimeCode();
    EXPECT_EQ(t.hours, 0);
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.seconds, 0);
    EXPECT_EQ(t.frames, 0);
    EXPECT_EQ(t.rateCode, 0);
    EXPECT_TRUE(t.valid);
    const keycode& k = m.getKeyCode();
    EXPECT_STREQ(k.stock, "??");
    EXPECT_EQ(k.manufacturer, 255);
    EXPECT_EQ(k.filmType, 255);
    // The defaults are not all zero: the counter at index 3 starts at 64.
    const int counters[6] = {0, 0, 0, 64, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(k.counters[i], counters[i]) << i;
    }
}

TEST(ImageMetaData, DefaultRecord) {
    ImageMetaData m;
    EXPECT_EQ(m.getNodeScope(), "");
    EXPECT_EQ(m.getNodeName(), "");
    EXPECT_EQ(m.getPortName(), "");
    EXPECT_EQ(m.getSourceName(), "");
    expectDefaults(m);
}

TEST(ImageMetaData, IdentifyingTextsSurviveCopyAssignAndReset) {
    ImageMetaData m("", "ImageInput", "out", "frame_000001");
    ImageMetaData copy(m);
    // Starts with other texts, so the checks below fail if the assignment leaves one behind.
    ImageMetaData assigned("x", "y", "z", "w");
    assigned = m;
    for (ImageMetaData* r : {&m, &copy, &assigned}) {
        EXPECT_EQ(r->getNodeScope(), "");
        EXPECT_EQ(r->getNodeName(), "ImageInput");
        EXPECT_EQ(r->getPortName(), "out");
        EXPECT_EQ(r->getSourceName(), "frame_000001");
        expectDefaults(*r);
        r->reset();
        EXPECT_EQ(r->getNodeName(), "ImageInput");
        expectDefaults(*r);
    }
}

TEST(KeyCode, ResetRestoresUnknownButKeepsLaterCounters) {
    keycode k;
    k.manufacturer = 1;
    k.filmType = 2;
    k.stock[0] = 'A';
    k.stock[1] = 'B';
    for (int i = 0; i < 6; ++i) {
        k.counters[i] = 10 + i;
    }
    keycode copy(k);
    EXPECT_STREQ(copy.stock, "AB");
    EXPECT_EQ(copy.counters[5], 15);
    k.reset();
    EXPECT_EQ(k.manufacturer, 255);
    EXPECT_EQ(k.filmType, 255);
    EXPECT_STREQ(k.stock, "??");
    // The counters held 10 to 15; reset clears the first three and leaves 13, 14 and 15, so index
    // 3 does not go back to 64.
    const int counters[6] = {0, 0, 0, 13, 14, 15};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(k.counters[i], counters[i]) << i;
    }
}

}  // namespace
