/*
 * Checks who owns a block of memory. A descriptor built with an allocator clones it, allocates
 * through the clone and gives both back when destroyed, while one built on a caller's buffer holds
 * no allocator. The recording allocator counts clones, allocations and frees, and can be told to
 * fail at cloning or at allocating.
 */
#include "imagelib/MemDescriptor.h"

#include <gtest/gtest.h>

#include "imagelib/ImgTestSupport.h"

using Orvik::MatrixMemDescriptor;

TEST(MemDescriptor, AllocatesThroughAnOwnedCloneAndFreesWithTheSameSize) {
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    {
        MatrixMemDescriptor d(1000, alloc);
        EXPECT_NE(d.block(), nullptr);
        EXPECT_EQ(d.size(), 1000u);
        EXPECT_NE(d.allocator(), &alloc);
        // The test's own allocator counts as one, so the descriptor's clone makes two.
        EXPECT_EQ(alloc.record().liveClones, 2);
        EXPECT_EQ(alloc.record().allocations, 1);
        // Allocating sets the block and its size but no first element or row stride.
        EXPECT_EQ(d.data(), nullptr);
        EXPECT_EQ(d.bps(), 0);
    }
    EXPECT_EQ(alloc.record().frees, 1);
    EXPECT_EQ(alloc.record().liveClones, 1);
    EXPECT_EQ(alloc.record().sizes, std::vector<size_t>{1000});
}

TEST(MemDescriptor, FailuresOfCloneAndAllocation) {
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    alloc.record().nullClone = true;
    EXPECT_EQ(imgtest::thrownMessage([&] { MatrixMemDescriptor d(10, alloc); }), "failed to create allocator");

    // Cloning has to work again, or the second failure would never get as far as the allocation.
    alloc.record().nullClone = false;
    alloc.record().refuse = true;
    EXPECT_EQ(imgtest::thrownMessage([&] { MatrixMemDescriptor d(10, alloc); }),
              "failed to allocate memory: refused 10 bytes");
    // The clone of the failed descriptor is gone again.
    EXPECT_EQ(alloc.record().liveClones, 1);
}

TEST(MemDescriptor, ForeignBufferIsRecordedAndNeverFreed) {
    unsigned char buffer[64] = {};
    {
        MatrixMemDescriptor d(buffer, sizeof buffer);
        EXPECT_EQ(d.block(), buffer);
        EXPECT_EQ(d.size(), 64u);
        EXPECT_EQ(d.allocator(), nullptr);
    }
    // Under AddressSanitizer a free of a stack buffer would have aborted the test.
    SUCCEED();
}

TEST(MemDescriptor, StandardAllocatorBlockIsUsable) {
    Vexa::Memory::StandardMemAllocator alloc;
    MatrixMemDescriptor d(4096, alloc);
    ASSERT_NE(d.block(), nullptr);
    static_cast<unsigned char*>(d.block())[4095] = 1;
}
