/*
 * Checks that status, warning and error texts each become one log line with the tag of their
 * level, and that all four update calls return a value that is no error.
 */
#include "engine/ImageHandlingStatusUpdater.h"

#include <gtest/gtest.h>

#include "foundation/LogCapture.h"

namespace {

TEST(ImageHandlingStatusUpdater, LogsEachTextAtItsLevelAndAnswersNoError) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    ImageHandlingStatusUpdater updater;
    EXPECT_FALSE(updater.statusText("Saved out image").isError());
    // The percent sign must come out unchanged, so the text cannot serve as a format string.
    EXPECT_FALSE(updater.warningText("disk 90% full").isError());
    EXPECT_FALSE(updater.errorText("No preview image was created.").isError());
    EXPECT_FALSE(updater.previewImage(Orvik::img<unsigned short>()).isError());
    // Four calls, three lines: previewImage logs nothing.
    EXPECT_EQ(capture.bodies(), (std::vector<std::string>{
                                    " MSG: ImageHandlingStatusUpdater::Saved out image\n",
                                    " WAR: ImageHandlingStatusUpdater::disk 90% full\n",
                                    " ERR: ImageHandlingStatusUpdater::No preview image was created.\n",
                                }));
}

}  // namespace
