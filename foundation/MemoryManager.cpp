#include "foundation/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Vexa {
namespace Memory {

MemAllocator::~MemAllocator() {}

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
                    std::free(block.first);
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
    void* memory = std::malloc(bytes);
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
                    std::free(it->first);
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
