#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ErrorValue.h"

class WorkerPool;

// Base of every piece of CPU work that is cut into a fixed number of pieces, one per thread index.
// A subclass implements processThread(index); run() executes it for every index from 0 to the thread
// count - 1 under the chosen threading model and merges the results of all indices into one.
//
// Threading models (number, name):
//   0 "default"              one new thread per index, then join (as 1)
//   1 "native"               one new thread per index, then join
//   2 "pthread-pool"         the processor's own worker pool
//   3 "shared-pthread-pool"  the worker pool of the processor's thread group (ThreadPoolRegistry)
//   4 "Boost"                one new thread per index, then join (as 1)
//   5 "OpenMP"               an OpenMP parallel loop with num_threads(thread count)
//   7 "None"                 the indices one after the other on the calling thread
//
// Whatever the model, an exception thrown by processThread becomes the error result of its index;
// every index runs to its end and errors never stop the others.
//
// In the pool models the calling thread takes part in its own run: it executes the indices that no
// worker has taken yet and then waits only for the indices of this run that are still executing.
// A run therefore never waits for other processors' tasks on a shared pool, and a run started from a
// pool worker cannot deadlock on the pool it runs on.
//
// run() is called by one thread at a time per processor; the setters are called between runs.
class GenericParallelProcessor {
public:
    enum ThreadingModel {
        kModelDefault = 0,
        kModelNative = 1,
        kModelPthreadPool = 2,
        kModelSharedPthreadPool = 3,
        kModelBoost = 4,
        kModelOpenMP = 5,
        kModelNone = 7
    };

    GenericParallelProcessor();
    virtual ~GenericParallelProcessor();

    GenericParallelProcessor(const GenericParallelProcessor&) = delete;
    GenericParallelProcessor& operator=(const GenericParallelProcessor&) = delete;

    virtual ErrorValue run();
    // The work of one index. May run on any thread, concurrently with the other indices.
    virtual ErrorValue processThread(int index) = 0;

    // n below 1 counts as 1. Model 2: a new own pool of n workers replaces the old one (the old one is
    // kept when the new one cannot be made). Model 3: the group's pool grows to n workers (a shared
    // pool never shrinks). On failure the thread count stays.
    ErrorValue setNumThreads(int n);
    ErrorValue setThreadingModel(const std::string& name);
    ErrorValue applyThreadingModel(int model);
    // Only in model 3 and only for a new name: gives the old group back and joins the new one.
    ErrorValue setThreadGroupId(const std::string& name);

    int getNumThreads() const { return mNumThreads; }
    int getThreadingModel() const { return mThreadingModel; }
    const std::string& getThreadGroupId() const { return mThreadGroup; }

    // Exact, case-sensitive match of a model name; writes the number when model is not null.
    static ErrorValue parseThreadingModel(int* model, const std::string& name);
    static ErrorValue checkThreadingModel(const std::string& name);
    // The selectable names: "default", "native", "pthread-pool", "shared-pthread-pool", "boost",
    // "OpenMP", "None". The fifth is spelled in lower case and the parser does not accept it.
    static std::vector<std::string> getThreadingModelNames();

    // Merges one index's result into a run's result: successes are ignored, the first error is copied,
    // every later one is put in front of the message (newest first).
    static void collectThreadError(ErrorValue& result, const ErrorValue& threadResult);

    // work() with every exception turned into the error result of thread index, as a run reports it.
    template <typename Work>
    static ErrorValue callGuarded(int index, Work&& work) noexcept {
        try {
            return work();
        } catch (const ErrorValue& e) {
            if (e.isError()) return e;
            return ErrorValue(e.getErrorCode(), "Thread %d threw a value without error flag: %s", index,
                              e.getMsg().c_str());
        } catch (const std::exception& e) {
            return ErrorValue("Exception in thread %d: %s", index, e.what());
        } catch (...) {
            return ErrorValue("Unknown exception in thread %d", index);
        }
    }

protected:
    // processThread(index) with every exception turned into the index's error result.
    ErrorValue callProcessThread(int index) noexcept;

private:
    struct RunState;

    ErrorValue runThreads();
    ErrorValue runOnPool(WorkerPool& pool);
    ErrorValue runOpenMP();
    ErrorValue runSequential();
    static void drainRun(const std::shared_ptr<RunState>& state, bool helper);
    static void scheduleHelpers(const std::shared_ptr<RunState>& state, int wanted);
    // Grows the group's pool to this processor's thread count while the group is held.
    ErrorValue growGroupPool(WorkerPool* pool, int n);

    int mThreadingModel;
    int mNumThreads;
    bool mSingleThreadShortcut;
    std::unique_ptr<WorkerPool> mOwnPool;
    std::string mThreadGroup;
};
