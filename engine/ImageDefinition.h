#pragma once

#include <cstdint>
#include <type_traits>

// One frame request: which frame to render, under which name, and what to do with the result.
//
// A request travels through the render thread pool's queue as a byte copy, so it holds its texts in
// fixed arrays, owns nothing and is trivially copyable (checked below); sizeof(ImageDefinition) is
// the size of one queue message.
class ImageDefinition {
public:
    // Size of each text array, terminator included: texts keep at most 1023 characters.
    static constexpr int kTextSize = 1024;

    // Both frame numbers -1, both texts empty, thumbnail size 0, no preflight.
    ImageDefinition();
    // The texts are copied and cut to 1023 characters; a null text is taken as empty. No preflight.
    ImageDefinition(int32_t firstFrameNumber, int32_t imageNumber, const char* frameName,
                    const char* outputFolder, int32_t thumbnailSize);

    int32_t getFirstFrameNumber() const { return mFirstFrameNumber; }
    // The number a processor logs, reports as the code of a failed frame and hands to every node.
    int32_t getImageNumber() const { return mImageNumber; }
    // For a file input, the input file name.
    const char* getFrameName() const { return mFrameName; }
    // Folder that thumbnails are written to.
    const char* getOutputFolder() const { return mOutputFolder; }
    // Edge length of the thumbnail; 0 writes none.
    int32_t getThumbnailSize() const { return mThumbnailSize; }
    // A preflight run only reports the sizes of its outputs.
    bool isPreflight() const { return mPreflight; }
    void setPreflight(bool preflight) { mPreflight = preflight; }

private:
    int32_t mFirstFrameNumber;
    int32_t mImageNumber;
    char mFrameName[kTextSize];
    char mOutputFolder[kTextSize];
    int32_t mThumbnailSize;
    bool mPreflight;
};

static_assert(std::is_trivially_copyable<ImageDefinition>::value,
              "frame requests are copied byte for byte into queue messages");
