/*
 * Checks that a render output set copies the statistics it is built from and takes ownership of
 * the outputs added to it. Ownership is measured from outside: each test output raises a shared
 * counter in its destructor, so the count shows when the set lets go of them.
 */
#include "engine/RenderOutputSet.h"

#include <gtest/gtest.h>

namespace {

// Counts how many outputs have been destroyed.
class CountedOutput : public DoubleRenderOutput {
public:
    CountedOutput(double value, int* destroyed)
        : DoubleRenderOutput(ElementIdHashedString("Node", "n"), "out", nullptr, value), mDestroyed(destroyed) {}
    ~CountedOutput() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

TEST(RenderOutputSet, CopiesFrameResultAndStatistics) {
    GraphRunStatistics statistics;
    statistics.processedCount = 4;
    statistics.skippedCount = 1;
    statistics.cleanCount = 2;
    statistics.totalTime = 0.5;
    statistics.nodeTimes.push_back({"ElementID(Gain:g)", 0.125});
    std::unique_ptr<RenderOutputSet> set(new RenderOutputSet(12, ErrorValue(12, "frame failed"), statistics));
    // Emptying the source after construction proves the copy: the set must still report one node
    // time.
    statistics.nodeTimes.clear();

    EXPECT_EQ(set->getFrameNumber(), 12u);
    EXPECT_TRUE(set->getResult().isError());
    EXPECT_EQ(set->getResult().getMsg(), "frame failed");
    EXPECT_EQ(set->getStatistics().processedCount, 4);
    EXPECT_EQ(set->getStatistics().skippedCount, 1);
    EXPECT_EQ(set->getStatistics().cleanCount, 2);
    EXPECT_EQ(set->getStatistics().totalTime, 0.5);
    ASSERT_EQ(set->getStatistics().nodeTimes.size(), 1u);
    EXPECT_EQ(set->getStatistics().nodeTimes[0].node, "ElementID(Gain:g)");
    EXPECT_TRUE(set->getOutputs().empty());
}

TEST(RenderOutputSet, OwnsItsOutputsAndSkipsMissingOnes) {
    // Lives outside the inner block because the outputs' destructors write to it through a raw
    // pointer when the set is destroyed.
    int destroyed = 0;
    {
        RenderOutputSet set(0, ErrorValue(), GraphRunStatistics());
        for (double value : {1.0, 2.0, 3.0}) {
            set.addRenderOutput(std::unique_ptr<RenderOutput>(new CountedOutput(value, &destroyed)));
            // A null output is dropped without leaving a gap: six calls store three entries, so
            // index 2 holds 3.0.
            set.addRenderOutput(nullptr);
        }
        ASSERT_EQ(set.getOutputs().size(), 3u);
        EXPECT_EQ(dynamic_cast<const DoubleRenderOutput&>(*set.getOutputs()[2]).getValue(), 3.0);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 3);
}

}  // namespace
