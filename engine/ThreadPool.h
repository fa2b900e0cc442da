#pragma once

#include <atomic>
#include <map>
#include <vector>

#include <ace/Condition_Thread_Mutex.h>
#include <ace/Message_Block.h>
#include <ace/Task.h>
#include <ace/Thread_Mutex.h>

#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"

class ImageDefinition;
class MeState;
class Processor;

// The render thread pool: one worker thread per processor, all fed from the task's message queue.
// A worker takes frame requests (message type kRequestType, a byte copy of one ImageDefinition)
// and runs them on the processor it is bound to. The first error of a run becomes the engine's
// global error in MeState; with stop-on-global-error set it also stops the pool.
//
// Only one worker at a time waits on the queue (the receiver); the others wait for their turn.
// Every worker thread is joinable and is joined by shutDown() and by the destructor.
class ThreadPool : public ErrorObject, public ACE_Task<ACE_MT_SYNCH> {
public:
    // Message types on the queue.
    static constexpr ACE_Message_Block::ACE_Message_Type kRequestType = 513;
    static constexpr ACE_Message_Block::ACE_Message_Type kWakeUpType = 136;
    static constexpr ACE_Message_Block::ACE_Message_Type kHangUpType = 137;  // ACE_Message_Block::MB_HANGUP

    // state: the engine's state (not owned; outlives the pool).
    explicit ThreadPool(MeState& state);
    // Shuts a running pool down and joins its threads.
    ~ThreadPool() override;

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Starts one worker per processor (the processors are not owned and must outlive the workers).
    // A pool that was started before is shut down first. An empty list starts no thread.
    void start(std::vector<Processor*> processors);
    // Stops the pool: drops the pending requests, wakes every worker with hang-up messages and
    // returns once all workers have ended and been joined.
    void shutDown();

    void setStopOnGlobalError(bool stop) { mStopOnGlobalError = stop; }
    bool isStopped() const { return mStopped; }
    // Number of running worker threads.
    int getThreadCount() const;

    // Puts a frame request at the tail of the queue; blocks while the queue holds one pending
    // request per worker. Fails only when the queue refuses the message.
    ErrorValue enqueueRequest(const ImageDefinition& request);

    // Worker body.
    int svc() override;

private:
    // Hands the queue to the next waiting worker.
    void giveUpReceiverTurn();
    // Records a failed run: the first error becomes the global error; stops the pool when asked.
    void recordError(const ErrorValue& error);
    void stopAndPulse();
    Processor* findProcessor(ACE_thread_t thread);

    MeState* mState;
    std::atomic<bool> mStopOnGlobalError;
    std::atomic<bool> mStopped;
    std::map<ACE_thread_t, Processor*> mThreadMap;
    ACE_Thread_Mutex mReceiverLock;
    ACE_Condition_Thread_Mutex mReceiverCondition;
    // Id of the worker waiting on the queue; valid while mHasReceiver.
    ACE_thread_t mReceiver;
    bool mHasReceiver;
    ACE_Thread_Mutex mPoolLock;
    // Makes "record the error when none is set yet" one step across workers.
    ACE_Thread_Mutex mErrorLock;
};
