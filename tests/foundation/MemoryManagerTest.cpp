/*
 * Tests the allocators and the manager that keeps released blocks for reuse. A request looks for a
 * free block of the same size and node and allocates one if there is none; a release puts the
 * block back in its pool and sets the caller's pointer to null, and freeUnusedMemory or the
 * manager's end frees it. Because pointers are nulled, a test that needs an address later saves it
 * before the release. The single-instance test goes through ManagedMemAllocator objects, which
 * share one manager.
 */
#include "foundation/MemoryManager.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"

namespace {

using Vexa::Memory::ManagedMemAllocator;
using Vexa::Memory::MemAllocator;
using Vexa::Memory::MemoryManager;
using Vexa::Memory::StandardMemAllocator;

// Uses %p, as the expected log and dump lines need the address spelled the same way as the manager
// prints it.
std::string pointerText(void* p) {
    char text[32];
    std::snprintf(text, sizeof(text), "%p", p);
    return text;
}

TEST(MemAllocator, NamesAndClones) {
    StandardMemAllocator standard;
    ManagedMemAllocator managed;
    EXPECT_EQ(standard.name(), "VexaMem::StandardMemAllocator");
    EXPECT_EQ(managed.name(), "IlvanIP::ManagedMemAllocator");
    std::unique_ptr<MemAllocator> a(standard.clone());
    std::unique_ptr<MemAllocator> b(managed.clone());
    EXPECT_NE(dynamic_cast<StandardMemAllocator*>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<ManagedMemAllocator*>(b.get()), nullptr);
}

TEST(MemAllocator, StandardAllocatesAndFrees) {
    StandardMemAllocator allocator;
    void* block = nullptr;
    ASSERT_FALSE(allocator.allocate(&block, 4096).isError());
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, 4096);
    // The size passed here is 0 and not the 4096 allocated: the standard allocator frees the block
    // regardless and nulls the pointer.
    EXPECT_FALSE(allocator.free(&block, 0).isError());
    EXPECT_EQ(block, nullptr);
    EXPECT_FALSE(allocator.free(&block, 4096).isError());  // null block: nothing to do
}

TEST(MemAllocator, StandardReportsExhaustion) {
    StandardMemAllocator allocator;
    // Starts non-null so that the last check proves a failed allocation writes null and leaves no
    // old address behind.
    void* block = &allocator;
    const size_t huge = static_cast<size_t>(-1) / 2;
    ErrorValue e = allocator.allocate(&block, huge);
    EXPECT_TRUE(e.isError());
    EXPECT_EQ(e.getMsg(), "Failed to allocate memory of " + std::to_string(huge) + " bytes");
    EXPECT_EQ(block, nullptr);
}

TEST(MemoryManager, ReusesBlocksByExactSize) {
    MemoryManager manager;
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_FALSE(manager.request(&first, 1000, -1).isError());
    ASSERT_FALSE(manager.request(&second, 1000, -1).isError());
    ASSERT_NE(first, second);
    EXPECT_EQ(manager.getTotalBytes(), 2000u);

    void* keep = first;
    ASSERT_FALSE(manager.release(&first, 1000, -1).isError());
    EXPECT_EQ(first, nullptr);

    void* smaller = nullptr;
    ASSERT_FALSE(manager.request(&smaller, 999, -1).isError());
    EXPECT_NE(smaller, keep);  // never a 1000-byte block for 999 bytes

    void* third = nullptr;
    ASSERT_FALSE(manager.request(&third, 1000, -1).isError());
    EXPECT_EQ(third, keep);
    // 1000 + 1000 + 999 bytes in 3 blocks: the last request took a pooled block, so neither count
    // grew.
    EXPECT_EQ(manager.getTotalBytes(), 2999u);
    EXPECT_EQ(manager.getNumBlocks(), 3u);

    // Pools are per node as well.
    manager.release(&third, 1000, -1);
    void* onNode = nullptr;
    // The free 1000-byte block belongs to node -1, so a request for node 0 gets a fourth block.
    ASSERT_FALSE(manager.request(&onNode, 1000, 0).isError());
    EXPECT_NE(onNode, keep);
    EXPECT_EQ(manager.getNumBlocks(), 4u);
}

TEST(MemoryManager, FirstFreeBlockInAddressOrder) {
    MemoryManager manager;
    std::vector<void*> blocks(4, nullptr);
    for (void*& b : blocks) {
        ASSERT_FALSE(manager.request(&b, 64, -1).isError());
    }
    std::vector<void*> copy = blocks;
    for (void*& b : copy) {
        manager.release(&b, 64, -1);
    }
    std::set<void*> sorted(blocks.begin(), blocks.end());
    void* again = nullptr;
    manager.request(&again, 64, -1);
    // The set orders by address, so its first element is the lowest of the four blocks, all of
    // them free before this request.
    EXPECT_EQ(again, *sorted.begin());
}

TEST(MemoryManager, ReleaseOfUnknownBlocksOnlyLogsAtDebug) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    MemoryManager manager;
    int local = 0;
    void* foreign = &local;

    // No entry of that size: nothing at all.
    EXPECT_FALSE(manager.release(&foreign, 10, -1).isError());
    EXPECT_EQ(foreign, &local);
    EXPECT_TRUE(capture.lines().empty());

    void* block = nullptr;
    // Creates the entry for size 10, so that the same foreign pointer now counts as not found in
    // an existing pool.
    manager.request(&block, 10, -1);
    EXPECT_FALSE(manager.release(&foreign, 10, -1).isError());
    EXPECT_EQ(foreign, &local);

    // An entry whose pool was emptied by freeUnusedMemory.
    void* other = nullptr;
    manager.request(&other, 20, -1);
    manager.release(&other, 20, -1);
    // Frees the one block of size 20 but leaves its empty entry, which gives the second message;
    // the block of size 10 is in use and stays.
    manager.freeUnusedMemory(false);
    EXPECT_FALSE(manager.release(&foreign, 20, -1).isError());

    const std::vector<std::string> expected = {
        " DBG: MemoryManager::releaseMemory: memory block " + pointerText(&local) + " of size 10 not found\n",
        " DBG: MemoryManager::releaseMemory: cannot release unmanaged memory " + pointerText(&local) +
            " of size 20 on node -1\n",
    };
    EXPECT_EQ(capture.bodies(), expected);

    capture.clear();
    getLogger()->setDebugEnabled(false);
    manager.release(&foreign, 10, -1);
    getLogger()->setDebugEnabled(true);
    EXPECT_TRUE(capture.lines().empty());
    // Handed back because a manager that ends with blocks in use writes debug lines.
    manager.release(&block, 10, -1);
}

TEST(MemoryManager, FreeUnusedMemory) {
    MemoryManager manager;
    void* a = nullptr;
    void* b = nullptr;
    manager.request(&a, 100, -1);
    manager.request(&b, 100, -1);
    manager.release(&a, 100, -1);
    // With false only a goes; b is in use and keeps its 100 bytes on the count.
    manager.freeUnusedMemory(false);
    EXPECT_EQ(manager.getNumBlocks(), 1u);
    EXPECT_EQ(manager.getTotalBytes(), 100u);

    void* c = nullptr;
    manager.request(&c, 100, -1);  // the pool's only block is in use: a new one
    EXPECT_EQ(manager.getNumBlocks(), 2u);
    // With true the blocks in use go as well, so b and c point to freed memory from here on and
    // must not be used.
    manager.freeUnusedMemory(true);
    EXPECT_EQ(manager.getNumBlocks(), 0u);
    EXPECT_EQ(manager.getTotalBytes(), 0u);
}

// Small, page-sized, mapped and huge-page-aligned blocks alike: every byte is usable, a released
// block comes back at its address, and freeing leaves nothing behind (the sanitizers see any block
// freed the wrong way).
TEST(MemoryManager, BlocksOfEverySizeClass) {
    MemoryManager manager;
    for (const size_t bytes : {size_t(100), size_t(300 * 1024), size_t(2 * 1024 * 1024), size_t(3 * 1024 * 1024 + 5)}) {
        void* block = nullptr;
        ASSERT_FALSE(manager.request(&block, bytes, -1).isError()) << bytes;
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xa5, bytes);
        void* kept = block;
        manager.release(&block, bytes, -1);
        ASSERT_FALSE(manager.request(&block, bytes, -1).isError());
        EXPECT_EQ(block, kept) << bytes;
        // The byte written before the release is still there: neither release nor request cleared
        // the block, so a caller cannot expect zeros.
        EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0xa5) << bytes;
        manager.release(&block, bytes, -1);
    }
    EXPECT_EQ(manager.getNumBlocks(), 4u);
    manager.freeUnusedMemory(false);
    EXPECT_EQ(manager.getNumBlocks(), 0u);
    EXPECT_EQ(manager.getTotalBytes(), 0u);
}

// Medium blocks (between the mapping threshold and a huge page) share arenas: many of them at once do
// not overlap, every byte of each is usable, and once all are freed their memory is unmapped.
// The first page of every block is no longer mapped: mincore fails with ENOMEM on such a range. Under
// AddressSanitizer the blocks are heap blocks, which stay mapped.
void expectUnmapped(const std::vector<void*>& blocks) {
#if !defined(__SANITIZE_ADDRESS__)
    unsigned char residency = 0;
    for (void* b : blocks) {
        // mincore wants a page-aligned address, so the low 12 bits are cleared: 0x12345 becomes
        // 0x12000. This takes pages to be 4096 bytes.
        void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(b) & ~static_cast<uintptr_t>(4095));
        EXPECT_EQ(mincore(page, 4096, &residency), -1);
        EXPECT_EQ(errno, ENOMEM);
    }
#else
    (void)blocks;
#endif
}

TEST(MemoryManager, MediumBlocksShareArenasAndGoBackWhenAllAreFree) {
    MemoryManager manager;
    const size_t bytes = 789183;             // a debayer stripe's working plane at 2880 x 1620 on 15 threads
    // 48 blocks of 789183 bytes are 37880784 bytes, about 36 MiB.
    std::vector<void*> blocks(48, nullptr);  // more than one arena's worth
    for (size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_FALSE(manager.request(&blocks[i], bytes, -1).isError());
        // Each block is filled with its own index, and the check waits until all are filled, so an
        // overlap at either end would show as another block's number.
        std::memset(blocks[i], static_cast<int>(i), bytes);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const unsigned char* b = static_cast<const unsigned char*>(blocks[i]);
        EXPECT_EQ(b[0], static_cast<unsigned char>(i)) << i;
        EXPECT_EQ(b[bytes - 1], static_cast<unsigned char>(i)) << i;
    }
    std::vector<void*> kept = blocks;
    for (void*& b : blocks) manager.release(&b, bytes, -1);
    // release only puts the blocks back in the pool; they are unmapped here, so expectUnmapped has
    // to come after.
    manager.freeUnusedMemory(false);
    EXPECT_EQ(manager.getTotalBytes(), 0u);
    expectUnmapped(kept);
}

// Working memory that a thread asked for goes back to the system as soon as another thread frees it,
// whatever the C library's thresholds: both through the vector allocator and the image allocator.
TEST(WorkingMemory, BlocksOfAnotherThreadGoBackToTheSystemWhenFreed) {
    std::unique_ptr<Vexa::Memory::WorkingVector<uint32_t>> rows;
    void* image = nullptr;
    Vexa::Memory::WorkingMemAllocator allocator;
    const size_t imageBytes = 135231;  // a downscaler band of 2880 columns
    // The join follows at once, so the two threads do not work in parallel: what counts is that
    // the memory is requested by another thread than the one that frees it. An ASSERT inside
    // leaves the lambda, not the test, hence the null check after the join.
    std::thread([&] {
        rows = std::make_unique<Vexa::Memory::WorkingVector<uint32_t>>(69120, 7u);  // a debayer ring
        ASSERT_FALSE(allocator.allocate(&image, imageBytes).isError());
        std::memset(image, 0x5a, imageBytes);
    }).join();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ((*rows)[0], 7u);
    EXPECT_EQ(rows->back(), 7u);
    EXPECT_EQ(static_cast<const unsigned char*>(image)[imageBytes - 1], 0x5a);
    // Both addresses are taken before the frees, since reset and free take them away from rows and
    // image.
    void* const blocks[2] = {rows->data(), image};
    rows.reset();
    EXPECT_FALSE(allocator.free(&image, imageBytes).isError());
    EXPECT_EQ(image, nullptr);
    EXPECT_FALSE(allocator.free(&image, imageBytes).isError());  // null block: nothing to do
    expectUnmapped({blocks[0], blocks[1]});
    EXPECT_EQ(allocator.name(), "VexaMem::WorkingMemAllocator");
    EXPECT_NE(dynamic_cast<Vexa::Memory::WorkingMemAllocator*>(std::unique_ptr<MemAllocator>(allocator.clone()).get()),
              nullptr);
    void* none = &allocator;
    EXPECT_TRUE(allocator.allocate(&none, static_cast<size_t>(-1) / 2).isError());
    EXPECT_EQ(none, nullptr);
}

TEST(MemoryManager, DumpText) {
    MemoryManager manager;
    const std::string header = "\n====================  managed memory =====================\n";
    const std::string footer = "================== end of managed memory ==================\n";
    EXPECT_EQ(manager.dump(), header + "Total number of allocated blocks: 0\nTotal allocated bytes: 0 (0 MB)\n\n" + footer);

    void* small = nullptr;
    void* big1 = nullptr;
    void* big2 = nullptr;
    void* numa = nullptr;
    manager.request(&small, 512, -1);
    manager.request(&big1, 3u << 20, -1);
    manager.request(&big2, 3u << 20, -1);
    manager.request(&numa, 16, 2);
    // The dump lists the blocks of a pool by address, and which of the two lies lower is not
    // fixed, so the test sorts them itself.
    void* lowBig = big1 < big2 ? big1 : big2;
    void* highBig = big1 < big2 ? big2 : big1;
    void* released = big2;
    manager.release(&released, 3u << 20, -1);
    const std::string lowUsed = lowBig == big2 ? "0" : "1";
    const std::string highUsed = highBig == big2 ? "0" : "1";

    // 512 + 2 * 3145728 + 16 = 6291984 bytes. MB are whole units of 1048576 with the rest dropped,
    // so 512 bytes show as 0 MB and the total as 6. Node -1 comes first under its own heading, and
    // a released block still counts in the totals.
    const std::string expected = header + "Total number of allocated blocks: 4\n" +
                                 "Total allocated bytes: 6291984 (6 MB)\n\n" +
                                 "Not NUMA allocated memory:\n" +
                                 "memory blocks of size 512 bytes (0 MB)\n" +
                                 "0\tPointer " + pointerText(small) + ", used 1\n" +
                                 "memory blocks of size 3145728 bytes (3 MB)\n" +
                                 "0\tPointer " + pointerText(lowBig) + ", used " + lowUsed + "\n" +
                                 "1\tPointer " + pointerText(highBig) + ", used " + highUsed + "\n" +
                                 "NUMA node 2:\n" +
                                 "memory blocks of size 16 bytes (0 MB)\n" +
                                 "0\tPointer " + pointerText(numa) + ", used 1\n" + footer;
    EXPECT_EQ(manager.dump(), expected);
    manager.freeUnusedMemory(true);
}

TEST(MemoryManager, DestructionFreesAndReportsBlocksInUse) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    {
        // The inner scope ends the manager's life, so its destructor has logged before the capture
        // is read.
        MemoryManager manager;
        void* used = nullptr;
        void* unused = nullptr;
        manager.request(&used, 300, -1);
        manager.request(&unused, 40, -1);
        // The 40 bytes are back in the pool, so only the 300 count as still in use.
        manager.release(&unused, 40, -1);
    }
    const std::vector<std::string> expected = {
        " DBG: MemoryManager::~MemoryManager: 300 bytes still in use\n",
        " DBG: MemoryManager::~MemoryManager: found unreleased memory block\n",
    };
    EXPECT_EQ(capture.bodies(), expected);
}

TEST(MemoryManager, ConcurrentRequestAndRelease) {
    MemoryManager manager;
    constexpr int kThreads = 8;
    constexpr int kRounds = 500;
    const size_t sizes[] = {256, 4096, 65536};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&manager, &sizes, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Thread and round together pick the size, so each thread goes through all three,
                // and threads such as 0, 3 and 6 ask for the same size in the same round.
                const size_t bytes = sizes[(t + i) % 3];
                void* block = nullptr;
                ASSERT_FALSE(manager.request(&block, bytes, -1).isError());
                // A block is held by one thread at a time: its first bytes stay ours.
                std::memset(block, t, 64);
                // Gives other threads a chance to run between the write and the check, when a
                // block handed out twice could be overwritten.
                std::this_thread::yield();
                for (int k = 0; k < 64; ++k) {
                    ASSERT_EQ(static_cast<unsigned char*>(block)[k], static_cast<unsigned char>(t));
                }
                manager.release(&block, bytes, -1);
                ASSERT_EQ(block, nullptr);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    // Never more blocks of a size than threads holding one at once.
    EXPECT_LE(manager.getNumBlocks(), static_cast<size_t>(3 * kThreads));
    // Each of the three sizes was requested and release keeps blocks in the pool, so at least one
    // block per size is left; the upper bound is 3 * 8 = 24.
    EXPECT_GE(manager.getNumBlocks(), 3u);
    manager.freeUnusedMemory(false);
    EXPECT_EQ(manager.getNumBlocks(), 0u);
    EXPECT_EQ(manager.getTotalBytes(), 0u);
}

TEST(MemoryManager, SingleInstanceUnderConcurrentFirstUse) {
    std::vector<MemoryManager*> seen(8, nullptr);
    std::vector<void*> blocks(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            // Each thread has an allocator of its own, yet all of them draw on the one manager.
            ManagedMemAllocator allocator;
            seen[i] = &MemoryManager::getInstance();
            EXPECT_FALSE(allocator.allocate(&blocks[i], 777).isError());
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), 8u);
    for (MemoryManager* m : seen) {
        EXPECT_EQ(m, seen[0]);
    }
    ManagedMemAllocator allocator;
    for (void*& b : blocks) {
        // Another allocator object, on another thread, can free the blocks because the pool
        // belongs to the shared manager.
        EXPECT_FALSE(allocator.free(&b, 777).isError());
        EXPECT_EQ(b, nullptr);
    }
    void* again = nullptr;
    allocator.allocate(&again, 777);
    EXPECT_EQ(distinct.count(again), 1u);
    allocator.free(&again, 777);
    // The single instance outlives the test, so its pooled blocks are freed here.
    MemoryManager::getInstance().freeUnusedMemory(false);
}

}  // namespace

namespace {

TEST(MemoryManager, OutOfMemoryLeavesPoolsConsistent) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    MemoryManager manager;
    const size_t huge = static_cast<size_t>(-1) / 2;
    int local = 0;
    void* block = &local;
    ErrorValue e = manager.request(&block, huge, -1);
    EXPECT_TRUE(e.isError());
    // The returned error has its own short message; the cause goes to the log as one line at error
    // level.
    EXPECT_EQ(e.getMsg(), "Could not request memory.");
    EXPECT_EQ(block, nullptr);
    // A failed request adds neither a block nor bytes, and the small request below shows that the
    // manager goes on working.
    EXPECT_EQ(manager.getNumBlocks(), 0u);
    EXPECT_EQ(manager.getTotalBytes(), 0u);
    EXPECT_EQ(capture.bodies(), std::vector<std::string>{" ERR: MemoryManager::allocMemory: out of memory\n"});

    void* fine = nullptr;
    EXPECT_FALSE(manager.request(&fine, 128, -1).isError());
    manager.release(&fine, 128, -1);
}

}  // namespace
