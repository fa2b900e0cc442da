/*
 * Covers shared storage handles, the context source of a property and the counting of nested
 * binds, all without a GL context. Small fakes stand in for GPU objects and record what reaches
 * them. Copies of a handle hold one storage, and the last holder deletes it. A bindable passes
 * only the outermost bind and unbind on to the concrete object. The destruction counter is static,
 * so tests that check it reset it first.
 */
#include "gl/KelmoStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A storage that counts its destructions.
struct CountingStorage : kelmoManagedStorage {
    // Static, because it is read after the storage is gone, and atomic, because handles are
    // dropped on several threads.
    static std::atomic<int> destroyed;
    ~CountingStorage() override { ++destroyed; }
};
std::atomic<int> CountingStorage::destroyed{0};

using Handle = kelmoStorageProperty<CountingStorage>;

// The second using declaration makes the storage accessor public, so tests can compare pointers
// and read the count.
struct HandleProbe : Handle {
    using Handle::Handle;
    using Handle::storage;
};

TEST(KelmoStorageProperty, CopiesShareTheStorageAndTheLastOneDeletesIt) {
    CountingStorage::destroyed = 0;
    // On the heap, so that the original can be deleted while its copy lives on.
    auto* first = new HandleProbe(new CountingStorage);
    CountingStorage* storage = first->storage();
    EXPECT_EQ(storage->getRefCount(), 1u);
    {
        HandleProbe copy(*first);
        EXPECT_EQ(copy.storage(), storage);
        EXPECT_EQ(storage->getRefCount(), 2u);
        delete first;
        EXPECT_EQ(CountingStorage::destroyed, 0);
        // Still readable through the raw pointer, because the copy holds the last reference.
        EXPECT_EQ(storage->getRefCount(), 1u);
    }
    EXPECT_EQ(CountingStorage::destroyed, 1);
}

TEST(KelmoStorageProperty, AssignmentReleasesTheOldStorageAndSelfAssignmentKeepsIt) {
    CountingStorage::destroyed = 0;
    HandleProbe a(new CountingStorage);
    HandleProbe b(new CountingStorage);
    CountingStorage* kept = a.storage();
    // With a count of 1, releasing the old storage before taking the new one would delete the very
    // object being assigned.
    a = a;
    EXPECT_EQ(a.storage(), kept);
    EXPECT_EQ(kept->getRefCount(), 1u);
    // b's own storage drops from 1 to 0 and is deleted, while the shared one rises from 1 to 2.
    b = a;
    EXPECT_EQ(CountingStorage::destroyed, 1) << "b's own storage had no other holder";
    EXPECT_EQ(b.storage(), kept);
    EXPECT_EQ(kept->getRefCount(), 2u);
}

TEST(KelmoStorageProperty, DescribePrintsTypeLabelAndCount) {
    HandleProbe a(new CountingStorage);
    HandleProbe b(a);
    testing::internal::CaptureStdout();
    a.describe("input");
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "(anonymous namespace)::CountingStorage - input [ref count 2]\n");
}

TEST(KelmoStorageProperty, CopiesMadeAndDroppedOnManyThreadsDeleteOnce) {
    CountingStorage::destroyed = 0;
    {
        HandleProbe origin(new CountingStorage);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // Each pass adds and drops two references, 32000 of each over 8 threads. A lost update
            // would leave a count other than 1 or delete the storage early, since origin holds its
            // reference throughout.
            threads.emplace_back([&origin] {
                for (int i = 0; i < 2000; ++i) {
                    HandleProbe copy(origin);
                    HandleProbe other(copy);
                }
            });
        }
        // The threads use origin by reference, so they must end before the block does.
        for (std::thread& t : threads) {
            t.join();
        }
        EXPECT_EQ(origin.storage()->getRefCount(), 1u);
        EXPECT_EQ(CountingStorage::destroyed, 0);
    }
    EXPECT_EQ(CountingStorage::destroyed, 1);
}

TEST(KelmoGpuProperty, AssignmentKeepsTheContextSource) {
    // Made-up addresses that serve for identity alone and must never be dereferenced.
    auto* sourceA = reinterpret_cast<GlContextSource*>(0x10);
    auto* sourceB = reinterpret_cast<GlContextSource*>(0x20);
    kelmo::GpuProperty a(sourceA);
    kelmo::GpuProperty b(sourceB);
    a = b;
    EXPECT_EQ(a.getContext(), sourceA);
    // Unlike assignment, copy construction does take over the other's source.
    kelmo::GpuProperty c(b);
    EXPECT_EQ(c.getContext(), sourceB);
}

// A bindable object that records the concrete calls and fails them on request.
class FakeBindable : public kelmo::BindableProperty {
public:
    std::vector<int> binds;
    std::vector<int> unbinds;
    bool failBind = false;
    bool failUnbind = false;

protected:
    ErrorValue doBind(std::int32_t unit) override {
        // Recorded before the outcome is chosen, so refused attempts appear in the list too.
        binds.push_back(unit);
        return failBind ? ErrorValue("bind refused") : ErrorValue();
    }
    ErrorValue doUnbind(std::int32_t unit) override {
        unbinds.push_back(unit);
        return failUnbind ? ErrorValue("unbind refused") : ErrorValue();
    }
};

TEST(KelmoBindableProperty, NestedBindsOnOneUnitReachTheObjectOnce) {
    FakeBindable b;
    EXPECT_FALSE(b.bind(3).isError());
    EXPECT_FALSE(b.bind(3).isError());
    EXPECT_EQ(b.getBindCount(), 2);
    // Braces make a list with the single element 3, not three zeros.
    EXPECT_EQ(b.binds, std::vector<int>{3});
    EXPECT_FALSE(b.unbind().isError());
    // The count went from 2 to 1, so the object must not hear of it yet.
    EXPECT_TRUE(b.unbinds.empty());
    EXPECT_FALSE(b.unbind().isError());
    EXPECT_EQ(b.unbinds, std::vector<int>{3});
    EXPECT_EQ(b.getBindCount(), 0);
    // Unit 0 is also a real unit, so only the bind count tells whether something is bound.
    EXPECT_EQ(b.getBoundUnit(), 0);
}

TEST(KelmoBindableProperty, BindOnASecondUnitFailsAndKeepsTheFirstBinding) {
    FakeBindable b;
    ASSERT_FALSE(b.bind(1).isError());
    const ErrorValue err = b.bind(2);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg(), "Error binding texture.\n  - Property is already bound on a different unit.");
    EXPECT_EQ(b.getBindCount(), 1);
    EXPECT_EQ(b.getBoundUnit(), 1);
    // Unit 2 is missing here: the conflict is found before the concrete bind is called.
    EXPECT_EQ(b.binds, std::vector<int>{1});
}

TEST(KelmoBindableProperty, AFailedBindIsNotCounted) {
    FakeBindable b;
    b.failBind = true;
    const ErrorValue err = b.bind(4);
    EXPECT_EQ(err.getMsg(), "Error binding texture.\n  - bind refused");
    EXPECT_EQ(b.getBindCount(), 0);
    EXPECT_EQ(b.getBoundUnit(), 0);
    // Nothing is bound, so nothing is undone; the next bind reaches the object again.
    EXPECT_FALSE(b.unbind().isError());
    EXPECT_TRUE(b.unbinds.empty());
    b.failBind = false;
    EXPECT_FALSE(b.bind(5).isError());
    EXPECT_EQ(b.binds, (std::vector<int>{4, 5}));
}

TEST(KelmoBindableProperty, UnbindWhenNotBoundDoesNothing) {
    FakeBindable b;
    EXPECT_FALSE(b.unbind().isError());
    EXPECT_FALSE(b.unbind().isError());
    EXPECT_TRUE(b.unbinds.empty());
}

TEST(KelmoBindableProperty, AFailedUnbindStillEndsTheBinding) {
    FakeBindable b;
    b.failUnbind = true;
    ASSERT_FALSE(b.bind(0).isError());
    EXPECT_EQ(b.unbind().getMsg(), "Error unbinding texture.\n  - unbind refused");
    // The binding counts as ended in spite of the error, so a further unbind has nothing to undo.
    EXPECT_EQ(b.getBindCount(), 0);
}

TEST(KelmoBindableProperty, CopiesShareOneBindCount) {
    FakeBindable a;
    ASSERT_FALSE(a.bind(2).isError());
    FakeBindable b(a);
    EXPECT_EQ(b.getBindCount(), 1);
    // The copy is refused unit 3 because the original's bind on unit 2 counts for both.
    EXPECT_TRUE(b.bind(3).isError());
}

TEST(KelmoScopedBind, BindsForItsLifetimeAndThrowsWhenTheBindFails) {
    FakeBindable b;
    {
        kelmo::scoped_bind guard(b, 6);
        EXPECT_EQ(b.getBindCount(), 1);
        // At the end of the block the inner guard goes first, taking the count from 2 to 1, and
        // the outer one takes it to 0, so the object sees one unbind.
        kelmo::scoped_bind inner(b, 6);
        EXPECT_EQ(b.getBindCount(), 2);
    }
    EXPECT_EQ(b.getBindCount(), 0);
    EXPECT_EQ(b.binds, std::vector<int>{6});
    EXPECT_EQ(b.unbinds, std::vector<int>{6});
    {
        kelmo::scoped_bind onZero(b);
        EXPECT_EQ(b.getBoundUnit(), 0);
    }
    b.failBind = true;
    try {
        kelmo::scoped_bind guard(b, 1);
        FAIL() << "no throw";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "Error binding texture.\n  - bind refused");
    }
    EXPECT_EQ(b.getBindCount(), 0);
    // The two entries are units 6 and 0 from the earlier guards. A constructor that throws leaves
    // no object behind, so no destructor runs for the failed guard.
    EXPECT_EQ(b.unbinds.size(), 2u) << "a failed guard must not unbind";
}

} // namespace
