#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/parallel/WorkerPool.h"

// The process-wide owner of the worker pools shared by thread groups: one pool per group name, with
// the number of processors using it. A pool is created with one worker by the first acquirePool of
// its group and destroyed by the releasePool that brings its use count to 0.
//
// The registry itself lives from its first use (in practice the first addUser) to the removeUser that
// brings the user count to 0. Every operation, the registry's creation and its destruction included,
// holds one process-wide mutex, so decoders may be created and destroyed on different threads at once.
// Pools are destroyed after that mutex is released (a pool first finishes its queued tasks).
//
// The group names "" and "default" name no group: acquirePool returns null for them and releasePool
// ignores them.
class ThreadPoolRegistry {
public:
    // The registry, created (empty) when there is none.
    static ThreadPoolRegistry* instance();
    // Counts one more user of the registry and returns it.
    static ThreadPoolRegistry* addUser();
    // Counts one user less; the last user's call destroys the registry with all its pools.
    static void removeUser();

    // The group's pool with its use count raised by one (a new pool with one worker for an unknown
    // group), or null for "" and "default". The pool stays valid until the matching releasePool.
    static WorkerPool* acquirePool(const std::string& group);
    // Lowers the group's use count; destroys the pool and forgets the group at 0. Ignores "",
    // "default" and unknown groups.
    static void releasePool(const std::string& group);

    // Inspection: the registry's user count, the group's use count (0 when unknown), whether a
    // registry exists.
    static int userCount();
    static int poolUseCount(const std::string& group);
    static bool exists();

    ThreadPoolRegistry(const ThreadPoolRegistry&) = delete;
    ThreadPoolRegistry& operator=(const ThreadPoolRegistry&) = delete;

private:
    struct Entry {
        std::unique_ptr<WorkerPool> pool;
        int useCount = 0;
    };

    ThreadPoolRegistry() = default;
    ~ThreadPoolRegistry() = default;

    static ThreadPoolRegistry* instanceLocked();
    static bool isNoGroup(const std::string& group);

    std::map<std::string, Entry> mPools;
};
