#include "engine/SaveCoordinator.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>

#include <ace/Guard_T.h>
#include <ace/Message_Block.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/Time_Value.h>

#include "engine/ImageHandlingStatusUpdater.h"
#include "engine/MeState.h"
#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

typedef ACE_Guard<ACE_Thread_Mutex> Guard;

}  // namespace

// A producer waiting for its frame. Shared between the blocked-frames map and every producer waiting
// on it, so that dropping it from the map never frees it under a waiting producer.
class SaveCoordinator::Blocker {
public:
    void wait() {
        std::unique_lock<std::mutex> lock(mMutex);
        mCond.wait(lock, [this] { return mReleased; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mCond.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mCond;
    bool mReleased = false;
};

SaveCoordinator::SaveCoordinator(MeState& state, ImageHandlingStatusUpdater* sink)
    : ErrorObject(0, "SaveCoordinator"),
      ACE_Task<ACE_MT_SYNCH>(),
      mCondProcFinished(mCondMutex),
      mBusy(false),
      mEnabled(true),
      mPurging(false),
      mLastSaved(-1),
      mFrameTiming(0.05),
      mFrameClockStarted(false),
      mStatusSink(sink),
      mState(&state),
      mRunning(true),
      mNextTicket(0),
      mFinishedTicket(0) {
    if (activate(THR_NEW_LWP | THR_JOINABLE, 1) != 0) {
        const int error = errno;
        mRunning = false;
        mEnabled = false;
        logError("SaveCoordinator: Could not start the saving thread (%d: %s).", error, std::strerror(error));
    }
}

SaveCoordinator::~SaveCoordinator() {
    if (mRunning.load()) {
        ACE_Message_Block* hangUp = new ACE_Message_Block(0, kHangUpType);
        if (putq(hangUp) < 0) {
            hangUp->release();
            // Without the message the thread would wait forever: a deactivated queue ends its dequeue.
            msg_queue()->deactivate();
        }
    }
    wait();
    flushQueue();
}

int SaveCoordinator::svc() {
    while (mEnabled.load()) {
        ACE_Message_Block* block = nullptr;
        const int count = getq(block);
        if (count < 0 || block == nullptr) {
            logError("svc: Error while waiting for message. Bailing out.");
            break;
        }
        mBusy = true;
        if (block->msg_type() == kHangUpType) {
            mEnabled = false;
            mBusy = false;
            block->release();
            break;
        }
        int32_t ticket = 0;
        if (block->length() >= sizeof(int32_t)) {
            std::memcpy(&ticket, block->rd_ptr(), sizeof ticket);
        }
        block->release();
        logDebug("svc: Processing started.");
        processQueue();
        logDebug("svc: Processing finished.");
        // Published after every pass, not from a message count taken before it: messages that
        // arrived during the pass are still ahead of the thread, and the queue is in ticket order,
        // so every ticket up to this one (and every frame queued before it was posted) is handled.
        logDebug("svc: mCondProcFinished.signal()");
        Guard guard(mCondMutex);
        if (ticket > mFinishedTicket) {
            mFinishedTicket = ticket;
        }
        mBusy = false;
        mCondProcFinished.broadcast();
    }
    threadEnded();
    return 0;
}

void SaveCoordinator::threadEnded() {
    {
        Guard guard(mCondMutex);
        mRunning = false;
        mBusy = false;
        mCondProcFinished.broadcast();
    }
    // Nothing is saved any more until the destructor's flush: producers must not wait for it.
    clearUnblockQueue();
}

int32_t SaveCoordinator::postWakeUp() {
    Guard guard(mPostLock);
    const int32_t ticket = mNextTicket + 1;
    ACE_Message_Block* block = new ACE_Message_Block(sizeof(int32_t), kWakeUpType);
    std::memcpy(block->wr_ptr(), &ticket, sizeof ticket);
    block->wr_ptr(sizeof ticket);
    if (putq(block) < 0) {
        block->release();
        return 0;
    }
    mNextTicket = ticket;
    return ticket;
}

void SaveCoordinator::processQueue() {
    Guard guard(mQueueLock);
    // 64-bit arithmetic: the frame after INT32_MAX does not exist rather than wrapping to INT32_MIN.
    while (!mFrameQueue.empty() &&
           static_cast<int64_t>(mFrameQueue.begin()->first) == static_cast<int64_t>(mLastSaved.load()) + 1) {
        std::unique_ptr<SaveFrameJob> job = std::move(mFrameQueue.begin()->second);
        mFrameQueue.erase(mFrameQueue.begin());
        saveOneFrame(*job);
    }
}

void SaveCoordinator::saveOneFrame(SaveFrameJob& job) {
    const int32_t frame = job.frameNumber;
    logDebug("svc: Processing frame %d.", frame);
    Vexa::HighPerfTimer saveTimer;
    saveTimer.start();
    // A failed frame is reported and passed over: the thread must go on with the frames after it,
    // and an exception must never end it.
    try {
        try {
            saveImages(job, mStatusSink);
        } catch (const ErrorValue&) {
            throw;
        } catch (const std::exception& e) {
            throw ErrorValue("std::exception: %s", e.what());
        } catch (...) {
            throw ErrorValue("unknown exception");
        }
    } catch (ErrorValue& e) {
        e.prependMsg("svc: Error while saving frame %d.", frame);
        logError(e.getMsg());
        if (!mState->hasError()) {
            mState->setError(e);
        }
        if (mStatusSink != nullptr) {
            try {
                mStatusSink->errorText(e.getMsg());
            } catch (...) {
            }
        }
    }
    const double saveMs = saveTimer.stop() * 1000.0;

    if (mStatusSink != nullptr) {
        try {
            if (job.preview.numPlanes() > 0) {
                logDebug("svc: Sending preview image for frame %d (%ld x %ld pixels).", frame,
                         static_cast<long>(job.preview.width()), static_cast<long>(job.preview.height()));
                mStatusSink->previewImage(job.preview);
                if (job.wantsStatusText) {
                    mStatusSink->statusText("Frame " + std::to_string(frame) + " (abs. pos. " +
                                            std::to_string(job.request.getImageNumber()) + "): ");
                }
            } else {
                mStatusSink->errorText("No preview image was created.");
            }
        } catch (...) {
            logError("svc: The status sink failed for frame %d.", frame);
        }
        double intervalMs = 0.0;
        if (mFrameClockStarted) {
            intervalMs = mFrameClock.stop() * 1000.0;
        }
        mFrameClock.start();
        mFrameClockStarted = true;
        mFrameTiming.add(intervalMs);
        const long load = intervalMs > 0.0 ? static_cast<long>(saveMs * 100.0 / intervalMs) : 0L;
        logDebug("svc: frameInterval=%d ms, scriptTime=%d ms, scriptLoad=%ld%%", static_cast<int>(mFrameTiming.value()),
                 static_cast<int>(saveMs), load);
    }

    Guard guard(mBlockedLock);
    unblockUpTo(frame);
    // Under the blocked lock, so that a producer either sees the frame saved or is released.
    mLastSaved = frame;
}

void SaveCoordinator::unblockUpTo(int32_t frameNumber) {
    while (!mBlockedFrames.empty() && mBlockedFrames.begin()->first <= frameNumber) {
        const int32_t blocked = mBlockedFrames.begin()->first;
        logDebug("svc: Attempting to unblock frame %i.", blocked);
        mBlockedFrames.begin()->second->release();
        logDebug("svc: Removing frame %i from list of blocked items.", blocked);
        mBlockedFrames.erase(mBlockedFrames.begin());
    }
}

void SaveCoordinator::waitForProcessing() {
    if (!mEnabled.load()) {
        return;
    }
    logDebug("waitForProcessing: Started.");
    // A ticket of its own even while the thread is busy: the pass in progress may have missed frames
    // queued since it began, whose wake-ups are still queued ahead of this one.
    const int32_t ticket = postWakeUp();
    {
        Guard guard(mCondMutex);
        // Waits until the pass of its own ticket is done (without a ticket, while the thread is
        // busy); each wait is bounded, so a thread that has ended is noticed.
        while (mRunning.load() && (ticket > 0 ? mFinishedTicket < ticket : mBusy.load())) {
            logDebug("waitForProcessing: mCondProcFinished.wait()");
            const ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(0, kWaitSliceMs * 1000);
            mCondProcFinished.wait(&deadline);
        }
    }
    logDebug("waitForProcessing: Finished.");
}

void SaveCoordinator::clearUnblockQueue() {
    Guard guard(mBlockedLock);
    const bool wasPurging = mPurging.exchange(true);
    for (const auto& entry : mBlockedFrames) {
        logDebug("clearUnblockQueue: Attempting to unblock frame %d.", entry.first);
        entry.second->release();
    }
    mBlockedFrames.clear();
    mPurging = wasPurging;
}

void SaveCoordinator::purgeQueue() {
    logDebug("purgeQueue");
    mPurging = true;
    clearUnblockQueue();
    {
        Guard guard(mQueueLock);
        mFrameQueue.clear();
        Guard blockedGuard(mBlockedLock);
        mLastSaved = -1;
    }
    mPurging = false;
}

int32_t SaveCoordinator::flushQueue() {
    logDebug("flushQueue");
    waitForProcessing();
    mPurging = true;
    int32_t result = 0;
    {
        Guard guard(mQueueLock);
        // Every job is tried: one failed frame must not cost the frames after it.
        for (const auto& entry : mFrameQueue) {
            logWarning("flushQueue: Frame %d was left in queue.", entry.first);
            try {
                try {
                    saveImages(*entry.second, mStatusSink);
                } catch (const ErrorValue&) {
                    throw;
                } catch (const std::exception& e) {
                    throw ErrorValue("std::exception: %s", e.what());
                } catch (...) {
                    throw ErrorValue("unknown exception");
                }
            } catch (const ErrorValue& e) {
                logError("flushQueue: Error while flushing the saving queue : %s.", e.getMsg().c_str());
                result = -1;
            }
        }
    }
    clearUnblockQueue();
    {
        Guard guard(mQueueLock);
        mFrameQueue.clear();
        Guard blockedGuard(mBlockedLock);
        mLastSaved = -1;
    }
    mPurging = false;
    return result;
}

void SaveCoordinator::saveImages(const SaveFrameJob& job, ImageHandlingStatusUpdater* sink) {
    const int32_t frame = job.frameNumber;
    for (const SaveFrameJob::ImageSequence& sequence : job.sequences) {
        const char* name = sequence.name.c_str();
        if (!sequence.writer) {
            logError("saveImages: Frame %d has empty %s image sequence.", frame, name);
            throw ErrorValue("Internal error: Empty %s image sequence.", name);
        }
        const ErrorValue added = sequence.writer->addImage(frame, sequence.image);
        if (added.isError()) {
            logError("svc: Could not add image %d to %s sequence.", frame, name);
            throw added;
        }
        const std::string fileName = sequence.writer->getFileName();
        logMessage("saveImages: Saved %s image to file '%s'", name, fileName.c_str());
        if (sink != nullptr) {
            sink->statusText("Saved " + sequence.name + " image to file '" + fileName + "'");
        }
    }
}

ErrorValue SaveCoordinator::queueFrame(std::unique_ptr<SaveFrameJob> job) {
    if (!job) {
        return ErrorValue("queueFrame: No frame job given.");
    }
    const int32_t frame = job->frameNumber;
    if (!mRunning.load() || !mEnabled.load()) {
        return ErrorValue("queueFrame: The saving thread is not running; frame %d is not saved.", frame);
    }
    {
        Guard guard(mQueueLock);
        if (frame < 0) {
            return ErrorValue("queueFrame: Invalid frame number %d (frames are numbered from 0).", frame);
        }
        const int32_t lastSaved = mLastSaved.load();
        if (frame <= lastSaved) {
            return ErrorValue("queueFrame: Frame %d comes too late: frame %d has been saved already.", frame,
                              lastSaved);
        }
        if (mFrameQueue.count(frame) != 0) {
            return ErrorValue("queueFrame: Frame %d is already queued.", frame);
        }
        mFrameQueue.emplace(frame, std::move(job));
    }
    if (postWakeUp() == 0) {
        // The job stays queued: the next pass or the final flush saves it.
        logWarning("queueFrame: Could not wake the saving thread up for frame %d.", frame);
    }
    return ErrorValue();
}

void SaveCoordinator::blockUntilSaved(int32_t frameNumber) {
    std::shared_ptr<Blocker> blocker;
    {
        Guard guard(mBlockedLock);
        if (!mRunning.load() || mPurging.load() || frameNumber <= mLastSaved.load()) {
            return;
        }
        std::shared_ptr<Blocker>& slot = mBlockedFrames[frameNumber];
        if (!slot) {
            slot = std::make_shared<Blocker>();
        }
        blocker = slot;
    }
    // No member is touched after the wait: the coordinator may be going away when it ends.
    blocker->wait();
}

size_t SaveCoordinator::getQueuedFrameCount() const {
    Guard guard(mQueueLock);
    return mFrameQueue.size();
}

size_t SaveCoordinator::getBlockedFrameCount() const {
    Guard guard(mBlockedLock);
    return mBlockedFrames.size();
}
