#include "foundation/parallel/GenericParallelProcessor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

#include <boost/thread/thread.hpp>

#include "foundation/parallel/ThreadPoolRegistry.h"
#include "foundation/parallel/WorkerPool.h"

namespace {

struct ModelName {
    const char* name;
    int model;
};

// The names the parser accepts.
const ModelName kParsedNames[] = {
    {"default", 0}, {"native", 1}, {"pthread-pool", 2}, {"shared-pthread-pool", 3},
    {"Boost", 4},   {"OpenMP", 5}, {"None", 7},
};

}  // namespace

// The shared state of one pool run. Tasks hold it by shared pointer: a task that reaches a worker
// after its run has ended finds no index left to claim and never touches the processor.
struct GenericParallelProcessor::RunState {
    RunState(GenericParallelProcessor* p, WorkerPool* w, int n)
        : processor(p), pool(w), count(n), helpersLeft(n - 1), results(n)
    {
    }

    GenericParallelProcessor* const processor;
    WorkerPool* const pool;
    const int count;
    std::atomic<int> next{0};
    // Helper tasks not yet scheduled; helpers schedule further helpers while indices remain.
    std::atomic<int> helpersLeft;
    std::atomic<int> done{0};
    std::vector<ErrorValue> results;
    std::mutex mutex;
    std::condition_variable finishedCond;
    bool finished = false;  // guarded by mutex
};

GenericParallelProcessor::GenericParallelProcessor()
    : mThreadingModel(0), mNumThreads(0), mSingleThreadShortcut(true)
{
}

GenericParallelProcessor::~GenericParallelProcessor()
{
    if (mThreadingModel == kModelSharedPthreadPool && !mThreadGroup.empty())
        ThreadPoolRegistry::releasePool(mThreadGroup);
    // mOwnPool finishes its queued tasks when it is destroyed.
}

void GenericParallelProcessor::collectThreadError(ErrorValue& result, const ErrorValue& threadResult)
{
    if (!threadResult.isError()) return;
    if (!result.isError())
        result = threadResult;
    else
        result.prependMsg("%s", threadResult.getMsg().c_str());
}

ErrorValue GenericParallelProcessor::callProcessThread(int index) noexcept
{
    return callGuarded(index, [&] { return processThread(index); });
}

ErrorValue GenericParallelProcessor::run()
{
    if (mSingleThreadShortcut && mNumThreads < 2) return callProcessThread(0);

    switch (mThreadingModel) {
    case kModelDefault:
    case kModelNative:
    case kModelBoost:
        return runThreads();
    case kModelPthreadPool:
        if (!mOwnPool) return ErrorValue("Error processing, own threadpool is NULL!");
        return runOnPool(*mOwnPool);
    case kModelSharedPthreadPool: {
        WorkerPool* pool = ThreadPoolRegistry::acquirePool(mThreadGroup);
        if (!pool)
            return ErrorValue("Error processing, shared threadpool for group '%s' is NULL!",
                              mThreadGroup.c_str());
        ErrorValue result = runOnPool(*pool);
        ThreadPoolRegistry::releasePool(mThreadGroup);
        return result;
    }
    case kModelOpenMP:
        return runOpenMP();
    case kModelNone:
        return runSequential();
    default:
        return ErrorValue("internal error: invalid threading mode %d", mThreadingModel);
    }
}

ErrorValue GenericParallelProcessor::runThreads()
{
    const int n = mNumThreads;
    std::vector<ErrorValue> results(n);
    std::vector<boost::thread> threads;
    threads.reserve(n);
    ErrorValue startError;
    int started = 0;
    for (; started < n; ++started) {
        try {
            const int index = started;
            threads.emplace_back([this, &results, index] { results[index] = callProcessThread(index); });
        } catch (const std::exception& e) {
            startError = ErrorValue("Failed to start thread %d of %d: %s", started, n, e.what());
            break;
        } catch (...) {
            startError = ErrorValue("Failed to start thread %d of %d", started, n);
            break;
        }
    }
    ErrorValue result;
    for (int i = 0; i < started; ++i) {
        threads[i].join();
        collectThreadError(result, results[i]);
    }
    collectThreadError(result, startError);
    return result;
}

void GenericParallelProcessor::scheduleHelpers(const std::shared_ptr<RunState>& state, int wanted)
{
    int left = state->helpersLeft.load(std::memory_order_relaxed);
    int take = 0;
    do {
        take = std::min(wanted, left);
        if (take <= 0) return;
    } while (!state->helpersLeft.compare_exchange_weak(left, left - take, std::memory_order_relaxed));
    // A task that cannot be scheduled loses nothing: the indices are run by the others.
    state->pool->schedule([state] { drainRun(state, true); }, take);
}

void GenericParallelProcessor::drainRun(const std::shared_ptr<RunState>& state, bool helper)
{
    if (helper) {
        // A helper that comes too late finds every index claimed and returns.
        if (state->next.load(std::memory_order_relaxed) >= state->count) return;
        // Start the next helpers before claiming an index: waking a sleeping worker can take tens
        // of microseconds, and an index claimed before that would wait for it while the threads
        // already working run out of indices. The pool outlives this task (it finishes its running
        // tasks before it goes), so scheduling on it is safe even when the run ends meanwhile.
        scheduleHelpers(state, 2);
    }
    for (;;) {
        const int index = state->next.fetch_add(1, std::memory_order_relaxed);
        if (index >= state->count) return;
        state->results[index] = state->processor->callProcessThread(index);
        if (state->done.fetch_add(1, std::memory_order_acq_rel) + 1 == state->count) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->finished = true;
            state->finishedCond.notify_all();
        }
    }
}

ErrorValue GenericParallelProcessor::runOnPool(WorkerPool& pool)
{
    const int n = mNumThreads;
    auto state = std::make_shared<RunState>(this, &pool, n);
    // The calling thread is one of the executors, so n - 1 helpers suffice. They are started as a
    // tree (each helper that finds work starts two more), so a run whose indices the caller finishes
    // alone wakes almost nobody, and the workers do not all fight for the pool's lock at once.
    scheduleHelpers(state, 2);
    drainRun(state, false);
    // The indices still running elsewhere are usually about to finish: look a while before sleeping.
    for (int spin = 0; spin < 4000 && state->done.load(std::memory_order_acquire) != n; ++spin) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    if (state->done.load(std::memory_order_acquire) != n) {
        std::unique_lock<std::mutex> lock(state->mutex);
        while (!state->finished) state->finishedCond.wait(lock);
    }
    ErrorValue result;
    for (int i = 0; i < n; ++i) collectThreadError(result, state->results[i]);
    return result;
}

ErrorValue GenericParallelProcessor::runOpenMP()
{
    const int n = mNumThreads;
    ErrorValue result;
#pragma omp parallel for num_threads(n) schedule(static)
    for (int i = 0; i < n; ++i) {
        ErrorValue threadResult = callProcessThread(i);
        if (threadResult.isError()) {
#pragma omp critical(korvane_parallel_collect)
            collectThreadError(result, threadResult);
        }
    }
    return result;
}

ErrorValue GenericParallelProcessor::runSequential()
{
    ErrorValue result;
    for (int i = 0; i < mNumThreads; ++i) collectThreadError(result, callProcessThread(i));
    return result;
}

ErrorValue GenericParallelProcessor::growGroupPool(WorkerPool* pool, int n)
{
    if (pool && !pool->growTo(std::max(1, n)))
        return ErrorValue("Failed to resize boost thread pool to %d workers.", n);
    return ErrorValue();
}

ErrorValue GenericParallelProcessor::setNumThreads(int n)
{
    if (n < 1) n = 1;
    if (mThreadingModel == kModelPthreadPool) {
        if (n != mNumThreads || !mOwnPool) {
            // The new pool is made before the old one goes, so a failure keeps the old pool.
            std::unique_ptr<WorkerPool> pool;
            try {
                pool.reset(new WorkerPool(n));
            } catch (...) {
                return ErrorValue("Failed to create boost thread pool");
            }
            mOwnPool.swap(pool);
        }
    } else if (mThreadingModel == kModelSharedPthreadPool && !mThreadGroup.empty()) {
        WorkerPool* pool = ThreadPoolRegistry::acquirePool(mThreadGroup);
        ErrorValue grown = growGroupPool(pool, n);
        ThreadPoolRegistry::releasePool(mThreadGroup);
        if (grown.isError()) return grown;
    }
    mNumThreads = n;
    return ErrorValue();
}

ErrorValue GenericParallelProcessor::setThreadingModel(const std::string& name)
{
    int model = 0;
    ErrorValue parsed = parseThreadingModel(&model, name);
    if (parsed.isError()) return parsed;
    return applyThreadingModel(model);
}

ErrorValue GenericParallelProcessor::applyThreadingModel(int model)
{
    if (model == mThreadingModel) return ErrorValue();
    bool acquired = false;
    if (model == kModelSharedPthreadPool && !mThreadGroup.empty()) {
        WorkerPool* pool = ThreadPoolRegistry::acquirePool(mThreadGroup);
        acquired = pool != nullptr;
        ErrorValue grown = growGroupPool(pool, mNumThreads);
        if (grown.isError()) {
            ThreadPoolRegistry::releasePool(mThreadGroup);
            return grown;
        }
    }
    if (model == kModelPthreadPool && !mOwnPool) {
        try {
            mOwnPool.reset(new WorkerPool(std::max(1, mNumThreads)));
        } catch (...) {
            if (acquired) ThreadPoolRegistry::releasePool(mThreadGroup);
            return ErrorValue("Failed to create boost thread pool");
        }
    }
    if (mThreadingModel == kModelSharedPthreadPool && !mThreadGroup.empty())
        ThreadPoolRegistry::releasePool(mThreadGroup);
    mThreadingModel = model;
    return ErrorValue();
}

ErrorValue GenericParallelProcessor::setThreadGroupId(const std::string& name)
{
    if (mThreadingModel != kModelSharedPthreadPool || name == mThreadGroup) return ErrorValue();
    if (!mThreadGroup.empty()) ThreadPoolRegistry::releasePool(mThreadGroup);
    mThreadGroup = name;
    // Joining a group grows its pool to this processor's thread count, so the first run is parallel.
    // A failure to grow leaves a smaller pool; runs still complete on it.
    growGroupPool(ThreadPoolRegistry::acquirePool(mThreadGroup), mNumThreads);
    return ErrorValue();
}

ErrorValue GenericParallelProcessor::parseThreadingModel(int* model, const std::string& name)
{
    for (const ModelName& entry : kParsedNames) {
        if (name == entry.name) {
            if (model) *model = entry.model;
            return ErrorValue();
        }
    }
    return ErrorValue("invalid threading model '%s'", name.c_str());
}

ErrorValue GenericParallelProcessor::checkThreadingModel(const std::string& name)
{
    return parseThreadingModel(nullptr, name);
}

std::vector<std::string> GenericParallelProcessor::getThreadingModelNames()
{
    return {"default", "native", "pthread-pool", "shared-pthread-pool", "boost", "OpenMP", "None"};
}
