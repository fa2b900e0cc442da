#include "foundation/parallel/WorkerPool.h"

#include <algorithm>
#include <chrono>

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
    ++mIdleWaiters;
    while (!mQueue.empty() || mRunning > 0) mIdleCond.wait(lock);
    --mIdleWaiters;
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
    Lock lock(mMutex);
    if (mTerminating) return false;
    for (int i = 0; i < copies; ++i) mQueue.push_back(task);
    mQueued.store(static_cast<int>(mQueue.size()), std::memory_order_release);
    // Waking costs a system call each; a worker that is not asleep finds the tasks by itself.
    if (mSleepers >= copies) {
        for (int i = 0; i < copies; ++i) mTaskCond.notify_one();
    } else if (mSleepers > 0) {
        mTaskCond.notify_all();
    }
    return true;
}

void WorkerPool::wait()
{
    Lock lock(mMutex);
    ++mIdleWaiters;
    while (!mQueue.empty() || mRunning > 0) mIdleCond.wait(lock);
    --mIdleWaiters;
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
        // Idle surplus workers wake up and end; busy ones end after their task.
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

namespace {

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void WorkerPool::spinForTask(Lock& lock)
{
    // Runs come in bursts (one per node and frame): a worker that looks for new tasks a little
    // while before it sleeps spares the next run a wake-up system call per worker.
    lock.unlock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    for (int i = 1; mQueued.load(std::memory_order_acquire) == 0; ++i) {
        cpuRelax();
        if ((i & 63) == 0 && std::chrono::steady_clock::now() > deadline) break;
    }
    lock.lock();
}

void WorkerPool::workerLoop()
{
    Lock lock(mMutex);
    for (;;) {
        if (mQueue.empty() && !mTerminating && mLive <= mTarget) spinForTask(lock);
        while (mQueue.empty() && !mTerminating && mLive <= mTarget) {
            ++mSleepers;
            mTaskCond.wait(lock);
            --mSleepers;
        }
        if (mLive > mTarget || (mTerminating && mQueue.empty())) {
            --mLive;
            if (!mTerminating) mExited.push_back(boost::this_thread::get_id());
            return;
        }
        Task task;
        task.swap(mQueue.front());
        mQueue.pop_front();
        mQueued.store(static_cast<int>(mQueue.size()), std::memory_order_release);
        ++mRunning;
        lock.unlock();
        try {
            task();
        } catch (...) {
            // Tasks report through their own results; a throwing task must not end the worker.
        }
        // Destroy what the task captured before taking the lock again.
        task.clear();
        lock.lock();
        --mRunning;
        if (mIdleWaiters > 0 && mRunning == 0 && mQueue.empty()) mIdleCond.notify_all();
    }
}
