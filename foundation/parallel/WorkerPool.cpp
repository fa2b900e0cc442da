#include "foundation/parallel/WorkerPool.h"

#include <algorithm>
#include <chrono>

// How the workers find their tasks
// --------------------------------
// Runs come in bursts (one per node and frame), so a worker that finishes a task keeps looking for
// the next one for a short while before it sleeps; the next run then needs no wake-up system call.
// A looking worker does not take the lock to find out whether a task is there: it reserves one by
// lowering mUnreserved (the queued tasks that no worker has claimed yet) and only then takes the
// lock to pop it. So a burst of tasks brings exactly as many workers to the lock as there are tasks.
// Every pop is preceded by a reservation, so a reserved task is always in the queue. Before a worker
// sleeps it checks for an unreserved task under the lock; schedule() pushes under the lock and wakes
// sleepers for the tasks that the looking workers cannot take, so no task is left behind.
//
// Each looking worker takes at most one task, so schedule() counts the lookers against all unreserved
// tasks, not only against the ones it adds: a looker that has not reserved yet may already be the one
// an earlier schedule() counted on. A looker leaves mLooking before it reserves, so mLooking never
// counts a worker that has already taken its task. Either way the count errs towards waking a sleeper
// too many (it finds nothing and sleeps again), never towards leaving a task that could run now queued
// behind a running one: tasks of one burst may wait for each other.

namespace {

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The pool's critical sections are a few instructions long: trying for a moment before blocking
// saves the system calls of a sleeping lock.
template <typename L>
void lockSpinning(L& lock)
{
    for (int i = 0; i < 200; ++i) {
        if (lock.try_lock()) return;
        cpuRelax();
    }
    lock.lock();
}

constexpr auto kLookBeforeSleeping = std::chrono::microseconds(50);

}  // namespace

WorkerPool::WorkerPool(int numWorkers)
{
    Lock lock(mMutex);
    try {
        mTarget = std::max(1, numWorkers);
        while (mLive < mTarget) {
            mThreads.emplace_back([this] { workerLoop(); });
            ++mLive;
        }
    } catch (...) {
        mTerminating = true;
        mTaskCond.notify_all();
        lock.unlock();
        for (auto& t : mThreads) t.join();
        throw;
    }
}

WorkerPool::~WorkerPool()
{
    Lock lock(mMutex);
    mIdleWaiters.fetch_add(1);
    while (!mQueue.empty() || mRunning.load() > 0) mIdleCond.wait(lock);
    mIdleWaiters.fetch_sub(1);
    mTerminating = true;
    mTaskCond.notify_all();
    std::vector<boost::thread> threads;
    threads.swap(mThreads);
    lock.unlock();
    for (auto& t : threads) t.join();
}

bool WorkerPool::schedule(const Task& task)
{
    return schedule(task, 1);
}

bool WorkerPool::schedule(const Task& task, int copies)
{
    if (copies < 1) return true;
    Lock lock(mMutex, std::defer_lock);
    lockSpinning(lock);
    if (mTerminating) return false;
    for (int i = 0; i < copies; ++i) mQueue.push_back(task);
    const int unreserved = mUnreserved.fetch_add(copies) + copies;
    // Looking workers take one task each; sleepers are woken for the rest (a system call each).
    const int sleepers = mSleepers;
    const int toWake = std::min(sleepers, std::max(0, unreserved - mLooking.load()));
    // Wake after unlocking: waking a thread whose processor idles takes far longer than the
    // critical section, and neither other schedulers nor the woken workers should wait for it. The
    // sleepers counted here are all waiting (each counts itself and waits under the lock); any
    // worker that comes to sleep later checks for unreserved tasks first.
    lock.unlock();
    if (toWake >= sleepers) {
        if (sleepers > 0) mTaskCond.notify_all();
    } else {
        for (int i = 0; i < toWake; ++i) mTaskCond.notify_one();
    }
    return true;
}

void WorkerPool::wait()
{
    Lock lock(mMutex);
    mIdleWaiters.fetch_add(1);
    while (!mQueue.empty() || mRunning.load() > 0) mIdleCond.wait(lock);
    mIdleWaiters.fetch_sub(1);
}

bool WorkerPool::resize(int n)
{
    Lock lock(mMutex);
    return resizeLocked(n, lock);
}

bool WorkerPool::growTo(int n)
{
    Lock lock(mMutex);
    if (n <= mTarget) return !mTerminating;
    return resizeLocked(n, lock);
}

int WorkerPool::size() const
{
    Lock lock(mMutex);
    return mTarget;
}

int WorkerPool::liveWorkers() const
{
    Lock lock(mMutex);
    return mLive;
}

int WorkerPool::queuedTasks() const
{
    Lock lock(mMutex);
    return static_cast<int>(mQueue.size());
}

bool WorkerPool::resizeLocked(int n, Lock&)
{
    if (mTerminating || n < 1) return false;
    reapExitedLocked();
    mTarget = n;
    if (mLive > mTarget) {
        // Sleeping surplus workers wake up and end; busy ones end after their task.
        mTaskCond.notify_all();
        return true;
    }
    try {
        while (mLive < mTarget) {
            mThreads.emplace_back([this] { workerLoop(); });
            ++mLive;
        }
    } catch (...) {
        mTarget = mLive;
        return false;
    }
    return true;
}

void WorkerPool::reapExitedLocked()
{
    if (mExited.empty()) return;
    for (auto it = mThreads.begin(); it != mThreads.end();) {
        if (std::find(mExited.begin(), mExited.end(), it->get_id()) != mExited.end()) {
            // The worker has left its loop and only returns: joining cannot wait for the lock.
            it->join();
            it = mThreads.erase(it);
        } else {
            ++it;
        }
    }
    mExited.clear();
}

bool WorkerPool::tryReserve()
{
    int unreserved = mUnreserved.load();
    while (unreserved > 0) {
        if (mUnreserved.compare_exchange_weak(unreserved, unreserved - 1)) return true;
    }
    return false;
}

bool WorkerPool::lookForTask()
{
    mLooking.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + kLookBeforeSleeping;
    for (int i = 1;; ++i) {
        if (mUnreserved.load(std::memory_order_relaxed) > 0) {
            // Stop counting as a looker first: schedule() must not count on a worker that has
            // already taken its task.
            mLooking.fetch_sub(1);
            if (tryReserve()) return true;
            mLooking.fetch_add(1);
        }
        cpuRelax();
        if ((i & 63) == 0 && std::chrono::steady_clock::now() > deadline) break;
    }
    mLooking.fetch_sub(1);
    return false;
}

void WorkerPool::workerLoop()
{
    Lock lock(mMutex, std::defer_lock);
    for (;;) {
        bool reserved = lookForTask();
        lockSpinning(lock);
        while (!reserved) {
            if (mLive > mTarget || (mTerminating && mQueue.empty())) {
                --mLive;
                if (!mTerminating) mExited.push_back(boost::this_thread::get_id());
                // A wake-up meant for a task may have reached this worker: pass it on.
                if (mUnreserved.load() > 0) mTaskCond.notify_one();
                return;
            }
            reserved = tryReserve();
            if (reserved) break;
            ++mSleepers;
            mTaskCond.wait(lock);
            --mSleepers;
        }
        Task task;
        task.swap(mQueue.front());
        mQueue.pop_front();
        mRunning.fetch_add(1);
        lock.unlock();
        try {
            task();
        } catch (...) {
            // Tasks report through their own results; a throwing task must not end the worker.
        }
        // Destroy what the task captured before the pool may count as idle.
        task.clear();
        // Sequentially consistent with the waiters' registration: either a waiter sees the count
        // drop, or this worker sees the waiter and wakes it under the lock.
        mRunning.fetch_sub(1);
        if (mIdleWaiters.load() > 0) {
            lockSpinning(lock);
            if (mQueue.empty() && mRunning.load() == 0) mIdleCond.notify_all();
            lock.unlock();
        }
    }
}
