#include "foundation/MemoryManager.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Vexa {
namespace Memory {

namespace {

// Blocks of this size and above (frames, planes, working images) are mapped from the system (on their
// own, or cut from an arena) and unmapped when the manager frees them, so their pages go back to the
// system at once. Through malloc they would raise the C library's mapping threshold with their first
// free; from then on such blocks come from heaps that keep their pages after free, and a process that
// has destroyed every decoder would stay tens of megabytes larger. The blocks are pooled, so mapping
// costs nothing per frame. Under AddressSanitizer every block stays a heap block, whose bounds the
// sanitizer guards.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMapThreshold = ~static_cast<size_t>(0);
#else
constexpr size_t kMapThreshold = 256 * 1024;
#endif
// Blocks of at least one huge page start on a huge-page boundary and ask for huge pages: a frame
// then takes a few dozen page faults instead of thousands, and unmapping it at a decoder's end takes
// well under a millisecond instead of several. Where the system gives none, ordinary pages serve.
constexpr size_t kHugePage = 2 * 1024 * 1024;
// Blocks between the mapping threshold and one huge page (the per-thread working images of the
// stripe processors, a few dozen per decoder) are cut from arenas of this size. Mapped one by one,
// each would take ordinary pages, and unmapping a few dozen of them at a decoder's end costs several
// milliseconds; an arena takes huge pages and goes back in a handful of them.
constexpr size_t kArenaBytes = 16 * kHugePage;
constexpr size_t kArenaAlignment = 4096;

void* mapBlock(size_t bytes) {
    if (bytes < kHugePage) {
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return memory == MAP_FAILED ? nullptr : memory;
    }
    if (bytes > ~static_cast<size_t>(0) - kHugePage) return nullptr;
    // Over-allocate by one huge page, then give back the unaligned head and the tail beyond the
    // block's own pages, so that munmap(block, bytes) later removes exactly what is left.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = (bytes + page - 1) / page * page;
    const size_t mapped = length + kHugePage;
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t aligned = (start + kHugePage - 1) & ~static_cast<uintptr_t>(kHugePage - 1);
    if (aligned > start) munmap(memory, aligned - start);
    const size_t tail = mapped - (aligned - start) - length;
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

}  // namespace

void* mapWorkingMemory(size_t bytes) {
    if (bytes == 0) bytes = 1;
#if defined(__SANITIZE_ADDRESS__)
    return std::malloc(bytes);
#else
    return mapBlock(bytes);
#endif
}

void unmapWorkingMemory(void* block, size_t bytes) {
    if (block == nullptr) return;
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
    std::free(block);
#else
    munmap(block, bytes == 0 ? 1 : bytes);
#endif
}

MemAllocator::~MemAllocator() {}

// ---------------------------------------------------------------------------------------------
// Block sources of the manager. The size decides how a block was obtained: blocks are kept and freed
// under their exact size. Called with the manager's mutex held.

void* MemoryManager::allocateBlock(size_t bytes) {
    if (bytes < kMapThreshold) return std::malloc(bytes);
    if (bytes < kHugePage) return cutFromArena(bytes);
    return mapBlock(bytes);
}

void MemoryManager::freeBlock(void* block, size_t bytes) {
    if (bytes < kMapThreshold) {
        std::free(block);
    } else if (bytes < kHugePage) {
        returnToArena(block);
    } else {
        munmap(block, bytes);
    }
}

void* MemoryManager::cutFromArena(size_t bytes) {
    const size_t length = (bytes + kArenaAlignment - 1) / kArenaAlignment * kArenaAlignment;
    // Only the newest arena has room: the older ones were filled before it was mapped.
    if (mArenas.empty() || kArenaBytes - mArenas.back().used < length) {
        char* base = static_cast<char*>(mapBlock(kArenaBytes));
        if (base == nullptr) return nullptr;
        mArenas.push_back(Arena{base, 0, 0});
    }
    Arena& arena = mArenas.back();
    char* block = arena.base + arena.used;
    arena.used += length;
    ++arena.live;
    return block;
}

void MemoryManager::returnToArena(void* block) {
    char* address = static_cast<char*>(block);
    for (size_t i = 0; i < mArenas.size(); ++i) {
        Arena& arena = mArenas[i];
        if (address < arena.base || address >= arena.base + kArenaBytes) continue;
        if (--arena.live == 0) {
            munmap(arena.base, kArenaBytes);
            mArenas.erase(mArenas.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
    logError("freeBlock: block %p belongs to no arena", block);
}

// ---------------------------------------------------------------------------------------------
StandardMemAllocator::~StandardMemAllocator() {}

ErrorValue StandardMemAllocator::allocate(void** block, size_t bytes) {
    void* memory = std::malloc(bytes);
    if (block != nullptr) {
        *block = memory;
    }
    if (memory == nullptr || block == nullptr) {
        if (block == nullptr) {
            std::free(memory);
        }
        return ErrorValue("Failed to allocate memory of %zu bytes", bytes);
    }
    return ErrorValue();
}

ErrorValue StandardMemAllocator::free(void** block, size_t) {
    if (block != nullptr && *block != nullptr) {
        std::free(*block);
        *block = nullptr;
    }
    return ErrorValue();
}

MemAllocator* StandardMemAllocator::clone() const { return new StandardMemAllocator(); }

std::string StandardMemAllocator::name() const { return "VexaMem::StandardMemAllocator"; }

// ---------------------------------------------------------------------------------------------
WorkingMemAllocator::~WorkingMemAllocator() {}

ErrorValue WorkingMemAllocator::allocate(void** block, size_t bytes) {
    if (block == nullptr) return ErrorValue("Failed to allocate memory of %zu bytes", bytes);
    *block = mapWorkingMemory(bytes);
    if (*block == nullptr) return ErrorValue("Failed to allocate memory of %zu bytes", bytes);
    return ErrorValue();
}

ErrorValue WorkingMemAllocator::free(void** block, size_t bytes) {
    if (block != nullptr && *block != nullptr) {
        unmapWorkingMemory(*block, bytes);
        *block = nullptr;
    }
    return ErrorValue();
}

MemAllocator* WorkingMemAllocator::clone() const {
    return new WorkingMemAllocator();
}

std::string WorkingMemAllocator::name() const {
    return "VexaMem::WorkingMemAllocator";
}

// ---------------------------------------------------------------------------------------------
ManagedMemAllocator::~ManagedMemAllocator() {}

ErrorValue ManagedMemAllocator::allocate(void** block, size_t bytes) {
    return MemoryManager::getInstance().request(block, bytes, -1);
}

ErrorValue ManagedMemAllocator::free(void** block, size_t bytes) {
    return MemoryManager::getInstance().release(block, bytes, -1);
}

MemAllocator* ManagedMemAllocator::clone() const { return new ManagedMemAllocator(); }

std::string ManagedMemAllocator::name() const { return "IlvanIP::ManagedMemAllocator"; }

// ---------------------------------------------------------------------------------------------
MemoryManager::MemoryManager() : ErrorObject(0, "MemoryManager"), mPools(), mTotalBytes(0) {}

MemoryManager::~MemoryManager() {
    std::lock_guard<std::mutex> guard(mMutex);
    freeUnusedLocked(false);
    if (mTotalBytes != 0) {
        logDebug("~MemoryManager: %llu bytes still in use", static_cast<unsigned long long>(mTotalBytes));
    }
    for (auto& node : mPools) {
        for (auto& size : node.second) {
            BlockMap* blocks = size.second;
            if (blocks != nullptr && !blocks->empty()) {
                logDebug("~MemoryManager: found unreleased memory block");
                for (auto& block : *blocks) {
                    freeBlock(block.first, size.first);
                }
            }
            delete blocks;
            size.second = nullptr;
        }
    }
    mPools.clear();
}

MemoryManager& MemoryManager::getInstance() {
    // Initialisation of a function-local static runs exactly once, also when threads race for it.
    static MemoryManager manager;
    return manager;
}

void* MemoryManager::allocMemory(size_t bytes) {
    void* memory = allocateBlock(bytes);
    if (memory == nullptr) {
        logError("allocMemory: out of memory");
        return nullptr;
    }
    mTotalBytes += bytes;
    return memory;
}

ErrorValue MemoryManager::request(void** block, size_t bytes, int node) {
    if (block == nullptr) {
        return ErrorValue("Could not request memory.");
    }
    void* result = nullptr;
    {
        std::lock_guard<std::mutex> guard(mMutex);
        BlockMap*& blocks = mPools[node][bytes];
        if (blocks != nullptr && !blocks->empty()) {
            for (auto& entry : *blocks) {
                if (!entry.second) {
                    entry.second = true;
                    result = entry.first;
                    break;
                }
            }
            if (result == nullptr) {
                result = allocMemory(bytes);
                if (result != nullptr) {
                    (*blocks)[result] = true;
                }
            }
        } else {
            result = allocMemory(bytes);
            if (result != nullptr) {
                if (blocks == nullptr) {
                    blocks = new BlockMap();
                }
                (*blocks)[result] = true;
            }
        }
    }
    *block = result;
    if (result == nullptr) {
        return ErrorValue("Could not request memory.");
    }
    return ErrorValue();
}

ErrorValue MemoryManager::release(void** block, size_t bytes, int node) {
    if (block == nullptr) {
        return ErrorValue();
    }
    std::lock_guard<std::mutex> guard(mMutex);
    SizeMap& sizes = mPools[node];
    auto sizeEntry = sizes.find(bytes);
    if (sizeEntry == sizes.end()) {
        return ErrorValue();
    }
    BlockMap* blocks = sizeEntry->second;
    if (blocks == nullptr || blocks->empty()) {
        logDebug("releaseMemory: cannot release unmanaged memory %p of size %zu on node %d", *block, bytes, node);
        return ErrorValue();
    }
    auto found = blocks->find(*block);
    if (found == blocks->end()) {
        logDebug("releaseMemory: memory block %p of size %zu not found", *block, bytes);
        return ErrorValue();
    }
    found->second = false;
    *block = nullptr;
    return ErrorValue();
}

void MemoryManager::freeUnusedLocked(bool all) {
    for (auto& node : mPools) {
        for (auto& size : node.second) {
            BlockMap* blocks = size.second;
            if (blocks == nullptr) {
                continue;
            }
            for (auto it = blocks->begin(); it != blocks->end();) {
                if (all || !it->second) {
                    freeBlock(it->first, size.first);
                    mTotalBytes -= size.first;
                    it = blocks->erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
}

void MemoryManager::freeUnusedMemory(bool all) {
    std::lock_guard<std::mutex> guard(mMutex);
    freeUnusedLocked(all);
}

size_t MemoryManager::countBlocksLocked() const {
    size_t count = 0;
    for (const auto& node : mPools) {
        for (const auto& size : node.second) {
            if (size.second != nullptr) {
                count += size.second->size();
            }
        }
    }
    return count;
}

size_t MemoryManager::getNumBlocks() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return countBlocksLocked();
}

uint64_t MemoryManager::getTotalBytes() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mTotalBytes;
}

std::string MemoryManager::dump() const {
    constexpr uint64_t kMB = 1048576;
    std::ostringstream out;
    std::lock_guard<std::mutex> guard(mMutex);
    // Count, total and listing come from one snapshot.
    out << "\n====================  managed memory =====================\n";
    out << "Total number of allocated blocks: " << countBlocksLocked() << "\n";
    out << "Total allocated bytes: " << mTotalBytes << " (" << (mTotalBytes / kMB) << " MB)\n\n";
    for (const auto& node : mPools) {
        if (node.first == -1) {
            out << "Not NUMA allocated memory:\n";
        } else {
            out << "NUMA node " << node.first << ":\n";
        }
        for (const auto& size : node.second) {
            out << "memory blocks of size " << size.first << " bytes (" << (size.first / kMB) << " MB)\n";
            if (size.second == nullptr) {
                continue;
            }
            size_t number = 0;
            for (const auto& block : *size.second) {
                char address[32];
                std::snprintf(address, sizeof(address), "%p", block.first);
                out << number << "\tPointer " << address << ", used " << (block.second ? 1 : 0) << "\n";
                ++number;
            }
        }
    }
    out << "================== end of managed memory ==================\n";
    return out.str();
}

}  // namespace Memory
}  // namespace Vexa
