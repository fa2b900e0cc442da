#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ace/Condition_T.h>
#include <ace/Task.h>
#include <ace/Thread_Mutex.h>

#include "engine/ImageDefinition.h"
#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "foundation/HighPerfTimer.h"
#include "foundation/RunningStatistic.h"
#include "imagelib/Img.h"

class ImageHandlingStatusUpdater;
class MeState;

// Writes the image of one output name for frame after frame (one file per frame).
class ImageSequenceWriter {
public:
    virtual ~ImageSequenceWriter() {}
    // Writes the frame's image; the error result of a failed write.
    virtual ErrorValue addImage(int32_t frameNumber, const Orvik::img<unsigned short>& image) = 0;
    // The file that the last addImage wrote.
    virtual std::string getFileName() const = 0;
};

// One frame waiting to be saved: its request, a preview image and the images to write.
struct SaveFrameJob {
    struct ImageSequence {
        std::string name;
        Orvik::img<unsigned short> image;
        // Shared: one writer serves the same output over many frames.
        std::shared_ptr<ImageSequenceWriter> writer;
    };

    SaveFrameJob() : frameNumber(-1), wantsStatusText(false) {}

    int32_t frameNumber;
    ImageDefinition request;
    Orvik::img<unsigned short> preview;
    // Whether the saving thread sends a status text for the frame to its status sink.
    bool wantsStatusText;
    std::vector<ImageSequence> sequences;
};

// The saving thread: takes queued frame jobs in frame order (frame 0, 1, 2, ... after a reset) and
// writes their images, releasing producers that wait for a frame once it has been saved.
//
// Queue messages: 136 wakes the thread up for a pass over the queued jobs, 137 ends it. The thread
// starts in the constructor and is joined in the destructor, which then saves whatever is still queued.
class SaveCoordinator final : public ErrorObject, public ACE_Task<ACE_MT_SYNCH> {
public:
    static constexpr int kWakeUpType = 136;
    static constexpr int kHangUpType = 137;
    // Longest single wait of waitForProcessing before it looks at the thread again.
    static constexpr int kWaitSliceMs = 100;

    // sink may be null; neither is owned.
    SaveCoordinator(MeState& state, ImageHandlingStatusUpdater* sink);
    ~SaveCoordinator() override;

    SaveCoordinator(const SaveCoordinator&) = delete;
    SaveCoordinator& operator=(const SaveCoordinator&) = delete;

    // The saving thread's body.
    int svc() override;

    // Posts a wake-up of its own and returns once the thread has run the pass for it, so that every
    // frame queued before the call that continues the sequence has been saved or reported (at once
    // when the thread is not running).
    void waitForProcessing();
    // Releases every blocked producer.
    void clearUnblockQueue();
    // Drops every queued job without saving it; the next frame expected is 0 again.
    void purgeQueue();
    // Saves every job still queued on the calling thread, then drops the queue: 0 when every job was
    // saved, -1 when one failed (each failure is logged). Called by the destructor after the join.
    int32_t flushQueue();
    // Writes every image of the job; throws the first writer's error.
    void saveImages(const SaveFrameJob& job, ImageHandlingStatusUpdater* sink);

    // Queues a job for its frame number and wakes the thread up. Refused (the job dropped, the error
    // returned) when the thread is not running, when the frame is already queued, or when a frame
    // of that number or a later one has been saved since the last reset: such a frame could never
    // come next and would hold every later frame back.
    ErrorValue queueFrame(std::unique_ptr<SaveFrameJob> job);
    // Blocks the calling producer until the frame has been saved or the blocked producers are
    // released. Returns at once when the frame has been saved already, while the queue is purged,
    // or when the thread is not running.
    void blockUntilSaved(int32_t frameNumber);

    // Whether the saving thread was started and has not ended.
    bool isRunning() const { return mRunning.load(); }
    int32_t getLastSavedFrame() const { return mLastSaved.load(); }
    size_t getQueuedFrameCount() const;
    size_t getBlockedFrameCount() const;

private:
    class Blocker;

    // Enqueues a wake-up message; its ticket, or 0 when it could not be queued.
    int32_t postWakeUp();
    // One pass: saves the jobs that continue the frame sequence.
    void processQueue();
    void saveOneFrame(SaveFrameJob& job);
    // Releases and drops the blockers of every frame up to the given one.
    void unblockUpTo(int32_t frameNumber);
    void threadEnded();

    std::map<int32_t, std::shared_ptr<Blocker>> mBlockedFrames;
    std::map<int32_t, std::unique_ptr<SaveFrameJob>> mFrameQueue;
    mutable ACE_Thread_Mutex mQueueLock;
    mutable ACE_Thread_Mutex mBlockedLock;
    ACE_Thread_Mutex mCondMutex;
    ACE_Condition<ACE_Thread_Mutex> mCondProcFinished;
    // Shared between the saving thread and its callers.
    std::atomic<bool> mBusy;
    std::atomic<bool> mEnabled;
    std::atomic<bool> mPurging;
    std::atomic<int32_t> mLastSaved;
    RunningStatistic mFrameTiming;
    Vexa::HighPerfTimer mFrameClock;
    bool mFrameClockStarted;
    ImageHandlingStatusUpdater* mStatusSink;
    MeState* mState;

    std::atomic<bool> mRunning;
    // Each wake-up message carries a ticket; the thread publishes (under mCondMutex) the ticket of
    // the last message whose pass has finished, so that a waiter knows when its own pass is done.
    // Tickets are drawn and their messages queued under mPostLock, so the queue holds them in order.
    ACE_Thread_Mutex mPostLock;
    int32_t mNextTicket;
    int32_t mFinishedTicket;
};
