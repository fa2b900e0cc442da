/*
 * Checks how the debayering node splits a frame into stripes: which kernels and threading model
 * its processors end up with, how many context rows the stripes carry, and that the picture does
 * not depend on the thread count. The fixture tests send settings to one node, process a frame and
 * look into the processor that ran, so earlier settings stay in force for later steps. Other tests
 * drive a stripe processor through a stub node or compare whole outputs.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "plugins/bayer/debayer/DebayerAmc.h"
#include "plugins/bayer/debayer/DebayerNodeSupport.h"

namespace {

using namespace debayertest;

class DebayerStripes : public ::testing::Test {
protected:
    // Each call replaces the source, so the in port must be connected again before process(): the
    // out port it was given last time went away with the old source.
    void process(const Image16& input) {
        source.reset(new ImageSource(copyOf(input)));
        node.inPort().connect(&source->out());
        node.process(nullptr, nullptr);
    }
    // Declared before the node, hence destroyed after it, so the node goes away while the source
    // it is connected to still exists.
    std::unique_ptr<ImageSource> source;
    NodeImgProcDeBayering node{ElementIdHashedString("debayering", "db"), alignment(), heap()};
};

TEST_F(DebayerStripes, MixKernelsFollowTheMethodAndTheThreadCount) {
    const Image16 input = texturedMosaic(40, 24, 4096);
    send(node, "DebayerMethod", std::string("AMC-VEXA-mix-1C"));
    send(node, "setNumCpuThreads", 2);
    process(input);
    const BayerKernels::amc_mix_lowmem* first = node.getAmcProcessor().kernelOf(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, first->internalDomain());
    // The bit depth is left at its default of 12, yet the kernel is set up for 16 bits because the
    // node scales its input first.
    EXPECT_EQ(16, first->inputBits());

    send(node, "DebayerMethod", std::string("AMC-VEXA-mix-1B"));
    process(input);
    EXPECT_EQ(first, node.getAmcProcessor().kernelOf(0)); // the same object, set up again
    EXPECT_EQ(1, first->internalDomain());

    send(node, "setNumCpuThreads", 3);
    process(input);
    EXPECT_NE(nullptr, node.getAmcProcessor().kernelOf(2));
}

TEST_F(DebayerStripes, ThreadingModelsOfTheProcessors) {
    send(node, "setThreadingModel", std::string("OpenMP"));
    process(texturedMosaic(8, 8, 4096));
    // A fresh node starts with this flag set; processing a frame applies the threading settings
    // and clears it.
    EXPECT_FALSE(node.isThreadingChanged());
    EXPECT_EQ(GenericParallelProcessor::kModelOpenMP, node.getBilinearProcessor().getThreadingModel());
    EXPECT_EQ(GenericParallelProcessor::kModelOpenMP, node.getHighSpeedAProcessor().getThreadingModel());
    // These two do not follow the OpenMP request and report the pthread pool, while the two above
    // do take it over.
    EXPECT_EQ(GenericParallelProcessor::kModelPthreadPool, node.getStripeProcessor().getThreadingModel());
    EXPECT_EQ(GenericParallelProcessor::kModelPthreadPool, node.getAmcProcessor().getThreadingModel());

    send(node, "setThreadingModel", std::string("shared-pthread-pool"));
    send(node, "setThreadingGroupId", std::string("debayer-group"));
    process(texturedMosaic(8, 8, 4096));
    EXPECT_EQ(GenericParallelProcessor::kModelSharedPthreadPool, node.getStripeProcessor().getThreadingModel());
    EXPECT_EQ("debayer-group", node.getAmcProcessor().getThreadGroupId());
}

// VerySimple runs on the adaptive stripes with the overlap "setStripeOverlap" stored.
TEST_F(DebayerStripes, VerySimpleStripesCarryTheStoredOverlap) {
    send(node, "DebayerMethod", std::string("VerySimple"));
    send(node, "setNumCpuThreads", 3);
    send(node, "setStripeOverlap", 6);
    process(texturedMosaic(36, 8, 4096));
    const std::vector<Stripe>& stripes = node.getAmcProcessor().getPartition().stripes();
    ASSERT_EQ(3u, stripes.size());
    EXPECT_EQ(0, stripes.front().overlapBefore);
    EXPECT_EQ(0, stripes.back().overlapAfter);
    for (size_t i = 1; i < stripes.size(); ++i) {
        EXPECT_EQ(6, stripes[i].overlapBefore);
        EXPECT_EQ(6, stripes[i - 1].overlapAfter);
    }
}

// What a stripe processor needs of its node, for running one without a node.
class StripeNodeStub : public DebayerStripeNode {
public:
    const Vexa::Memory::MemAllocator& stripeAllocator() const override { return *heap(); }
    // Stripes fail on their worker threads.
    void logStripeError(const std::string& message) const override {
        std::lock_guard<std::mutex> lock(mutex);
        logged.push_back(message);
    }
    int highSpeedTaps() const override { return 8; }
    double highSpeedSharpnessG() const override { return 1.0; }
    double highSpeedSharpnessRB() const override { return 1.0; }
    // Mutable because logStripeError is const yet has to lock and append. The test reads the log
    // without the lock, so only after run() has returned.
    mutable std::mutex mutex;
    mutable std::vector<std::string> logged;
};

TEST(DebayerStripeProcessors, VerySimpleWithoutAKernelObjectFailsEveryStripe) {
    StripeNodeStub stub;
    NodeImgProcDeBayering::AmcParallelProcessor p(&stub);
    const Image16 input = texturedMosaic(8, 8, 65536);
    Image16 output(3, 8, 8, alignment(), *heap());
    p.input = &input;
    p.output = &output;
    p.method = DebayerNodeBase::MethodVerySimple;
    // Threads, height and alignment together fix the partition, so they are set before run(): 8
    // rows on 2 threads in even steps make two stripes.
    ASSERT_FALSE(p.setNumThreads(2).isError());
    p.setHeight(8);
    p.setStripeAlignment(2);
    EXPECT_EQ(p.run().getMsg().find("Error Debayering: mDeBayer not initialised!"), 0u);
    // One entry per stripe: the first failure does not keep the other stripe from running and
    // logging its own.
    EXPECT_EQ(stub.logged, std::vector<std::string>(2, "Error Debayering: mDeBayer not initialised!"));
    DeBayer<16> kernel;
    p.kernel = &kernel;
    EXPECT_FALSE(p.run().isError());
}

TEST(DebayerStripeOverlap, HighSpeedAContextRows) {
    EXPECT_EQ(18, NodeImgProcDeBayering::HighSpeedAParallelProcessor::overlapFor(8));
    EXPECT_EQ(12, NodeImgProcDeBayering::HighSpeedAParallelProcessor::overlapFor(4));
    EXPECT_EQ(24, NodeImgProcDeBayering::HighSpeedAParallelProcessor::overlapFor(16));
    // Counts the kernel limits: the context follows the taps it really runs with.
    EXPECT_EQ(12, NodeImgProcDeBayering::HighSpeedAParallelProcessor::overlapFor(0));
    // A negative count lands at the upper limit: -7 gives the 24 rows of 16 taps, whereas 0 above
    // gives the 12 rows of 4 taps.
    EXPECT_EQ(24, NodeImgProcDeBayering::HighSpeedAParallelProcessor::overlapFor(-7));
    EXPECT_EQ(24, NodeImgProcDeBayering::HighSpeedAParallelProcessor::overlapFor(2147483647));
}

// Tap counts outside 4 .. 16 (negative ones too) give stripes the context the kernel needs.
TEST(DebayerHighSpeedA, OutOfRangeTapCountsSameOnEveryThreadCount) {
    const Image16 input = texturedMosaic(60, 18, 4096, 6);
    for (const int taps : {-7, 0, 2, 40}) {
        auto run = [&](int threads) {
            return samples(runNode(input, [&](NodeImgProcDeBayering& n) {
                send(n, "DebayerMethod", std::string("HighSpeedA"));
                send(n, "setDebayerHighSpeedTabs", taps);
                send(n, "setNumCpuThreads", threads);
            }));
        };
        // One thread has no stripe borders, so its output is the reference; too little context
        // would show as differing rows near the borders in the runs on 2 and 5 threads.
        const std::vector<uint16_t> one = run(1);
        EXPECT_EQ(one, run(2)) << taps;
        EXPECT_EQ(one, run(5)) << taps;
    }
}

TEST_F(DebayerStripes, MethodZeroStripesCarryFourRowsOfContext) {
    send(node, "setNumCpuThreads", 4);
    process(texturedMosaic(40, 8, 4096));
    const std::vector<Stripe>& stripes = node.getStripeProcessor().getPartition().stripes();
    ASSERT_EQ(4u, stripes.size());
    EXPECT_EQ(0, stripes.front().overlapBefore);
    EXPECT_EQ(0, stripes.back().overlapAfter);
    for (size_t i = 1; i < stripes.size(); ++i) {
        EXPECT_EQ(4, stripes[i].overlapBefore);
        EXPECT_EQ(4, stripes[i - 1].overlapAfter);
        // Stripes start on even rows: the mosaic repeats every two rows, and an odd start would
        // swap the red and the blue rows.
        EXPECT_EQ(0, stripes[i].firstRow % 2);
    }
}

} // namespace

namespace {

using namespace debayertest;

// Heights the 6-row stripes do not divide, and frames wider than 4096 samples, are debayered whole,
// the same on every thread count.
TEST(DebayerHighSpeedA, PartialLastStripesAndWideFrames) {
    const struct {
        int rows, cols;
    } sizes[] = {{1082, 12}, {14, 4100}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.cols));
        const Image16 input = texturedMosaic(size.rows, size.cols, 4096, 9);
        auto run = [&](int threads) {
            return runNode(input, [&](NodeImgProcDeBayering& n) {
                send(n, "DebayerMethod", std::string("HighSpeedA"));
                send(n, "setNumCpuThreads", threads);
            });
        };
        const Image16 one = run(1);
        // Multiplied before dividing, so the remainder counts: 1082 rows give 2164 / 3 = 721,
        // while 2 * (1082 / 3) would give 720.
        EXPECT_EQ(2 * size.rows / 3, one.height());
        EXPECT_EQ(2 * size.cols / 3, one.width());
        EXPECT_EQ(samples(one), samples(run(2)));
    }
}

} // namespace
