#include "engine/ImageDefinition.h"

#include <cstring>

#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

// Copies at most size - 1 characters and always terminates; the rest of the array is zeroed so that
// byte copies of equal requests are equal.
void copyText(char* target, int size, const char* source) {
    std::memset(target, 0, static_cast<size_t>(size));
    if (source != nullptr) {
        std::strncpy(target, source, static_cast<size_t>(size - 1));
    }
}

}  // namespace

ImageDefinition::ImageDefinition()
    : mFirstFrameNumber(-1), mImageNumber(-1), mThumbnailSize(0), mPreflight(false) {
    copyText(mFrameName, kTextSize, nullptr);
    copyText(mOutputFolder, kTextSize, nullptr);
}

ImageDefinition::ImageDefinition(int32_t firstFrameNumber, int32_t imageNumber, const char* frameName,
                                 const char* outputFolder, int32_t thumbnailSize)
    : mFirstFrameNumber(firstFrameNumber),
      mImageNumber(imageNumber),
      mThumbnailSize(thumbnailSize),
      mPreflight(false) {
    copyText(mFrameName, kTextSize, frameName);
    copyText(mOutputFolder, kTextSize, outputFolder);
}
