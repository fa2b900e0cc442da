#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

// A fixed set of long-lived worker threads serving one first-in-first-out queue of tasks.
//
// A task runs to its end on one worker. A task that throws is caught and dropped by the worker, so
// one bad task neither ends its worker nor leaves wait() hanging. The pool's worker count only
// changes through resize() and growTo(); surplus workers end after their current task.
//
// wait() blocks until the whole pool is idle; a worker of the pool must not call it (it would wait
// for its own task). Processors that share a pool wait for their own tasks instead.
class WorkerPool {
public:
    using Task = boost::function<void()>;

    // Starts max(1, numWorkers) workers. Throws (boost::thread_resource_error) when a thread cannot
    // be started, after ending and joining the workers already started.
    explicit WorkerPool(int numWorkers);
    // Waits until every queued task has run, then ends and joins every worker.
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Appends the task and wakes one waiting worker; false only while the pool is being destroyed.
    bool schedule(const Task& task);
    // Appends `copies` copies of the task under one lock; wakes sleeping workers only for the tasks
    // that the workers still looking for work cannot take. Same result as schedule.
    bool schedule(const Task& task, int copies);

    // Blocks until no task is queued and none is running.
    void wait();

    // Sets the worker count to n: starts workers when there are fewer, lets the surplus end after
    // their current task when there are more. False for n below 1, while the pool is being destroyed,
    // or when a thread cannot be started (the workers that did start stay).
    bool resize(int n);

    // Grows the pool to n workers when it has fewer; never shrinks it. Atomic with respect to other
    // growTo/resize calls, so concurrent users of a shared pool cannot shrink it by racing.
    bool growTo(int n);

    // The worker count the pool holds or is converging to (after a shrink, surplus workers may still
    // be finishing their current task).
    int size() const;
    // Worker threads currently alive.
    int liveWorkers() const;
    // Tasks queued and not yet started.
    int queuedTasks() const;

private:
    using Lock = std::unique_lock<std::mutex>;

    void workerLoop();
    // Looks for an unreserved task without the lock for a short while; true when one was reserved.
    bool lookForTask();
    // Claims one queued task that no other worker has claimed.
    bool tryReserve();
    bool resizeLocked(int n, Lock& lock);
    // Joins and forgets the workers that have ended; called with the lock held.
    void reapExitedLocked();

    // Plain condition variables: a wake-up is one system call and the woken worker contends for
    // mMutex only (the interruptible kind adds a mutex of its own to both sides).
    mutable std::mutex mMutex;
    std::condition_variable mTaskCond;
    std::condition_variable mIdleCond;
    std::deque<Task> mQueue;
    std::vector<boost::thread> mThreads;
    std::vector<boost::thread::id> mExited;
    int mLive = 0;
    int mTarget = 0;
    // Changed without the lock by the workers (see workerLoop); read under it by the waiters.
    std::atomic<int> mRunning{0};
    std::atomic<int> mIdleWaiters{0};
    int mSleepers = 0;
    // Queued tasks that no worker has reserved yet, and workers looking for one without the lock.
    std::atomic<int> mUnreserved{0};
    std::atomic<int> mLooking{0};
    bool mTerminating = false;
};
