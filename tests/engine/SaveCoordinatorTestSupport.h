#pragma once
// Small fixtures for the saving thread: a writer that records what it is asked to write (and can be
// told to fail a frame), a status sink that records its texts, and a job builder.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/ImageHandlingStatusUpdater.h"
#include "engine/SaveCoordinator.h"
#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"

namespace savetest {

inline Orvik::img<unsigned short> makeImage(int planes, int rows, int cols) {
    return Orvik::img<unsigned short>(planes, rows, cols, Orvik::ImgAlignment(),
                                      Vexa::Memory::StandardMemAllocator());
}

// Records "name:frame:widthxheight" per write; fails the frames in failFrames.
class RecordingWriter : public ImageSequenceWriter {
public:
    explicit RecordingWriter(std::string name, std::set<int32_t> failFrames = {})
        : mName(std::move(name)), mFailFrames(std::move(failFrames)) {}

    ErrorValue addImage(int32_t frameNumber, const Orvik::img<unsigned short>& image) override {
        std::lock_guard<std::mutex> guard(mLock);
        if (mFailFrames.count(frameNumber) != 0) {
            return ErrorValue(5, "disk full at frame %d", frameNumber);
        }
        mWritten.push_back(mName + ":" + std::to_string(frameNumber) + ":" + std::to_string(image.width()) + "x" +
                           std::to_string(image.height()));
        mFileName = "/out/" + mName + std::to_string(frameNumber) + ".jpg";
        return ErrorValue();
    }
    std::string getFileName() const override {
        std::lock_guard<std::mutex> guard(mLock);
        return mFileName;
    }
    std::vector<std::string> written() const {
        std::lock_guard<std::mutex> guard(mLock);
        return mWritten;
    }

private:
    mutable std::mutex mLock;
    std::string mName;
    std::set<int32_t> mFailFrames;
    std::vector<std::string> mWritten;
    std::string mFileName;
};

class RecordingSink : public ImageHandlingStatusUpdater {
public:
    ErrorValue statusText(const std::string& text) override { return record("status:" + text); }
    ErrorValue warningText(const std::string& text) override { return record("warning:" + text); }
    ErrorValue errorText(const std::string& text) override { return record("error:" + text); }
    ErrorValue previewImage(const Orvik::img<unsigned short>& preview) override {
        return record("preview:" + std::to_string(preview.width()) + "x" + std::to_string(preview.height()));
    }
    std::vector<std::string> texts() const {
        std::lock_guard<std::mutex> guard(mLock);
        return mTexts;
    }

private:
    ErrorValue record(const std::string& text) {
        std::lock_guard<std::mutex> guard(mLock);
        mTexts.push_back(text);
        return ErrorValue();
    }
    mutable std::mutex mLock;
    std::vector<std::string> mTexts;
};

// A job for the frame with one sequence per (name, writer); a null writer makes an empty sequence.
inline std::unique_ptr<SaveFrameJob> makeJob(
    int32_t frame, const std::vector<std::pair<std::string, std::shared_ptr<ImageSequenceWriter>>>& sequences) {
    std::unique_ptr<SaveFrameJob> job(new SaveFrameJob());
    job->frameNumber = frame;
    job->request = ImageDefinition(frame, frame, "frame", "", 0);
    for (const auto& s : sequences) {
        SaveFrameJob::ImageSequence sequence;
        sequence.name = s.first;
        sequence.image = makeImage(3, 2, 4);
        sequence.writer = s.second;
        job->sequences.push_back(sequence);
    }
    return job;
}

}  // namespace savetest
