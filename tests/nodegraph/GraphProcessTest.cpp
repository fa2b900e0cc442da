#include "nodegraph/Graph.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "foundation/parallel/StripedParallelProcessor.h"
#include "nodegraph/OutputRowSink.h"
#include "nodegraph/RowStage.h"
#include "nodegraph/support/NodeTestSupport.h"
#include "tests/nodegraph/GraphTestNodes.h"

using graphtest::Journal;
using graphtest::logged;
using graphtest::Nodes;
using graphtest::TestNode;

namespace {

// Answers true from the given call on (1 = the first question) and counts the questions.
class AbortAt : public AbortChecker {
public:
    explicit AbortAt(int call) : mCall(call) {}
    bool isAborted() override { return ++mAsked >= mCall; }
    int mCall;
    int mAsked = 0;
};

// r -> a -> t, every port dirty.
struct Chain {
    Chain(DataAccessPolicy policy = DataAccessReadOnly)
        : r(nodes.root("r")), a(nodes.monadic("a", policy)), t(nodes.monadic("t", policy)) {
        graph.connect(&r, "out", &a, "in");
        graph.connect(&a, "out", &t, "in");
    }
    void run() {
        nodes.journal.clear();
        graph.process(&t, "out", &frame, nullptr);
    }
    Nodes nodes;
    TestNode& r;
    TestNode& a;
    TestNode& t;
    Graph graph;
    FrameInfo frame{7, 0};
};

}  // namespace

TEST(GraphProcess, ACleanTargetIsNotComputed) {
    Chain chain;
    chain.t.setAllClean();
    testutil::CaptureOutput& capture = testutil::globalCapture();
    chain.run();
    EXPECT_TRUE(chain.nodes.journal.empty());
    EXPECT_EQ(1, chain.graph.getCleanCount());
    EXPECT_EQ(0, chain.graph.getProcessedCount());
    EXPECT_TRUE(logged(capture, "MSG: Graph::process: Data of node ElementID(T:t:out) is clean, no processing required."));
}

TEST(GraphProcess, AnUnconnectedTargetIsComputedDirectly) {
    Nodes nodes;
    TestNode& lone = nodes.root("lone");
    Graph graph;
    FrameInfo frame(3, 0);
    testutil::CaptureOutput& capture = testutil::globalCapture();
    graph.process(&lone, "out", &frame, nullptr);
    EXPECT_EQ((Journal{"lone.process(out)"}), nodes.journal);
    EXPECT_EQ(1, graph.getProcessedCount());
    EXPECT_EQ(0.0, graph.getTotalTime());
    ASSERT_EQ(1u, graph.getNodeTimes().size());
    EXPECT_EQ("ElementID(T:lone)", graph.getNodeTimes()[0].node);
    EXPECT_TRUE(logged(capture, "DBG: Graph::process: calling process for ElementID(T:lone)"));
    EXPECT_EQ(&frame, lone.mFrames.at(0));
}

TEST(GraphProcess, BadTargetsAreReported) {
    Chain chain;
    FrameInfo frame(0, 0);
    try {
        chain.graph.process(nullptr, "out", &frame, nullptr);
        ADD_FAILURE();
    } catch (const ErrorValue& e) {
        EXPECT_EQ("Internal error: Node pointer is NULL", e.getMsg());
    }
    // The node's own lookup error passes through.
    EXPECT_THROW(chain.graph.process(&chain.t, "nope", &frame, nullptr), ErrorValue);
}

TEST(GraphProcess, AChainRunsRootsFirstAndReleasesDataInReleaseMode) {
    struct Case {
        const char* what;
        int32_t mode;
        bool freeAnswer;
        Journal calls;
        bool rootDirtyAfter;
    };
    const Case cases[] = {
        {"mode 0", 0, true, {"r.process(out)", "a.process(out)", "t.process(out)"}, false},
        {"mode 1",
         1,
         true,
         {"r.process(out)", "a.process(out)", "free T:r.out", "t.process(out)", "free T:a.out"},
         true},
        {"mode 1, data kept",
         1,
         false,
         {"r.process(out)", "a.process(out)", "free T:r.out", "t.process(out)", "free T:a.out"},
         false},
    };
    for (const Case& c : cases) {
        Chain chain;
        chain.graph.setDataReleaseMode(c.mode);
        chain.r.outPort()->mFreeAnswer = c.freeAnswer;
        chain.a.outPort()->mFreeAnswer = c.freeAnswer;
        testutil::CaptureOutput& capture = testutil::globalCapture();
        chain.run();
        EXPECT_EQ(c.calls, chain.nodes.journal) << c.what;
        EXPECT_EQ(c.rootDirtyAfter, chain.r.outPort()->isDirty()) << c.what;
        EXPECT_EQ(c.rootDirtyAfter, chain.a.outPort()->isDirty()) << c.what;
        // The target keeps its data.
        EXPECT_FALSE(chain.t.outPort()->isDirty()) << c.what;
        EXPECT_EQ(1, chain.t.outPort()->mValue) << c.what;
        EXPECT_EQ(3, chain.graph.getProcessedCount()) << c.what;
        EXPECT_GE(chain.graph.getTotalTime(), 0.0) << c.what;
        EXPECT_EQ(0.0, chain.graph.getSetupTime()) << c.what;
        ASSERT_EQ(3u, chain.graph.getNodeTimes().size()) << c.what;
        EXPECT_EQ("ElementID(T:r)", chain.graph.getNodeTimes()[0].node) << c.what;
        EXPECT_EQ("ElementID(T:t)", chain.graph.getNodeTimes()[2].node) << c.what;
        EXPECT_EQ(c.mode == 1, logged(capture, "DBG: Graph::process: Freeing memory of node outport 'ElementID(T:r:out)'"))
            << c.what;
        EXPECT_EQ(c.mode == 1, logged(capture, "DBG: Graph::process: Adding outport 'ElementID(T:a:out)' to "
                                               "dependencies for freeing data of outport 'ElementID(T:r:out)'"))
            << c.what;
        EXPECT_TRUE(logged(capture, "DBG: Graph::process: calling process for root node ElementID(T:r)")) << c.what;
        for (TestNode* n : {&chain.r, &chain.a, &chain.t}) {
            EXPECT_EQ(&chain.frame, n->mFrames.at(0)) << c.what;
        }
    }
}

TEST(GraphProcess, ReleasedDataIsComputedAgainWhenATargetNeedsIt) {
    Chain chain;
    chain.graph.setDataReleaseMode(1);
    chain.run();
    // Nothing changed: the target is clean and nothing runs.
    chain.run();
    EXPECT_TRUE(chain.nodes.journal.empty());
    // A change at the target: its released inputs are computed again before it.
    chain.graph.setGraphDirty(&chain.t);
    chain.run();
    EXPECT_EQ((Journal{"r.process(out)", "a.process(out)", "free T:r.out", "t.process(out)", "free T:a.out"}),
              chain.nodes.journal);
}

TEST(GraphProcess, ARootWhoseChainHoldsCleanDataIsSkipped) {
    // r -> a -> b -> t with b clean: r and a are skipped, t uses b's data.
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    TestNode& b = nodes.monadic("b");
    TestNode& t = nodes.monadic("t");
    Graph graph;
    graph.connect(&r, "out", &a, "in");
    graph.connect(&a, "out", &b, "in");
    graph.connect(&b, "out", &t, "in");
    b.setAllClean();
    testutil::CaptureOutput& capture = testutil::globalCapture();
    FrameInfo frame(0, 0);
    graph.process(&t, "out", &frame, nullptr);
    EXPECT_EQ((Journal{"t.process(out)"}), nodes.journal);
    EXPECT_EQ(2, graph.getSkippedCount());
    EXPECT_EQ(1, graph.getCleanCount());
    EXPECT_EQ(1, graph.getProcessedCount());
    EXPECT_TRUE(logged(capture, "DBG: Graph::process: Skipping node port ElementID(T:r:out)"));
    EXPECT_TRUE(logged(capture, "DBG: Graph::process: Skipping node port ElementID(T:a:out)"));
    EXPECT_TRUE(logged(capture, "MSG: Graph::process: Data of node ElementID(T:b), port ElementID(T:b:out) is clean, "
                                "nothing to do."));
}

TEST(GraphProcess, CleanRootsAndNodesAreReused) {
    Chain chain;
    chain.run();
    chain.t.outPort()->setDirty(true);
    testutil::CaptureOutput& capture = testutil::globalCapture();
    chain.run();
    EXPECT_EQ((Journal{"t.process(out)"}), chain.nodes.journal);
    // The statistics are those of this run alone.
    EXPECT_EQ(2, chain.graph.getCleanCount());
    EXPECT_EQ(1, chain.graph.getStatistics().processed);
    EXPECT_EQ(1u, chain.graph.getStatistics().nodeTimes.size());
    EXPECT_TRUE(logged(capture, "MSG: Graph::process: Data of node T:r, port out is clean, nothing to do."));
}

TEST(GraphProcess, AnAbortCheckerStopsTheRunBeforeANodeCall) {
    struct Case {
        int abortAt;
        Journal calls;
    };
    const Case cases[] = {{1, {}}, {2, {"r.process(out)"}}, {3, {"r.process(out)", "a.process(out)"}}};
    for (const Case& c : cases) {
        Chain chain;
        AbortAt checker(c.abortAt);
        testutil::CaptureOutput& capture = testutil::globalCapture();
        chain.nodes.journal.clear();
        EXPECT_THROW(chain.graph.process(&chain.t, "out", &chain.frame, &checker), AbortChecker::UserAbortException);
        EXPECT_EQ(c.calls, chain.nodes.journal) << c.abortAt;
        EXPECT_EQ(c.abortAt, checker.mAsked);
        EXPECT_TRUE(logged(capture, "DBG: Graph::process: user abort"));
        EXPECT_EQ(0.0, chain.graph.getTotalTime());
    }
}

TEST(GraphProcess, ANodeErrorEndsTheRunUnchanged) {
    Chain chain;
    chain.a.mThrow = ErrorValue(5, "boom");
    try {
        chain.run();
        ADD_FAILURE();
    } catch (const ErrorValue& e) {
        EXPECT_EQ("boom", e.getMsg());
        EXPECT_EQ(5, e.getErrorCode());
    }
    EXPECT_EQ(2, chain.graph.getProcessedCount());
    EXPECT_EQ(0.0, chain.graph.getTotalTime());
    EXPECT_FALSE(chain.r.outPort()->isDirty());
}

TEST(GraphProcess, NewDataMakesAConsumerComputeUnlessItKeepsItsOwnCopy) {
    // r feeds c (-> t) and d; a run for d computes r again, and then c, clean itself, sees new data
    // when the run for t reaches it.
    struct Case {
        DataAccessPolicy policy;
        Journal calls;
    };
    const Case cases[] = {
        {DataAccessReadOnly, {"t.process(out)"}},
        {DataAccessCopyOnWrite, {"c.process(out)", "t.process(out)"}},
        {DataAccessPropagate, {"c.process(out)", "t.process(out)"}},
    };
    for (const Case& c : cases) {
        Nodes nodes;
        TestNode& r = nodes.root("r");
        TestNode& cn = nodes.monadic("c", c.policy);
        TestNode& t = nodes.monadic("t");
        TestNode& d = nodes.monadic("d");
        Graph graph;
        graph.connect(&r, "out", &cn, "in");
        graph.connect(&cn, "out", &t, "in");
        graph.connect(&r, "out", &d, "in");
        cn.setAllClean();
        FrameInfo frame(0, 0);
        nodes.journal.clear();
        graph.process(&d, "out", &frame, nullptr);
        EXPECT_EQ((Journal{"r.process(out)", "d.process(out)"}), nodes.journal);
        EXPECT_TRUE(cn.inPort("in")->hasNewData());
        nodes.journal.clear();
        graph.process(&t, "out", &frame, nullptr);
        EXPECT_EQ(c.calls, nodes.journal) << c.policy;
    }
}

TEST(GraphProcess, AnInPlaceWriterSpoilsItsProducersData) {
    struct Case {
        const char* what;
        bool shared;  // a second consumer makes the writer copy
        bool producerDirty;
    };
    const Case cases[] = {{"single consumer", false, true}, {"shared, copied", true, false}};
    for (const Case& c : cases) {
        Nodes nodes;
        TestNode& r = nodes.root("r");
        TestNode& w = nodes.monadic("w", DataAccessCopyOnWrite);
        TestNode& other = nodes.monadic("other");
        Graph graph;
        graph.connect(&r, "out", &w, "in");
        if (c.shared) {
            graph.connect(&r, "out", &other, "in");
        }
        FrameInfo frame(0, 0);
        graph.process(&w, "out", &frame, nullptr);
        EXPECT_EQ(c.producerDirty, r.outPort()->isDirty()) << c.what;
        EXPECT_FALSE(w.outPort()->isDirty()) << c.what;
    }
}

TEST(GraphProcess, AWriterBehindAPassThroughSpoilsTheOriginalData) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& p = nodes.monadic("p", DataAccessPropagate);
    TestNode& w = nodes.monadic("w", DataAccessCopyOnWrite);
    Graph graph;
    graph.connect(&r, "out", &p, "in");
    graph.connect(&p, "out", &w, "in");
    FrameInfo frame(0, 0);
    graph.process(&w, "out", &frame, nullptr);
    EXPECT_EQ((Journal{"r.process(out)", "p.process(out)", "w.process(out)"}), nodes.journal);
    EXPECT_TRUE(r.outPort()->isDirty());
    EXPECT_TRUE(p.outPort()->isDirty());
    EXPECT_FALSE(w.outPort()->isDirty());
}

TEST(GraphProcess, ANodeWithTwoOutputsIsCalledOnce) {
    Nodes nodes;
    TestNode& k = nodes.add("k").out("out0").out("out1");
    TestNode& d = nodes.dyadic("d");
    Graph graph;
    graph.connect(&k, "out0", &d, "in0");
    graph.connect(&k, "out1", &d, "in1");
    FrameInfo frame(0, 0);
    graph.process(&d, "out", &frame, nullptr);
    ASSERT_EQ(2u, nodes.journal.size());
    EXPECT_EQ(0u, nodes.journal[0].find("k.process(out"));
    EXPECT_EQ("d.process(out)", nodes.journal[1]);
    EXPECT_EQ(1, graph.getCleanCount());
}

TEST(GraphOrder, ProcessOrderAndRootNodes) {
    Nodes nodes;
    TestNode& r1 = nodes.root("r1");
    TestNode& r2 = nodes.root("r2");
    TestNode& d = nodes.dyadic("d");
    TestNode& t = nodes.monadic("t");
    TestNode& unrelated = nodes.monadic("unrelated");
    Graph graph;
    graph.connect(&d, "out", &t, "in");
    graph.connect(&r1, "out", &d, "in0");
    graph.connect(&r2, "out", &d, "in1");
    graph.connect(&r1, "out", &unrelated, "in");

    const std::vector<Node*> order = graph.getProcessOrder(&t, "out");
    ASSERT_EQ(4u, order.size());
    auto at = [&order](Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at(&r1), at(&d));
    EXPECT_LT(at(&r2), at(&d));
    EXPECT_EQ(2, at(&d));
    EXPECT_EQ(3, at(&t));
    std::vector<Node*> roots = graph.getRootNodes(&t, "out");
    std::sort(roots.begin(), roots.end());
    std::vector<Node*> expectedRoots = {&r1, &r2};
    std::sort(expectedRoots.begin(), expectedRoots.end());
    EXPECT_EQ(expectedRoots, roots);

    // A node outside the graph stands alone.
    TestNode& lone = nodes.root("lone");
    EXPECT_EQ((std::vector<Node*>{&lone}), graph.getProcessOrder(&lone, "out"));
    EXPECT_EQ((std::vector<Node*>{&lone}), graph.getRootNodes(&lone, "out"));
}

TEST(GraphOrder, ARootIsListedOncePerOutPortThatFeedsTheTarget) {
    Nodes nodes;
    TestNode& two = nodes.add("two").out("out0").out("out1");
    TestNode& d = nodes.dyadic("d");
    Graph graph;
    graph.connect(&two, "out0", &d, "in0");
    graph.connect(&two, "out1", &d, "in1");
    EXPECT_EQ((std::vector<Node*>{&two, &two}), graph.getRootNodes(&d, "out"));
    EXPECT_EQ((std::vector<Node*>{&two, &d}), graph.getProcessOrder(&d, "out"));
}

TEST(GraphOrder, OrderedVerticesAreTopologicalOverTheUpstreamSet) {
    // A diamond r -> a, r -> b, a and b -> d, plus a branch the target does not need.
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    TestNode& b = nodes.monadic("b");
    TestNode& d = nodes.dyadic("d");
    TestNode& side = nodes.monadic("side");
    Graph graph;
    graph.connect(&r, "out", &a, "in");
    graph.connect(&r, "out", &b, "in");
    graph.connect(&a, "out", &d, "in0");
    graph.connect(&b, "out", &d, "in1");
    graph.connect(&a, "out", &side, "in");
    std::list<int32_t> list;
    const int32_t target = graph.vertexIndex(d.outPort());
    graph.getOrderedVertices(list, target);
    const std::vector<int32_t> order(list.rbegin(), list.rend());
    EXPECT_EQ(8u, order.size());  // every vertex but side's two
    EXPECT_EQ(target, order.back());
    for (int32_t side_v : {graph.vertexIndex(side.inPort("in")), graph.vertexIndex(side.outPort())}) {
        EXPECT_EQ(order.end(), std::find(order.begin(), order.end(), side_v));
    }
    for (size_t i = 0; i < order.size(); ++i) {
        for (size_t j = i + 1; j < order.size(); ++j) {
            EXPECT_FALSE(graph.hasEdge(order[j], order[i])) << order[j] << " -> " << order[i];
        }
    }
    // The cache answers the same list.
    std::list<int32_t> again;
    graph.getOrderedVertices(again, target);
    EXPECT_EQ(list, again);
}

TEST(GraphOrder, SetGraphDirty) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    TestNode& lone = nodes.root("lone");
    Graph graph;
    graph.connect(&r, "out", &a, "in");
    r.setAllClean();
    a.setAllClean();
    lone.setAllClean();
    nodes.journal.clear();

    graph.setGraphDirty(&lone);
    EXPECT_EQ((Journal{"lone.setDirty"}), nodes.journal);
    EXPECT_TRUE(lone.outPort()->isDirty());

    nodes.journal.clear();
    graph.setGraphDirty(&r);
    EXPECT_TRUE(nodes.journal.empty());
    EXPECT_TRUE(r.outPort()->isDirty());
    EXPECT_TRUE(a.outPort()->isDirty());
}

TEST(GraphProcessImages, ReleasedImagesAreGoneAndTheTargetKeepsItsImage) {
    nodetest::SourceCpuNode source("src");
    nodetest::InvertCpuNode a("a", false, DataAccessReadOnly);
    nodetest::InvertCpuNode t("t", false, DataAccessReadOnly);
    source.setSourceImage(nodetest::makeImage(1, 2, 3, 10));
    Graph graph;
    graph.setDataReleaseMode(1);
    graph.connect(&source, "out", &a, "in");
    graph.connect(&a, "out", &t, "in");
    FrameInfo frame(0, 0);
    graph.process(&t, "out", &frame, nullptr);

    EXPECT_EQ(0, source.getOutPortAt(0)->getImage().numPlanes());
    EXPECT_TRUE(source.getOutPortAt(0)->isDirty());
    EXPECT_EQ(0, a.outPort().getImage().numPlanes());
    EXPECT_TRUE(a.outPort().isDirty());
    const Orvik::img<unsigned short>& result = t.outPort().getImage();
    ASSERT_EQ(1, result.numPlanes());
    EXPECT_FALSE(t.outPort().isDirty());
    // Inverted twice: the source's samples.
    EXPECT_EQ(nodetest::sampleAt(nodetest::makeImage(1, 2, 3, 10), 0, 1, 2), nodetest::sampleAt(result, 0, 1, 2));
}

TEST(GraphProcessImages, InPlaceWritersOfSharedDataWorkOnCopies) {
    // The source feeds two in-place writers: each must see the source's samples, not the other's result.
    nodetest::SourceCpuNode source("src");
    nodetest::InvertCpuNode a("a", false, DataAccessCopyOnWrite);
    nodetest::InvertCpuNode b("b", false, DataAccessCopyOnWrite);
    const Orvik::img<unsigned short> original = nodetest::makeImage(1, 2, 3, 10);
    source.setSourceImage(nodetest::makeImage(1, 2, 3, 10));
    Graph graph;
    graph.connect(&source, "out", &a, "in");
    graph.connect(&source, "out", &b, "in");
    ASSERT_TRUE(a.inPort().getCopyMark());
    ASSERT_TRUE(b.inPort().getCopyMark());
    FrameInfo frame(0, 0);
    graph.process(&a, "out", &frame, nullptr);
    graph.process(&b, "out", &frame, nullptr);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            const unsigned short inverted = static_cast<unsigned short>(65535 - nodetest::sampleAt(original, 0, row, col));
            EXPECT_EQ(inverted, nodetest::sampleAt(a.outPort().getImage(), 0, row, col));
            EXPECT_EQ(inverted, nodetest::sampleAt(b.outPort().getImage(), 0, row, col));
            EXPECT_EQ(nodetest::sampleAt(original, 0, row, col),
                      nodetest::sampleAt(source.getOutPortAt(0)->getImage(), 0, row, col));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Row chains: row stages that feed only each other run as one parallel run. Each case runs the same
// graph twice, once with nodes that offer their rows and once with the same nodes one by one through
// process, and compares the two.

namespace {

// out = 3 * in + k (mod 2^16) on every sample: the order of the stages shows in the result. Runs its
// own process on three pool threads, as the real row stages do.
class AffineRows : public NodeImgProcMonadic, public RowStage {
public:
    AffineRows(const std::string& name, unsigned k, bool offerRows)
        : NodeImgProcMonadic(nodetest::nodeId("Affine", name), nodetest::engineAlignment(), nodetest::heap()),
          mK(k),
          mOfferRows(offerRows),
          mProcessor(*this) {
        setCanDisable(true);
        inPort().setDataAccessPolicy(DataAccessCopyOnWrite);
        mProcessor.setThreadingModel("pthread-pool");
        mProcessor.setNumThreads(3);
    }

    DataAccessPolicy getDataAccessPolicy() override {
        return isDisabled() ? DataAccessPropagate : DataAccessCopyOnWrite;
    }
    RowStage* asRowStage() override { return mOfferRows ? this : nullptr; }
    void disable() {
        NodeMsgResponse reply = receiveMsg(NodeMessage("disable", boost::any(true)));
        ASSERT_EQ(Node::MsgHandled, reply.getResult());
    }

    void process(NodePortOut* port, FrameInfo* frameInfo) override {
        ++mProcessCalls;
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        beginRows(port, frameInfo);
        endRows(mProcessor.run());
    }
    bool beginRows(NodePortOut*, FrameInfo*) override {
        if (isDisabled()) return false;
        if (mSetUpError.isError()) fail(mSetUpError);
        const Orvik::img<unsigned short>& in = inPort().getImage();
        mOut = in;
        if (inPort().getCopyMark()) {
            mOut = Orvik::img<unsigned short>();
            mOut.adjust(in.numPlanes(), in.height(), in.width(), getAlignment(), getAllocator());
        }
        mIn = in;
        mRowsInCache = false;
        mTaken = nullptr;
        mMapTaken = false;
        mMap.k = mK;
        mMap.plane = in.numPlanes() > 0 ? in[0].row(0) : nullptr;
        mProcessor.setHeight(in.height());
        outPort().setImage(mOut);
        outPort().setMetaData(inPort().getMetaData());
        return true;
    }
    int rowCount() const override { return mIn.height(); }
    bool firstInChainOnly() const override { return mFirstOnly; }
    void rowsInCache() override { mRowsInCache = true; }
    std::size_t rowBytes() const override { return 2u * mIn.numPlanes() * mIn.width() * sizeof(unsigned short); }
    const GenericParallelProcessor& rowThreads() const override { return mProcessor; }
    ErrorValue runRows(int firstRow, int endRow) override {
        if (mFailingRow >= firstRow && mFailingRow < endRow) return ErrorValue("row %d went wrong", mFailingRow);
        if (mMapTaken) return ErrorValue();
        for (int p = 0; p < mIn.numPlanes(); ++p)
            for (int r = firstRow; r < endRow; ++r)
                for (int c = 0; c < mIn.width(); ++c) {
                    // A node that hands its mapping on adds its cell's number: the cells show.
                    const unsigned cell = mHandsOn ? unsigned(2 * (r & 1) + (c & 1)) : 0u;
                    unsigned short v = static_cast<unsigned short>(3u * mIn[p](r, c) + mK + cell);
                    // The taken mapping (of plane 0), here by the cell's parities too.
                    if (p == 0 && mTaken != nullptr) mTaken->mapSamples(&v, &v, 1, r & 1, c & 1);
                    mOut[p](r, c) = v;
                }
        return ErrorValue();
    }
    // With mHandsOn, on one plane in place: the rows' mapping, 3 * v + k + the cell's number.
    const CellSampleMap* cellMap() const override {
        const bool inPlace = mIn.numPlanes() == 1 && mOut[0].row(0) == mIn[0].row(0);
        return mHandsOn && inPlace ? &mMap : nullptr;
    }
    bool takeCellMap(const CellSampleMap& map) override {
        if (!mTakes || map.plane != mOut[0].row(0)) return false;
        mTaken = &map;
        return true;
    }
    void cellMapTaken() override { mMapTaken = true; }
    // With mWritesInto: the rows go into destination instead of the out image.
    bool writeRowsInto(const Orvik::img<unsigned short>& destination) override {
        ++mWriteOffers;
        if (!mWritesInto || destination.numPlanes() != mOut.numPlanes() || destination.height() != mOut.height() ||
            destination.width() != mOut.width())
            return false;
        mOut = destination;
        return true;
    }
    void endRows(const ErrorValue& rowResult) override {
        abandonRows();
        if (rowResult.isError()) {
            outPort().setDirty(true);
            ErrorValue e = rowResult;
            fail(e);
        }
    }
    void abandonRows() override {
        mIn = Orvik::img<unsigned short>();
        mOut = Orvik::img<unsigned short>();
    }

    ErrorValue mSetUpError;
    int mFailingRow = -1;
    int mProcessCalls = 0;
    // Whether the chain said, this frame, that the rows are in the cache.
    bool mRowsInCache = false;
    // Whether the node says it can only start a chain.
    bool mFirstOnly = false;
    // Whether the node offers its rows' mapping to the stage before it, and takes the next one's.
    bool mHandsOn = false;
    bool mTakes = false;
    // This frame: the mapping it took, and whether its own was taken.
    const CellSampleMap* mTaken = nullptr;
    bool mMapTaken = false;
    // Whether the node writes its rows into a destination it is offered, and how often it was.
    bool mWritesInto = false;
    int mWriteOffers = 0;

private:
    class Processor : public StripedParallelProcessor {
    public:
        explicit Processor(AffineRows& node) : mNode(node) {}
        ErrorValue processStripe(int firstRow, int numRows) override {
            return mNode.runRows(firstRow, firstRow + numRows);
        }

    private:
        AffineRows& mNode;
    };

    [[noreturn]] void fail(ErrorValue e) {
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }

    struct Affine : CellSampleMap {
        void mapSamples(const unsigned short* in, unsigned short* out, std::size_t n, int rowParity,
                        int colParity) const override {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<unsigned short>(3u * in[i] + k + unsigned(2 * rowParity + colParity));
        }
        unsigned k = 0;
    };

    unsigned mK;
    Affine mMap;
    bool mOfferRows;
    Processor mProcessor;
    Orvik::img<unsigned short> mIn;
    Orvik::img<unsigned short> mOut;
};

// src -> a -> b -> c, c the target. 300 rows of 700 columns in 3 planes: several bands per stripe.
struct RowGraph {
    RowGraph(bool offerRows, bool copyOnConnect, int releaseMode)
        : source("src"), a("a", 1, offerRows), b("b", 2, offerRows), c("c", 3, offerRows) {
        source.setSourceImage(nodetest::makeImage(3, 300, 700, 7));
        graph.setCopyOnConnect(copyOnConnect);
        graph.setDataReleaseMode(releaseMode);
        graph.connect(&source, "out", &a, "in");
        graph.connect(&a, "out", &b, "in");
        graph.connect(&b, "out", &c, "in");
    }
    // The thrown message, empty on success.
    std::string run(AbortChecker* abort = nullptr) {
        try {
            graph.process(&c, "out", &frame, abort);
        } catch (const ErrorValue& e) {
            return e.getMsg();
        } catch (const AbortChecker::UserAbortException&) {
            return "abort";
        }
        return std::string();
    }
    std::vector<NodePortOutImg*> ports() { return {source.getOutPortAt(0), &a.outPort(), &b.outPort(), &c.outPort()}; }
    std::vector<std::string> timedNodes() const {
        std::vector<std::string> names;
        for (const Graph::NodeTime& t : graph.getNodeTimes()) names.push_back(t.node);
        return names;
    }

    nodetest::SourceCpuNode source;
    AffineRows a;
    AffineRows b;
    AffineRows c;
    Graph graph;
    FrameInfo frame{0, 0};
};

bool sameImages(const Orvik::img<unsigned short>& x, const Orvik::img<unsigned short>& y) {
    if (x.numPlanes() != y.numPlanes() || x.height() != y.height() || x.width() != y.width()) return false;
    for (int p = 0; p < x.numPlanes(); ++p)
        for (int r = 0; r < x.height(); ++r)
            for (int col = 0; col < x.width(); ++col)
                if (x[p](r, col) != y[p](r, col)) return false;
    return true;
}

// Ports of both graphs have the same dirty flags and the clean ones the same samples; statistics and
// timed nodes agree (unless told to leave them).
void expectSameRuns(RowGraph& chained, RowGraph& single, bool sameTimes = true) {
    const std::vector<NodePortOutImg*> x = chained.ports(), y = single.ports();
    for (size_t i = 0; i < x.size(); ++i) {
        SCOPED_TRACE(x[i]->getId().toString());
        EXPECT_EQ(y[i]->isDirty(), x[i]->isDirty());
        if (!y[i]->isDirty()) EXPECT_TRUE(sameImages(x[i]->getImage(), y[i]->getImage()));
    }
    EXPECT_EQ(single.graph.getProcessedCount(), chained.graph.getProcessedCount());
    if (sameTimes) {
        EXPECT_EQ(single.timedNodes(), chained.timedNodes());
    }
}

}  // namespace

TEST(GraphProcessRowChains, AChainGivesTheImagesOfTheNodesOneByOne) {
    struct Case {
        const char* name;
        bool copyOnConnect;
        int releaseMode;
        bool disableB;
        int processCalls;  // of the chained graph's three row nodes together
    };
    const Case cases[] = {
        {"in place", false, 0, false, 0},
        {"copy marks set", true, 0, false, 0},
        {"in place, release mode", false, 1, false, 0},
        {"copy marks set, release mode", true, 1, false, 0},
        // a runs alone as a chain of one, b passes its input on through process, c runs alone.
        {"middle node disabled", false, 0, true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RowGraph chained(true, k.copyOnConnect, k.releaseMode), single(false, k.copyOnConnect, k.releaseMode);
        if (k.disableB) {
            chained.b.disable();
            single.b.disable();
        }
        // Two frames: the second finds the ports as the first left them.
        for (int frame = 0; frame < 2; ++frame) {
            chained.source.setSourceImage(nodetest::makeImage(3, 300, 700, static_cast<unsigned short>(7 + frame)));
            single.source.setSourceImage(nodetest::makeImage(3, 300, 700, static_cast<unsigned short>(7 + frame)));
            chained.graph.setGraphDirty(&chained.source);
            single.graph.setGraphDirty(&single.source);
            ASSERT_EQ("", chained.run());
            ASSERT_EQ("", single.run());
            expectSameRuns(chained, single);
            // Every stage of a chain but its first reads rows the stage before it just wrote.
            EXPECT_FALSE(chained.a.mRowsInCache);
            EXPECT_EQ(!k.disableB, chained.b.mRowsInCache);
            EXPECT_EQ(!k.disableB, chained.c.mRowsInCache);
        }
        EXPECT_EQ(2 * k.processCalls, chained.a.mProcessCalls + chained.b.mProcessCalls + chained.c.mProcessCalls);
        // One sample by hand: base 8 (second frame) + plane 2, row 299, column 699.
        const unsigned s = 8 + 2000 + 29900 + 699;
        const unsigned expected =
            k.disableB ? (3 * (3 * s + 1) + 3) & 0xFFFF : (3 * ((3 * (3 * s + 1) + 2) & 0xFFFF) + 3) & 0xFFFF;
        EXPECT_EQ(expected, nodetest::sampleAt(chained.c.outPort().getImage(), 2, 299, 699));
    }
}

TEST(GraphProcessRowChains, AFailureComesFromItsOwnNodeAndTheNodesBeforeItRan) {
    struct Case {
        const char* name;
        bool setUp;     // b fails in its set-up, else in one of its rows
        int abortCall;  // > 0: the abort checker answers true from this question on instead
    };
    const Case cases[] = {{"set-up", true, 0}, {"rows", false, 0}, {"abort before b", false, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RowGraph chained(true, true, 0), single(false, true, 0);
        for (RowGraph* g : {&chained, &single}) {
            if (k.abortCall > 0) continue;
            if (k.setUp)
                g->b.mSetUpError = ErrorValue("no table");
            else
                g->b.mFailingRow = 150;
        }
        AbortAt abortChained(k.abortCall > 0 ? k.abortCall : 1000), abortSingle(k.abortCall > 0 ? k.abortCall : 1000);
        const std::string message = chained.run(&abortChained);
        EXPECT_EQ(single.run(&abortSingle), message);
        if (k.abortCall == 0) {
            EXPECT_EQ(0u, message.find("Processing failed in node ElementID(Affine:b)")) << message;
        }
        // a's image is complete and clean, b and c are dirty, as one by one.
        expectSameRuns(chained, single);
        EXPECT_TRUE(chained.b.outPort().isDirty());
        EXPECT_TRUE(chained.c.outPort().isDirty());
        const std::vector<std::string> ran = {"ElementID(Source:src)", "ElementID(Affine:a)"};
        EXPECT_EQ(ran, chained.timedNodes());
    }
}

TEST(GraphProcessRowChains, APortWithASecondConsumerEndsTheChain) {
    // a feeds b and d: b cannot run in a's rows, but b -> c still forms a chain.
    RowGraph chained(true, false, 0), single(false, false, 0);
    AffineRows d("d", 4, true), d1("d", 4, false);
    chained.graph.connect(&chained.a, "out", &d, "in");
    single.graph.connect(&single.a, "out", &d1, "in");
    ASSERT_EQ("", chained.run());
    ASSERT_EQ("", single.run());
    expectSameRuns(chained, single);
    EXPECT_EQ(1, chained.a.mProcessCalls);
    EXPECT_EQ(0, chained.b.mProcessCalls + chained.c.mProcessCalls);
    // d was not needed for c: a's image is what b read.
    EXPECT_EQ(0, d.mProcessCalls);
}

TEST(GraphProcessRowChains, AStageThatOnlyStartsAChainEndsTheChainBeforeIt) {
    // b's rows read rows of a's image around their own: a runs by itself, b starts a chain with c.
    RowGraph chained(true, false, 0), single(false, false, 0);
    chained.b.mFirstOnly = true;
    ASSERT_EQ("", chained.run());
    ASSERT_EQ("", single.run());
    expectSameRuns(chained, single);
    EXPECT_FALSE(chained.b.mRowsInCache);
    EXPECT_TRUE(chained.c.mRowsInCache);
    EXPECT_EQ(0, chained.b.mProcessCalls + chained.c.mProcessCalls);
}

// A stage whose rows only map plane 0 by value and cell hands the mapping to the stage before it
// when that one takes it; a stage that handed its mapping on takes none. The samples are those of the
// nodes one by one, each node keeps its time.
TEST(GraphProcessRowChains, AStageHandsItsCellMappingToTheStageBeforeIt) {
    struct Case {
        const char* name;
        bool aTakes, bHandsOn, bTakes, cHandsOn;
        bool bTaken, cTaken;
    };
    const Case cases[] = {
        {"b to a, then b takes none", true, true, true, true, true, false},
        {"a takes none, c to b", false, true, true, true, false, true},
        {"c to b only", true, false, true, true, false, true},
        {"nothing offered", true, false, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RowGraph chained(true, false, 0), single(false, false, 0);
        for (RowGraph* g : {&chained, &single}) {
            g->a.mTakes = k.aTakes;
            g->b.mHandsOn = k.bHandsOn;
            g->b.mTakes = k.bTakes;
            g->c.mHandsOn = k.cHandsOn;
            g->source.setSourceImage(nodetest::makeImage(1, 300, 700, 11));
            g->graph.setGraphDirty(&g->source);
            ASSERT_EQ("", g->run());
        }
        expectSameRuns(chained, single);
        EXPECT_EQ(k.bTaken, chained.b.mMapTaken);
        EXPECT_EQ(k.cTaken, chained.c.mMapTaken);
        EXPECT_FALSE(single.b.mMapTaken || single.c.mMapTaken);
    }
}

TEST(GraphProcessRowChains, EveryNodeOfAChainHasItsOwnTime) {
    RowGraph chained(true, true, 0);
    ASSERT_EQ("", chained.run());
    const std::vector<std::string> all = {"ElementID(Source:src)", "ElementID(Affine:a)", "ElementID(Affine:b)",
                                          "ElementID(Affine:c)"};
    ASSERT_EQ(all, chained.timedNodes());
    for (size_t i = 1; i < all.size(); ++i) EXPECT_GT(chained.graph.getNodeTimes()[i].time, 0.0) << all[i];
    EXPECT_EQ(0, chained.a.mProcessCalls + chained.b.mProcessCalls + chained.c.mProcessCalls);
}

// ---------------------------------------------------------------------------------------------------
// Output row sink: the target's rows reach it inside the row chain that computes them.

namespace {

// Keeps what it is handed of the target's image, row by row, and how often each row came.
class RecordingSink : public OutputRowSink {
public:
    RecordingSink(NodePortOut* target, bool accept) : mTarget(target), mAccept(accept) {}
    bool beginRows(NodePortOut* port) override {
        ++offers;
        if (!mAccept || port != mTarget) return false;
        image.map(static_cast<NodePortOutImg*>(port)->getImage());
        rows.assign(static_cast<size_t>(image.height()), 0);
        copy.assign(static_cast<size_t>(image.numPlanes()) * image.height() * image.width(), 0);
        return true;
    }
    std::size_t rowBytes() const override { return 6u * static_cast<size_t>(image.width()); }
    void writeRows(int firstRow, int endRow) override {
        for (int r = firstRow; r < endRow; ++r) {
            ++rows[static_cast<size_t>(r)];
            for (int p = 0; p < image.numPlanes(); ++p)
                for (int c = 0; c < image.width(); ++c)
                    copy[(static_cast<size_t>(p) * image.height() + r) * image.width() + c] = image[p](r, c);
        }
    }
    void endRows(bool complete) override {
        ends.push_back(complete);
        image = Orvik::img<unsigned short>();
    }
    std::string timeName() const override { return "(rows to the sink)"; }

    // Whether copy holds final exactly, every row handed over once.
    bool holds(const Orvik::img<unsigned short>& final) const {
        if (rows != std::vector<int>(static_cast<size_t>(final.height()), 1)) return false;
        for (int p = 0; p < final.numPlanes(); ++p)
            for (int r = 0; r < final.height(); ++r)
                for (int c = 0; c < final.width(); ++c)
                    if (copy[(static_cast<size_t>(p) * final.height() + r) * final.width() + c] != final[p](r, c))
                        return false;
        return true;
    }

    int offers = 0;
    std::vector<bool> ends;
    std::vector<int> rows;
    std::vector<unsigned short> copy;
    Orvik::img<unsigned short> image;

private:
    NodePortOut* mTarget;
    bool mAccept;
};

}  // namespace

TEST(GraphProcessRowSink, TheTargetsRowsReachTheSinkOnceInsideTheChain) {
    struct Case {
        const char* name;
        bool offerRows;
        bool copyOnConnect;
        int releaseMode;
        bool disableC;
        bool accept;
        bool taken;  // the sink gets the rows
    };
    const Case cases[] = {
        {"in place", true, false, 0, false, true, true},
        {"copy marks, release mode", true, true, 1, false, true, true},
        // The target is computed by its own process: the sink is not asked.
        {"nodes one by one", false, false, 0, false, true, false},
        {"target disabled", true, false, 0, true, true, false},
        {"sink refuses", true, false, 0, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RowGraph sunk(k.offerRows, k.copyOnConnect, k.releaseMode), plain(k.offerRows, k.copyOnConnect, k.releaseMode);
        if (k.disableC) {
            sunk.c.disable();
            plain.c.disable();
        }
        RecordingSink sink(&sunk.c.outPort(), k.accept);
        for (int frame = 0; frame < 2; ++frame) {
            for (RowGraph* g : {&sunk, &plain}) {
                g->source.setSourceImage(nodetest::makeImage(3, 300, 700, static_cast<unsigned short>(7 + frame)));
                g->graph.setGraphDirty(&g->source);
            }
            ASSERT_EQ("", plain.run());
            try {
                sunk.graph.process(&sunk.c, "out", &sunk.frame, nullptr, &sink);
            } catch (const ErrorValue& e) {
                FAIL() << e.getMsg();
            }
            // The sink changes nothing of the run: same images, dirty flags and node calls.
            expectSameRuns(sunk, plain, false);
            std::vector<std::string> timed = plain.timedNodes();
            if (k.taken) timed.push_back("(rows to the sink)");
            EXPECT_EQ(timed, sunk.timedNodes());
            if (k.taken) {
                EXPECT_TRUE(sink.holds(sunk.c.outPort().getImage()));
                EXPECT_GT(sunk.graph.getNodeTimes().back().time, 0.0);
            }
        }
        EXPECT_EQ((k.taken ? std::vector<bool>{true, true} : std::vector<bool>{}), sink.ends);
        EXPECT_EQ(k.offerRows && !k.disableC ? 2 : 0, sink.offers);
    }
}

TEST(GraphProcessRowSink, AFailedOrAbortedChainEndsTheSinkIncomplete) {
    struct Case {
        const char* name;
        bool setUpB;     // b fails in its set-up
        int failingRow;  // >= 0: c fails in this row
        int abortCall;   // > 0: the abort checker answers true from this question on
        std::vector<bool> ends;
    };
    const Case cases[] = {
        // The chain stops before the target: the sink is never offered the rows.
        {"set-up of b", true, -1, 0, {}},
        {"abort before c", false, -1, 4, {}},
        // The target's own rows fail: the band of the failing row never reaches the sink.
        {"rows of c", false, 150, 0, {false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RowGraph g(true, true, 0);
        if (k.setUpB) g.b.mSetUpError = ErrorValue("no table");
        g.c.mFailingRow = k.failingRow;
        RecordingSink sink(&g.c.outPort(), true);
        AbortAt abort(k.abortCall > 0 ? k.abortCall : 1000);
        std::string message;
        try {
            g.graph.process(&g.c, "out", &g.frame, &abort, &sink);
        } catch (const ErrorValue& e) {
            message = e.getMsg();
        } catch (const AbortChecker::UserAbortException&) {
            message = "abort";
        }
        EXPECT_NE("", message);
        EXPECT_EQ(k.ends, sink.ends);
        EXPECT_TRUE(g.c.outPort().isDirty());
        if (k.failingRow >= 0) {
            EXPECT_EQ(0, sink.rows[static_cast<size_t>(k.failingRow)]);
            EXPECT_EQ(1, sink.offers);
        }
        for (const Graph::NodeTime& t : g.graph.getNodeTimes()) EXPECT_NE("(rows to the sink)", t.node);
    }
}

namespace {

// A sink with a buffer of its own that the chain may write the target's rows into.
class DestinationSink : public RecordingSink {
public:
    DestinationSink(NodePortOut* target, int planes) : RecordingSink(target, true) {
        buffer = nodetest::makeImage(planes, 300, 700, 0);
    }
    const Orvik::img<unsigned short>* destination() const override { return &buffer; }
    void destinationTaken() override { ++taken; }

    Orvik::img<unsigned short> buffer;
    int taken = 0;
};

}  // namespace

// The stage that computes the target's samples (the target, or the stage before it when the target
// handed its mapping on) writes them into the sink's buffer where it can: the buffer then holds the
// target's image of the nodes run one by one, writeRows is never called, and the target's port is
// dirty after the run, its image not holding the frame. A stage that cannot leaves the rows to
// writeRows. Two frames: the second runs as the first.
TEST(GraphProcessRowSink, TheComputingStageWritesIntoTheSinksBuffer) {
    struct Case {
        const char* name;
        int planes;
        bool cHandsOn;  // c hands its mapping to b (one plane in place)
        bool bWrites, cWrites;
        int bOffers, cOffers;  // per frame
        bool direct;
    };
    const Case cases[] = {
        {"the target writes", 3, false, false, true, 0, 1, true},
        {"the target cannot", 3, false, false, false, 0, 1, false},
        {"the stage before a target that handed its mapping on", 1, true, true, false, 1, 0, true},
        {"that stage cannot", 1, true, false, true, 1, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RowGraph sunk(true, false, 0), plain(false, false, 0);
        sunk.b.mWritesInto = k.bWrites;
        sunk.c.mWritesInto = k.cWrites;
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            for (RowGraph* g : {&sunk, &plain}) {
                g->b.mTakes = k.cHandsOn;
                g->c.mHandsOn = k.cHandsOn;
                g->source.setSourceImage(
                    nodetest::makeImage(k.planes, 300, 700, static_cast<unsigned short>(11 + frame)));
                g->graph.setGraphDirty(&g->source);
            }
            DestinationSink sink(&sunk.c.outPort(), k.planes);
            ASSERT_EQ("", plain.run());
            try {
                sunk.graph.process(&sunk.c, "out", &sunk.frame, nullptr, &sink);
            } catch (const ErrorValue& e) {
                FAIL() << e.getMsg();
            }
            EXPECT_EQ(k.bOffers * (frame + 1), sunk.b.mWriteOffers);
            EXPECT_EQ(k.cOffers * (frame + 1), sunk.c.mWriteOffers);
            EXPECT_EQ(std::vector<bool>{true}, sink.ends);
            EXPECT_EQ(k.cHandsOn, sunk.c.mMapTaken);
            const Orvik::img<unsigned short>& final = plain.c.outPort().getImage();
            if (k.direct) {
                EXPECT_EQ(1, sink.taken);
                EXPECT_TRUE(sameImages(sink.buffer, final));
                EXPECT_EQ(std::vector<int>(300, 0), sink.rows);
                EXPECT_TRUE(sunk.c.outPort().isDirty());
                // The sink keeps its entry in the node times, without time.
                ASSERT_EQ("(rows to the sink)", sunk.graph.getNodeTimes().back().node);
                EXPECT_EQ(0.0, sunk.graph.getNodeTimes().back().time);
            } else {
                EXPECT_EQ(0, sink.taken);
                EXPECT_TRUE(sink.holds(final));
                expectSameRuns(sunk, plain, false);
            }
        }
    }
}
