#include "foundation/MetaDataMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A datum whose value tells when the datum has been deleted.
struct Tracked {
    MetaDatum* datum;
    std::weak_ptr<int> alive;
};

Tracked makeDatum(const std::string& name, int value) {
    auto payload = std::make_shared<int>(value);
    Tracked t{new MetaDatum(name, boost::any(payload)), payload};
    return t;
}

int valueOf(const MetaDatum* d) { return *boost::any_cast<std::shared_ptr<int>>(d->getValue()); }

TEST(MetaDatum, ConstructionCopiesNameAndValue) {
    MetaDatum empty;
    EXPECT_EQ(empty.getName(), "");
    EXPECT_TRUE(empty.getValue().empty());
    EXPECT_EQ(empty.getRefCount(), 0);
    MetaDatum d("gain", boost::any(2.5));
    EXPECT_EQ(d.getName(), "gain");
    EXPECT_EQ(boost::any_cast<double>(d.getValue()), 2.5);
}

TEST(MetaDataMap, SharedDatumLivesUntilTheLastMapReleasesIt) {
    Tracked x = makeDatum("x", 1);
    auto a = std::make_unique<MetaDataMap>();
    a->setMetaDatum(x.datum);
    EXPECT_EQ(x.datum->getRefCount(), 1);

    MetaDataMap b;
    b = *a;
    EXPECT_EQ(x.datum->getRefCount(), 2);
    a->clear();
    EXPECT_FALSE(x.alive.expired());
    EXPECT_EQ(b.getMetaDatum("x"), x.datum);
    EXPECT_EQ(x.datum->getRefCount(), 1);
    b.clear();
    EXPECT_TRUE(x.alive.expired());
    EXPECT_EQ(b.getNumKeys(), 0u);
}

TEST(MetaDataMap, SelfAssignmentChangesNothing) {
    Tracked x = makeDatum("x", 1);
    MetaDataMap a;
    a.setMetaDatum(x.datum);
    MetaDataMap& alias = a;
    a = alias;
    EXPECT_EQ(x.datum->getRefCount(), 1);
    EXPECT_EQ(a.getNumData("x"), 1u);
}

TEST(MetaDataMap, AssignmentReplacesSharedKeysAndKeepsOthers) {
    Tracked ax = makeDatum("x", 1);
    Tracked bx = makeDatum("x", 2);
    Tracked by = makeDatum("y", 3);
    MetaDataMap a;
    a.setMetaDatum(ax.datum);
    MetaDataMap b;
    b.setMetaDatum(bx.datum);
    b.setMetaDatum(by.datum);
    b = a;
    EXPECT_TRUE(bx.alive.expired());  // b's own x was released
    EXPECT_EQ(b.getMetaDatum("x"), ax.datum);
    EXPECT_EQ(valueOf(b.getMetaDatum("y")), 3);  // keys a does not have remain
    EXPECT_EQ(b.getNumKeys(), 2u);
    EXPECT_EQ(ax.datum->getRefCount(), 2);

    // Assigning again from the same source keeps the shared datum alive.
    b = a;
    EXPECT_FALSE(ax.alive.expired());
    EXPECT_EQ(ax.datum->getRefCount(), 2);

    MetaDataMap c(a);
    EXPECT_EQ(c.getMetaDatum("x"), ax.datum);
    EXPECT_EQ(ax.datum->getRefCount(), 3);
}

TEST(MetaDataMap, SetMetaDatumReplacesTheFirstOfItsName) {
    Tracked first = makeDatum("x", 1);
    Tracked second = makeDatum("x", 2);
    MetaDataMap a;
    a.setMetaDatum(nullptr);
    EXPECT_EQ(a.getNumKeys(), 0u);
    a.setMetaDatum(first.datum);
    a.setMetaDatum(second.datum);
    EXPECT_TRUE(first.alive.expired());
    EXPECT_EQ(a.getNumData("x"), 1u);
    EXPECT_EQ(a.getMetaDatum("x"), second.datum);

    // Setting the datum the entry already holds keeps it (and its count) intact.
    a.setMetaDatum(second.datum);
    EXPECT_FALSE(second.alive.expired());
    EXPECT_EQ(second.datum->getRefCount(), 1);
    EXPECT_EQ(valueOf(a.getMetaDatum("x")), 2);

    // A datum held by another map survives being replaced here.
    MetaDataMap b(a);
    Tracked third = makeDatum("x", 3);
    b.setMetaDatum(third.datum);
    EXPECT_FALSE(second.alive.expired());
    EXPECT_EQ(second.datum->getRefCount(), 1);
    EXPECT_EQ(a.getMetaDatum("x"), second.datum);
}

TEST(MetaDataMap, MergeAppendsAfterTheReceiversData) {
    Tracked mine = makeDatum("x", 1);
    Tracked theirs = makeDatum("x", 2);
    Tracked other = makeDatum("y", 3);
    MetaDataMap a;
    a.setMetaDatum(mine.datum);
    MetaDataMap b;
    b.setMetaDatum(theirs.datum);
    b.setMetaDatum(other.datum);
    a.merge(b);
    ASSERT_EQ(a.getNumData("x"), 2u);
    EXPECT_EQ(a.getMetaDatum("x", 0), mine.datum);
    EXPECT_EQ(a.getMetaDatum("x", 1), theirs.datum);
    EXPECT_EQ(a.getMetaDatum("y"), other.datum);
    EXPECT_EQ(a.getMetaDatum("x", 2), nullptr);
    EXPECT_EQ(a.getMetaDatum("none"), nullptr);
    EXPECT_EQ(theirs.datum->getRefCount(), 2);
    b.clear();
    EXPECT_FALSE(theirs.alive.expired());
    a.clear();
    EXPECT_TRUE(theirs.alive.expired());
    EXPECT_TRUE(mine.alive.expired());
}

TEST(MetaDataMap, MergeWithSharedLockAndSelfMergeDoNotBlockOrCorrupt) {
    Tracked x = makeDatum("x", 1);
    MetaDataMap a;
    a.setMetaDatum(x.datum);
    MetaDataMap b(a);  // shares a's lock record
    a.merge(b);        // takes the same recursive lock twice
    EXPECT_EQ(a.getNumData("x"), 2u);
    EXPECT_EQ(x.datum->getRefCount(), 3);

    a.merge(a);  // reads and appends the same lists
    EXPECT_EQ(a.getNumData("x"), 4u);
    EXPECT_EQ(x.datum->getRefCount(), 5);
    a.clear();
    EXPECT_EQ(x.datum->getRefCount(), 1);
    b.clear();
    EXPECT_TRUE(x.alive.expired());
}

TEST(MetaDataMap, ConcurrentUseOfMapsSharingDataAndLocks) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 400;
    Tracked shared = makeDatum("frame", 7);
    MetaDataMap source;
    source.setMetaDatum(shared.datum);
    std::atomic<int> reads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            MetaDataMap own;  // a lock of its own
            for (int i = 0; i < kRounds; ++i) {
                MetaDataMap copy(source);  // shares the source's lock
                own.merge(copy);
                own.setMetaDatum(new MetaDatum("t" + std::to_string(t), boost::any(i)));
                copy.setMetaDatum(new MetaDatum("local", boost::any(i)));
                if (valueOf(own.getMetaDatum("frame")) == 7) {
                    reads.fetch_add(1);
                }
                if (i % 50 == 0) {
                    own.clear();  // releases shared data under a different lock than the source's
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(reads.load(), kThreads * kRounds);
    EXPECT_EQ(shared.datum->getRefCount(), 1);
    EXPECT_EQ(source.getNumKeys(), 1u);
    source.clear();
    EXPECT_TRUE(shared.alive.expired());
}

// A datum whose deletion (which runs under the lock of the map that releases it) waits until the test
// lets it go: it keeps that map's lock held for as long as the test needs.
class BlockingDatum : public MetaDatum {
public:
    BlockingDatum(std::promise<void>& entered, std::shared_future<void> leave)
        : MetaDatum("blocking", boost::any(0)), mEntered(entered), mLeave(std::move(leave)) {}
    ~BlockingDatum() override {
        mEntered.set_value();
        mLeave.wait();
    }

private:
    std::promise<void>& mEntered;
    std::shared_future<void> mLeave;
};

TEST(MetaDataMap, AssignmentWaitsForAClearThatHoldsTheReceiversLock) {
    std::promise<void> entered;
    std::promise<void> leave;
    MetaDataMap a;
    a.setMetaDatum(new BlockingDatum(entered, leave.get_future().share()));
    MetaDataMap b;
    b.setMetaDatum(new MetaDatum("y", boost::any(2)));

    std::thread clearing([&] { a.clear(); });
    entered.get_future().wait();  // the clear now holds a's lock
    auto assigned = std::async(std::launch::async, [&] { a = b; });
    // The assignment must not get in while the clear runs; give a wrong one time to show itself.
    EXPECT_EQ(assigned.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    leave.set_value();
    clearing.join();
    assigned.get();
    ASSERT_NE(a.getMetaDatum("y"), nullptr);
    EXPECT_EQ(boost::any_cast<int>(a.getMetaDatum("y")->getValue()), 2);
    EXPECT_EQ(a.getMetaDatum("y")->getRefCount(), 2);
}

TEST(MetaDataMap, OpposedTwoMapOperationsOnTwoThreadsDoNotDeadlock) {
    constexpr int kRounds = 100000;
    MetaDataMap a;
    MetaDataMap b;
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    int done = 0;
    auto run = [&](MetaDataMap& to, MetaDataMap& from) {
        for (int i = 0; i < kRounds; ++i) {
            to.merge(from);  // both maps stay empty: only the locking is exercised
        }
        std::lock_guard<std::mutex> hold(doneMutex);
        ++done;
        doneChanged.notify_all();
    };
    std::thread forward(run, std::ref(a), std::ref(b));
    std::thread backward(run, std::ref(b), std::ref(a));
    {
        std::unique_lock<std::mutex> hold(doneMutex);
        if (!doneChanged.wait_for(hold, std::chrono::seconds(20), [&] { return done == 2; })) {
            // Deadlocked threads cannot be joined: report and stop the whole executable.
            std::fprintf(stderr, "a.merge(b) against b.merge(a) deadlocked\n");
            std::abort();
        }
    }
    forward.join();
    backward.join();
    EXPECT_EQ(a.getNumKeys(), 0u);
    EXPECT_EQ(b.getNumKeys(), 0u);
}

// Four threads on four maps: assignments hand the maps each other's lock records while other
// threads assign, merge, copy and clear them (the ThreadSanitizer run shows a lock taken out of order
// or a record swapped under a reader). Lists are kept short: a merge doubles them.
TEST(MetaDataMap, RandomTwoMapOperationsWhileAssignmentsSwapTheLocks) {
    MetaDataMap maps[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(t);
            for (int i = 0; i < 4000; ++i) {
                MetaDataMap& a = maps[rng() % 4];
                MetaDataMap& b = maps[rng() % 4];
                switch (rng() % 6) {
                case 0: a = b; break;
                case 1: if (a.getNumData("x") + a.getNumData("y") + b.getNumData("x") + b.getNumData("y") < 8) a.merge(b); break;
                case 2: a.clear(); break;
                case 3: a.setMetaDatum(new MetaDatum("x", boost::any(i))); break;
                case 4: { MetaDataMap c(a); if (b.getNumData("x") + b.getNumData("y") < 8) c.merge(b); b = c; break; }
                case 5: { MetaDataMap fresh; fresh.setMetaDatum(new MetaDatum("y", boost::any(i))); a = fresh; break; }
                }
                (void)a.getNumKeys();
            }
        });
    for (auto& th : threads) th.join();
}

}  // namespace
