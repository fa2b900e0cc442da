#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"

namespace Vexa {
namespace Memory {

// Source of memory blocks for the image containers, which clone and keep their allocator.
class MemAllocator {
public:
    virtual ~MemAllocator();
    // Allocates bytes and returns the block through *block.
    virtual ErrorValue allocate(void** block, size_t bytes) = 0;
    // Gives *block back and sets it to null.
    virtual ErrorValue free(void** block, size_t bytes) = 0;
    // A new allocator of the same class, owned by the caller.
    virtual MemAllocator* clone() const = 0;
    virtual std::string name() const = 0;
};

// Plain heap memory.
class StandardMemAllocator : public MemAllocator {
public:
    ~StandardMemAllocator() override;
    ErrorValue allocate(void** block, size_t bytes) override;
    ErrorValue free(void** block, size_t bytes) override;
    MemAllocator* clone() const override;
    std::string name() const override;  // "VexaMem::StandardMemAllocator"
};

// Working memory of one thread of a parallel run (its rows, bands and gradients, which live as long as
// the decoder), mapped from the system block by block and unmapped when freed, whichever thread frees
// it. Through malloc such blocks come from the arena of the thread that asked for them, and once freed
// they stay resident there: the C library's trim leaves the threads' arenas alone, and any freed block
// of a few hundred kilobytes raises its mapping threshold above theirs, so that they are not mapped on
// their own either. Each thread of a destroyed decoder would keep about a megabyte. Under
// AddressSanitizer the blocks stay heap blocks, whose bounds the sanitizer guards. mapWorkingMemory
// returns null when the system has no memory; unmapWorkingMemory takes the same size.
void* mapWorkingMemory(size_t bytes);
void unmapWorkingMemory(void* block, size_t bytes);

// Image containers in working memory (mapWorkingMemory).
class WorkingMemAllocator : public MemAllocator {
public:
    ~WorkingMemAllocator() override;
    ErrorValue allocate(void** block, size_t bytes) override;
    ErrorValue free(void** block, size_t bytes) override;
    MemAllocator* clone() const override;
    std::string name() const override;  // "VexaMem::WorkingMemAllocator"
};

// The allocator of a std::vector in working memory (mapWorkingMemory).
template <class T>
struct WorkingAllocator {
    using value_type = T;
    WorkingAllocator() = default;
    template <class U>
    WorkingAllocator(const WorkingAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > ~static_cast<size_t>(0) / sizeof(T)) throw std::bad_alloc();
        void* block = mapWorkingMemory(n * sizeof(T));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) { unmapWorkingMemory(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const WorkingAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const WorkingAllocator<U>&) const {
        return false;
    }
};

template <class T>
using WorkingVector = std::vector<T, WorkingAllocator<T>>;

// Blocks from the process-wide MemoryManager (not tied to a NUMA node).
class ManagedMemAllocator : public MemAllocator {
public:
    ~ManagedMemAllocator() override;
    ErrorValue allocate(void** block, size_t bytes) override;
    ErrorValue free(void** block, size_t bytes) override;
    MemAllocator* clone() const override;
    std::string name() const override;  // "IlvanIP::ManagedMemAllocator"
};

// Keeps every block it ever allocated in pools by NUMA node (-1: not tied to a node) and exact block
// size, and hands a free block of the requested size out again instead of allocating. Blocks go back
// to the heap only through freeUnusedMemory or the manager's destruction. Every operation takes the
// manager's one mutex, so it may be used from any thread.
class MemoryManager : public ErrorObject {
public:
    // Block address to in-use flag, in ascending address order.
    typedef std::map<void*, bool> BlockMap;

    MemoryManager();
    ~MemoryManager() override;
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // The process-wide manager, created exactly once on first use (also under concurrent first use)
    // and destroyed at process exit.
    static MemoryManager& getInstance();

    // A free block of exactly bytes from the node's pool, or a new one; "Could not request memory."
    // with *block null when the heap has none.
    ErrorValue request(void** block, size_t bytes, int node);
    // Marks the block free again and sets *block to null; unknown blocks only give debug lines.
    // Always success.
    ErrorValue release(void** block, size_t bytes, int node);
    // Frees every block that is not in use, or every block when all is true.
    void freeUnusedMemory(bool all);

    // Number of blocks in all pools, in use or not.
    size_t getNumBlocks() const;
    // Sum of the sizes of all blocks currently allocated by the manager.
    uint64_t getTotalBytes() const;
    // Text listing of all pools.
    std::string dump() const;

private:
    typedef std::map<size_t, BlockMap*> SizeMap;
    // A huge-page-backed mapping that medium blocks are cut from one after another. It goes back to
    // the system as a whole when its last block is freed.
    struct Arena {
        char* base;
        size_t used;
        size_t live;
    };

    void* allocMemory(size_t bytes);
    void* allocateBlock(size_t bytes);
    void freeBlock(void* block, size_t bytes);
    void* cutFromArena(size_t bytes);
    void returnToArena(void* block);
    size_t countBlocksLocked() const;
    void freeUnusedLocked(bool all);

    std::map<int, SizeMap> mPools;
    std::vector<Arena> mArenas;
    uint64_t mTotalBytes;
    mutable std::mutex mMutex;
};

}  // namespace Memory
}  // namespace Vexa
