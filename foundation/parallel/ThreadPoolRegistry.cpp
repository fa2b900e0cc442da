/*
 * The static functions share one heap-allocated registry, guarded by one mutex. Two counts decide
 * lifetimes: gUserCount for the registry and useCount for each pool. A user calls addUser first
 * and removeUser last, after its releasePool calls, since the last removeUser destroys even pools
 * still in use.
 */
#include "foundation/parallel/ThreadPoolRegistry.h"

#include <vector>

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

namespace {

// Never destroyed: decoders and pools may still be torn down by other statics at process exit.
boost::mutex& registryMutex()
{
    static boost::mutex* mutex = new boost::mutex;
    return *mutex;
}

// Both guarded by registryMutex().
ThreadPoolRegistry* gRegistry = nullptr;
int gUserCount = 0;

using Lock = boost::lock_guard<boost::mutex>;

}  // namespace

bool ThreadPoolRegistry::isNoGroup(const std::string& group)
{
    return group.empty() || group == "default";
}

// The caller must hold registryMutex(). The mutex is not recursive, so code that already holds it
// calls this instead of instance().
ThreadPoolRegistry* ThreadPoolRegistry::instanceLocked()
{
    if (!gRegistry) gRegistry = new ThreadPoolRegistry;
    return gRegistry;
}

ThreadPoolRegistry* ThreadPoolRegistry::instance()
{
    Lock lock(registryMutex());
    return instanceLocked();
}

ThreadPoolRegistry* ThreadPoolRegistry::addUser()
{
    Lock lock(registryMutex());
    ++gUserCount;
    return instanceLocked();
}

void ThreadPoolRegistry::removeUser()
{
    // Declared outside the locked block so that the pools outlive the lock.
    std::vector<std::unique_ptr<WorkerPool>> pools;
    {
        Lock lock(registryMutex());
        // An unmatched call is ignored, which keeps the count from going negative.
        if (gUserCount <= 0) return;
        if (--gUserCount > 0) return;
        if (gRegistry) {
            for (auto& entry : gRegistry->mPools) pools.push_back(std::move(entry.second.pool));
            delete gRegistry;
            gRegistry = nullptr;
        }
    }
    // Each pool finishes its queued tasks here, outside the registry's mutex.
    pools.clear();
}

WorkerPool* ThreadPoolRegistry::acquirePool(const std::string& group)
{
    if (isNoGroup(group)) return nullptr;
    Lock lock(registryMutex());
    // For a new group this inserts an entry without a pool and with count 0; the catch below
    // erases it again if the pool cannot be created.
    Entry& entry = instanceLocked()->mPools[group];
    if (!entry.pool) {
        try {
            entry.pool.reset(new WorkerPool(1));
        } catch (...) {
            instanceLocked()->mPools.erase(group);
            return nullptr;
        }
    }
    ++entry.useCount;
    return entry.pool.get();
}

void ThreadPoolRegistry::releasePool(const std::string& group)
{
    if (isNoGroup(group)) return;
    std::unique_ptr<WorkerPool> dead;
    {
        Lock lock(registryMutex());
        if (!gRegistry) return;
        auto it = gRegistry->mPools.find(group);
        if (it == gRegistry->mPools.end()) return;
        // After two acquires, the first release lowers 2 to 1 and returns; the second reaches 0
        // and takes the pool out. An acquire arriving while that pool drains gets a new one.
        if (--it->second.useCount > 0) return;
        dead = std::move(it->second.pool);
        gRegistry->mPools.erase(it);
    }
    dead.reset();
}

int ThreadPoolRegistry::userCount()
{
    Lock lock(registryMutex());
    return gUserCount;
}

int ThreadPoolRegistry::poolUseCount(const std::string& group)
{
    Lock lock(registryMutex());
    if (!gRegistry) return 0;
    auto it = gRegistry->mPools.find(group);
    return it == gRegistry->mPools.end() ? 0 : it->second.useCount;
}

bool ThreadPoolRegistry::exists()
{
    Lock lock(registryMutex());
    return gRegistry != nullptr;
}
