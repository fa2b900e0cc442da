#include "engine/ThreadPool.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <typeinfo>

#include <ace/Guard_T.h>
#include <ace/Message_Block.h>
#include <ace/OS_NS_Thread.h>
#include <ace/Thread.h>
#include <ace/Thread_Manager.h>

#include "engine/ImageDefinition.h"
#include "engine/MeState.h"
#include "engine/Processor.h"

namespace {

// Releases a message block (and its data) when it goes out of scope.
struct BlockRelease {
    void operator()(ACE_Message_Block* block) const {
        if (block != nullptr) {
            block->release();
        }
    }
};
typedef std::unique_ptr<ACE_Message_Block, BlockRelease> BlockPtr;

long threadNumber(ACE_thread_t thread) { return static_cast<long>(thread); }

}  // namespace

ThreadPool::ThreadPool(MeState& state)
    : ErrorObject(KindObject, "ThreadPool"),
      ACE_Task<ACE_MT_SYNCH>(),
      mState(&state),
      mStopOnGlobalError(false),
      mStopped(true),
      mThreadMap(),
      mReceiverLock(),
      mReceiverCondition(mReceiverLock),
      mReceiver(),
      mHasReceiver(false),
      mPoolLock(),
      mErrorLock() {}

ThreadPool::~ThreadPool() {
    // Worker threads refer to this object: they are ended and joined before it goes.
    if (!mThreadMap.empty() || thr_count() != 0) {
        shutDown();
    }
}

void ThreadPool::start(std::vector<Processor*> processors) {
    if (!mThreadMap.empty() || thr_count() != 0) {
        shutDown();
    }
    ACE_Guard<ACE_Thread_Mutex> poolGuard(mPoolLock);
    mStopped = false;
    // A queue deactivated by an earlier stop takes messages again.
    msg_queue()->activate();
    msg_queue()->high_water_mark(processors.size() * sizeof(ImageDefinition));
    if (processors.empty()) {
        return;
    }
    const int count = static_cast<int>(processors.size());
    if (activate(THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED, count, 0) == -1) {
        logError("start: Could not start %d worker thread(s) (%d: %s).", count, errno, std::strerror(errno));
        // Whatever was started ends at the stop flag and is joined by the next shutdown.
        mStopped = true;
        msg_queue()->deactivate();
        return;
    }
    std::vector<ACE_thread_t> ids(processors.size());
    const ssize_t listed = thr_mgr()->thread_list(this, ids.data(), ids.size());
    for (ssize_t i = 0; i < listed; ++i) {
        mThreadMap[ids[i]] = processors[i];
    }
}

void ThreadPool::shutDown() {
    mStopped = true;
    msg_queue()->flush();
    if (thr_count() != 0) {
        // One hang-up wakes the worker waiting on the queue, the other the worker waiting for its
        // turn; every other worker sees the stop flag before it waits.
        // Two separate blocks: a duplicate would share one data block whose reference count is
        // not guarded, and the two workers release theirs at the same time.
        BlockPtr hangUp(new ACE_Message_Block(0, kHangUpType));
        BlockPtr copy(hangUp->clone());
        if (msg_queue()->enqueue_tail(copy.get()) != -1) {
            copy.release();
        }
        if (msg_queue()->enqueue_tail(hangUp.get()) != -1) {
            hangUp.release();
        }
    }
    if (const size_t count = thr_count()) {
        logMessage("shutDown: Waiting for %d thread(s) to shutdown.", static_cast<int>(count));
    }
    // Blocks until every worker has left svc and joins it; the exits themselves wake this thread.
    wait();
    // Hang-ups that no worker took are dropped too.
    msg_queue()->flush();
    {
        ACE_Guard<ACE_Thread_Mutex> receiverGuard(mReceiverLock);
        mHasReceiver = false;
        mReceiver = ACE_thread_t();
    }
    ACE_Guard<ACE_Thread_Mutex> poolGuard(mPoolLock);
    mThreadMap.clear();
}

int ThreadPool::getThreadCount() const { return static_cast<int>(thr_count()); }

ErrorValue ThreadPool::enqueueRequest(const ImageDefinition& request) {
    BlockPtr block(new ACE_Message_Block(sizeof(ImageDefinition), kRequestType));
    block->copy(reinterpret_cast<const char*>(&request), sizeof(ImageDefinition));
    if (msg_queue()->enqueue_tail(block.get()) == -1) {
        return ErrorValue("enqueueRequest: The thread pool's queue refused the frame request (%d: %s).", errno,
                          std::strerror(errno));
    }
    block.release();
    return ErrorValue();
}

void ThreadPool::giveUpReceiverTurn() {
    ACE_Guard<ACE_Thread_Mutex> receiverGuard(mReceiverLock);
    mHasReceiver = false;
    mReceiver = ACE_thread_t();
    mReceiverCondition.broadcast();
}

void ThreadPool::stopAndPulse() {
    mStopped = true;
    // Deactivating wakes every thread blocked on the queue and makes every later dequeue fail at
    // once, so no worker can go to sleep on the queue after the stop.
    msg_queue()->deactivate();
}

void ThreadPool::recordError(const ErrorValue& error) {
    {
        ACE_Guard<ACE_Thread_Mutex> errorGuard(mErrorLock);
        if (!mState->hasError()) {
            mState->setError(error);
        }
    }
    if (mStopOnGlobalError) {
        stopAndPulse();
    }
}

Processor* ThreadPool::findProcessor(ACE_thread_t thread) {
    // No lock: the map is complete before any worker first takes the pool lock, and it is cleared
    // only once every worker has ended. (A worker waiting for its receiver turn holds the pool
    // lock, so taking it here could wait for ever.)
    for (const auto& entry : mThreadMap) {
        if (ACE_OS::thr_equal(entry.first, thread)) {
            return entry.second;
        }
    }
    return nullptr;
}

int ThreadPool::svc() {
    const ACE_thread_t self = ACE_Thread::self();
    mPoolLock.acquire();
    for (;;) {
        if (mStopped) {
            mPoolLock.release();
            return 0;
        }
        {
            ACE_Guard<ACE_Thread_Mutex> receiverGuard(mReceiverLock);
            while (mHasReceiver) {
                mReceiverCondition.wait();
            }
            mHasReceiver = true;
            mReceiver = self;
        }
        mPoolLock.release();

        ACE_Message_Block* received = nullptr;
        const int dequeued = getq(received);
        const int dequeueErrno = errno;
        BlockPtr block(dequeued == -1 ? nullptr : received);

        if (mState->hasError()) {
            logError("svc: (%ld) Global error detected (%s).", threadNumber(self), mState->getError().getMsg().c_str());
            if (mStopOnGlobalError) {
                stopAndPulse();
            }
            giveUpReceiverTurn();
        } else if (dequeued == -1) {
            logDebug("svc: (%ld) Could not get a message from the queue (%d: %s).", threadNumber(self), dequeueErrno,
                     std::strerror(dequeueErrno));
            giveUpReceiverTurn();
        } else {
            giveUpReceiverTurn();
            if (block->msg_type() == kRequestType && block->length() == sizeof(ImageDefinition)) {
                logDebug("svc: (%ld) Starting work.", threadNumber(self));
                ImageDefinition request;
                std::memcpy(static_cast<void*>(&request), block->rd_ptr(), sizeof(ImageDefinition));
                try {
                    Processor* processor = findProcessor(self);
                    ErrorValue result;
                    if (processor == nullptr) {
                        result = ErrorValue("svc: (%ld) No processor is bound to this thread.", threadNumber(self));
                    } else {
                        result = processor->process(request);
                    }
                    if (result.isError() || mState->hasError()) {
                        recordError(result);
                    }
                } catch (const ErrorValue& error) {
                    logError("svc: Error '%s' in thread %ld.", error.getMsg().c_str(), threadNumber(self));
                    recordError(error);
                    return 0;
                } catch (const std::exception& exception) {
                    const ErrorValue error("std::exception in thread %ld: %s (%s).", threadNumber(self),
                                           exception.what(), typeid(exception).name());
                    logError("svc: %s. (%s)", error.getMsg().c_str(), typeid(exception).name());
                    recordError(error);
                    return 0;
                } catch (...) {
                    const ErrorValue error("UNKNOWN ERROR occured in thread %ld", threadNumber(self));
                    logError("svc: %s", error.getMsg().c_str());
                    recordError(error);
                    return 0;
                }
            }
            // Hang-ups go back to the loop, where the stop flag ends the worker; other types are
            // ignored.
        }
        block.reset();
        mPoolLock.acquire();
    }
}
