// Ordering the ports a target depends on and running their nodes for one frame.

#include <algorithm>
#include <deque>
#include <exception>
#include <map>

#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/reverse_graph.hpp>
#include <boost/property_map/property_map.hpp>

#include "foundation/HighPerfTimer.h"
#include "nodegraph/Graph.h"
#include "nodegraph/ForeignException.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodePort.h"
#include "nodegraph/OutputRowSink.h"
#include "nodegraph/RowChainRun.h"
#include "nodegraph/RowStage.h"

namespace {

std::string nodeText(const Node* node) {
    return node->getId().toString();
}

// The output row sink as the last stage of a row chain: it writes each band of the target's rows
// the stage before it computed, on that stage's threads.
class SinkStage : public RowStage {
public:
    SinkStage(OutputRowSink& sink, const RowStage& target) : mSink(sink), mTarget(target) {}
    bool beginRows(NodePortOut*, FrameInfo*) override { return true; }
    int rowCount() const override { return mTarget.rowCount(); }
    std::size_t rowBytes() const override { return mSink.rowBytes(); }
    const GenericParallelProcessor& rowThreads() const override { return mTarget.rowThreads(); }
    ErrorValue runRows(int firstRow, int endRow) override {
        mSink.writeRows(firstRow, endRow);
        return ErrorValue();
    }
    void endRows(const ErrorValue&) override {}
    void abandonRows() override {}

private:
    OutputRowSink& mSink;
    const RowStage& mTarget;
};

// Ends the sink's rows on every way out of a chain: complete only once set.
struct SinkEnd {
    ~SinkEnd() {
        if (sink != nullptr) sink->endRows(complete);
    }
    OutputRowSink* sink = nullptr;
    bool complete = false;
};

// Marks every vertex the search discovers.
struct UpstreamVisitor : public boost::default_bfs_visitor {
    explicit UpstreamVisitor(std::vector<bool>* upstream) : mUpstream(upstream) {}
    template <typename Vertex, typename G>
    void discover_vertex(Vertex v, const G&) {
        (*mUpstream)[v] = true;
    }
    std::vector<bool>* mUpstream;
};

// Appends each vertex when all its out-edges are done.
struct FinishVisitor : public boost::default_dfs_visitor {
    explicit FinishVisitor(std::list<int32_t>* order) : mOrder(order) {}
    template <typename Vertex, typename G>
    void finish_vertex(Vertex v, const G&) {
        mOrder->push_back(static_cast<int32_t>(v));
    }
    std::list<int32_t>* mOrder;
};

}  // namespace

void Graph::getOrderedVertices(std::list<int32_t>& list, int32_t target) {
    if (mOrderCacheValid && mOrderCacheTarget == target) {
        if (&list != &mOrderCache) {
            list = mOrderCache;
        }
        return;
    }

    std::list<int32_t> order;
    if (!hasVertex(target)) {
        // A vertex that no edge has touched depends on nothing but itself.
        order.push_back(target);
    } else {
        const size_t n = boost::num_vertices(mGraph);
        const auto indexMap = boost::get(boost::vertex_index, mGraph);

        // Upstream set: every vertex from which the target can be reached, found over in-edges.
        std::vector<bool> upstream(n, false);
        {
            std::vector<boost::default_color_type> colors(n);
            boost::queue<PortGraph::vertex_descriptor> queue;
            boost::breadth_first_search(boost::make_reverse_graph(mGraph),
                                        static_cast<PortGraph::vertex_descriptor>(target), queue,
                                        UpstreamVisitor(&upstream),
                                        boost::make_iterator_property_map(colors.begin(), indexMap));
        }

        // Finish order of a depth-first search over the whole port graph, started at the target.
        std::vector<boost::default_color_type> colors(n);
        boost::depth_first_search(mGraph, FinishVisitor(&order),
                                  boost::make_iterator_property_map(colors.begin(), indexMap),
                                  static_cast<PortGraph::vertex_descriptor>(target));
        order.remove_if([&upstream](int32_t v) { return !upstream[static_cast<size_t>(v)]; });
    }

    if (&list != &mOrderCache) {
        mOrderCache = order;
    }
    list.swap(order);
    mOrderCacheValid = true;
    mOrderCacheTarget = target;
}

std::vector<Node*> Graph::collectNodes(Node* node, const std::string& portName, const char* op, bool rootsOnly) {
    if (node == nullptr) {
        logError("%s: Internal error: Node pointer is NULL", op);
        throw ErrorValue("Internal error: Node pointer is NULL");
    }
    NodePortOut* out = callNode(node, [&] { return node->getOutPort(portName); });
    if (out == nullptr) {
        logError("%s: node %s has no port '%s'", op, nodeText(node).c_str(), portName.c_str());
        throw ErrorValue("node %s has no port '%s'", nodeText(node).c_str(), portName.c_str());
    }
    std::vector<Node*> result;
    const int32_t target = findVertex(out->getId());
    if (target < 0) {
        result.push_back(node);
        return result;
    }
    std::list<int32_t> order;
    getOrderedVertices(order, target);
    for (std::list<int32_t>::reverse_iterator it = order.rbegin(); it != order.rend(); ++it) {
        const int32_t x = *it;
        if (!isOutPortVertex(x)) {
            continue;
        }
        if (rootsOnly && hasInEdges(x)) {
            continue;
        }
        NodePortOut* port = getOutPort(x);
        if (port == nullptr) {
            throw ErrorValue("internal error: Node out port '%s' not found.", vertexText(x).c_str());
        }
        Node* owner = port->getOwner();
        if (rootsOnly || std::find(result.begin(), result.end(), owner) == result.end()) {
            result.push_back(owner);
        }
    }
    return result;
}

std::vector<Node*> Graph::getProcessOrder(Node* node, std::string portName) {
    return collectNodes(node, portName, "getProcessOrder", false);
}

std::vector<Node*> Graph::getRootNodes(Node* node, std::string portName) {
    return collectNodes(node, portName, "getRootNodes", true);
}

void Graph::setGraphDirty(Node* node) {
    if (node == nullptr) {
        throw ErrorValue("Internal error: Node pointer is NULL");
    }
    const PortLists::const_iterator entry = mOutPortLists.find(node);
    if (entry == mOutPortLists.end()) {
        node->setDirty();
        return;
    }
    const std::vector<ElementIdHashedString> ids = entry->second;
    for (const ElementIdHashedString& id : ids) {
        NodePortOut* port = callNode(node, [&] { return node->getOutPort(id.getName()); });
        if (port == nullptr) {
            logError("setGraphDirty: node %s has no port '%s'", nodeText(node).c_str(), id.getName().c_str());
            throw ErrorValue("node %s has no port '%s'", nodeText(node).c_str(), id.getName().c_str());
        }
        const int32_t v = findVertex(port->getId());
        if (v < 0) {
            node->setDirty();
            return;
        }
        markDirtyDownstream(v);
    }
}

// ---------------------------------------------------------------------------------------------------
// The run

namespace {

// For each out port whose data may be released, the out ports whose nodes still have to run first.
typedef std::map<NodePortOut*, std::vector<NodePortOut*>> ReleaseTable;

}  // namespace

// The state of one run over the ordered vertices of a target: the process order with each vertex's
// position in it, the skip marks of the chain check and, in data release mode 1, the release table.
// It lives for one call of Graph::process.
class Graph::ProcessRun {
public:
    ProcessRun(Graph& graph, int32_t targetVertex, FrameInfo* frameInfo, AbortChecker* abortChecker,
               OutputRowSink* rowSink);

    // Every out-port vertex in process order, through the root step or the node step.
    void run();

    // Calls owner's process for port and records its time.
    static void timedCall(Graph& graph, Node* owner, NodePortOut* port, FrameInfo* frameInfo);

private:
    // A node of a row chain with what its step needs until its bookkeeping is done.
    struct ChainLink {
        int32_t vertex;
        size_t position;
        NodePortOut* port;
        Node* owner;
        RowStage* stage;
        std::map<NodePortOut*, bool> snapshot;
        double seconds;  // set-up, then finish
    };

    void rootStep(int32_t x, size_t current);
    // Returns the position of the last vertex it handled (more than current after a row chain).
    size_t nodeStep(int32_t x, size_t current);
    // The out vertices after x that can run with x's node as one row chain, in order: each the only
    // out port of a row stage whose only input is the previous port, which feeds nothing else, and
    // each the next out port of the process order.
    std::vector<int32_t> chainAfter(int32_t x, size_t current);
    // Runs x's node and the nodes of the chain's vertices as one row chain; the position of the
    // last vertex it handled.
    size_t chainStep(int32_t x, size_t current, RowStage* stage, const std::vector<int32_t>& chain);
    // What the run does after a node's call: releases, deliveries, producers' dirty marks.
    void afterCall(NodePortOut* p, const std::map<NodePortOut*, bool>& snapshot, size_t position);

    NodePortOut* outPortOf(int32_t v) const;
    NodePortIn* inPortOf(int32_t v) const;
    void checkAbort() const;
    // The chain check of a root: true when a single-consumer chain below it already holds clean
    // data; marks the chain's vertices for skipping on the way.
    bool chainHoldsCleanData(int32_t root);
    // The dirty flags of owner's out ports before its call.
    std::map<NodePortOut*, bool> dirtySnapshot(Node* owner) const;
    // The consumers behind vertex v get new data; in release mode the nodes of consumers still ahead
    // in the run must have run before the data recorded under p may go.
    void deliver(int32_t v, NodePortOut* p, size_t current);
    // p's node has run: releases the data of every port that waited for nothing else.
    void releaseAfter(NodePortOut* p);
    // The node computed out vertex v: producers whose data it wrote into must compute it again.
    void markProducers(int32_t v);

    Graph& mGraph;
    const int32_t mTargetVertex;
    FrameInfo* mFrameInfo;
    AbortChecker* mAbortChecker;
    // Offered the target's rows when a row chain ends with the target; null for none.
    OutputRowSink* mRowSink;
    const bool mReleaseMode;
    std::vector<int32_t> mOrder;
    std::vector<int32_t> mPosition;
    std::map<int32_t, bool> mSkipMarks;
    ReleaseTable mRelease;
};

Graph::ProcessRun::ProcessRun(Graph& graph, int32_t targetVertex, FrameInfo* frameInfo, AbortChecker* abortChecker,
                              OutputRowSink* rowSink)
    : mGraph(graph),
      mTargetVertex(targetVertex),
      mFrameInfo(frameInfo),
      mAbortChecker(abortChecker),
      mRowSink(rowSink),
      mReleaseMode(graph.mDataReleaseMode == 1) {
    // The cache itself: asked for it, getOrderedVertices copies nothing while the structure stays.
    mGraph.getOrderedVertices(mGraph.mOrderCache, targetVertex);
    const std::list<int32_t>& orderList = mGraph.mOrderCache;
    // Process order: the ordered list read from its end.
    mOrder.assign(orderList.rbegin(), orderList.rend());
    mPosition.assign(static_cast<size_t>(std::max(mGraph.getNumVertices(), 0)), -1);
    for (size_t i = 0; i < mOrder.size(); ++i) {
        if (mGraph.hasVertex(mOrder[i])) {
            mPosition[static_cast<size_t>(mOrder[i])] = static_cast<int32_t>(i);
        }
    }
}

void Graph::ProcessRun::timedCall(Graph& graph, Node* owner, NodePortOut* port, FrameInfo* frameInfo) {
    Vexa::HighPerfTimer timer;
    timer.start();
    callNode(owner, [&] { owner->process(port, frameInfo); });
    graph.mStatistics.nodeTimes.push_back(NodeTime{nodeText(owner), timer.stop()});
}

NodePortOut* Graph::ProcessRun::outPortOf(int32_t v) const {
    NodePortOut* port = mGraph.getOutPort(v);
    if (port == nullptr) {
        throw ErrorValue("internal error: Node port '%s' is not derived from class NodePortOut",
                         mGraph.vertexText(v).c_str());
    }
    return port;
}

NodePortIn* Graph::ProcessRun::inPortOf(int32_t v) const {
    NodePortIn* port = mGraph.getInPort(v);
    if (port == nullptr) {
        throw ErrorValue("internal error: Node port '%s' is not derived from class NodePortIn",
                         mGraph.vertexText(v).c_str());
    }
    return port;
}

void Graph::ProcessRun::checkAbort() const {
    if (mAbortChecker != nullptr && mAbortChecker->isAborted()) {
        mGraph.logDebug("process: user abort");
        throw AbortChecker::UserAbortException();
    }
}

void Graph::ProcessRun::run() {
    for (size_t current = 0; current < mOrder.size(); ++current) {
        const int32_t x = mOrder[current];
        if (!mGraph.isOutPortVertex(x)) {
            continue;
        }
        if (!mGraph.hasInEdges(x)) {
            rootStep(x, current);
        } else {
            current = nodeStep(x, current);
        }
    }
}

bool Graph::ProcessRun::chainHoldsCleanData(int32_t root) {
    bool cleanFound = false;
    std::vector<int32_t> stack(1, root);
    while (!stack.empty()) {
        const int32_t y = stack.back();
        stack.pop_back();
        if (!outPortOf(y)->isDirty()) {
            cleanFound = true;
        } else if (mGraph.outDegree(y) < 2) {
            mSkipMarks[y] = true;
            for (int32_t c : mGraph.outEdgeTargets(y)) {
                for (int32_t o : mGraph.outEdgeTargets(c)) {
                    stack.push_back(o);
                }
            }
        }
    }
    return cleanFound;
}

// The out port of a node that needs no input.
void Graph::ProcessRun::rootStep(int32_t x, size_t current) {
    NodePortOut* p = outPortOf(x);
    if (!p->isDirty()) {
        ++mGraph.mStatistics.clean;
        mGraph.logMessage("process: Data of node %s, port %s is clean, nothing to do.",
                          mGraph.mVertexIds[static_cast<size_t>(x)].getPrefix().c_str(),
                          mGraph.mVertexIds[static_cast<size_t>(x)].getName().c_str());
        return;
    }
    // A single-consumer chain below the root that already holds clean data needs nothing from it.
    if (chainHoldsCleanData(x)) {
        ++mGraph.mStatistics.skipped;
        mGraph.logDebug("process: Skipping node port %s", mGraph.vertexText(x).c_str());
        return;
    }
    checkAbort();
    if (mReleaseMode && mGraph.outDegree(x) > 0) {
        mRelease[p];
    }
    Node* owner = p->getOwner();
    if (debugLogging()) {
        mGraph.logDebug("process: calling process for root node %s", nodeText(owner).c_str());
    }
    ++mGraph.mStatistics.processed;
    timedCall(mGraph, owner, p, mFrameInfo);
    deliver(x, p, current);
    mSkipMarks.clear();
}

// The out port of a node with inputs.
size_t Graph::ProcessRun::nodeStep(int32_t x, size_t current) {
    NodePortOut* p = outPortOf(x);
    Node* owner = p->getOwner();
    for (int32_t i : mGraph.inEdgeSources(x)) {
        NodePortIn* q = inPortOf(i);
        if (q->hasNewData() && (q->getDataAccessPolicy() != DataAccessReadOnly || q->getCopyMark())) {
            p->setDirty(true);
        }
    }
    if (!p->isDirty()) {
        ++mGraph.mStatistics.clean;
        mGraph.logMessage("process: Data of node %s, port %s is clean, nothing to do.", nodeText(owner).c_str(),
                          p->getId().toString().c_str());
        return current;
    }
    const std::map<int32_t, bool>::const_iterator mark = mSkipMarks.find(x);
    if (mark != mSkipMarks.end() && mark->second) {
        ++mGraph.mStatistics.skipped;
        mGraph.logDebug("process: Skipping node port %s", mGraph.vertexText(x).c_str());
        return current;
    }

    if (RowStage* stage = owner->asRowStage()) {
        const std::vector<int32_t> chain = chainAfter(x, current);
        if (!chain.empty()) {
            return chainStep(x, current, stage, chain);
        }
    }

    const std::map<NodePortOut*, bool> snapshot = dirtySnapshot(owner);
    checkAbort();
    if (mReleaseMode && mGraph.outDegree(x) > 0) {
        mRelease[p];
    }
    if (debugLogging()) {
        mGraph.logDebug("process: calling process for %s", nodeText(owner).c_str());
    }
    ++mGraph.mStatistics.processed;
    timedCall(mGraph, owner, p, mFrameInfo);
    afterCall(p, snapshot, current);
    return current;
}

void Graph::ProcessRun::afterCall(NodePortOut* p, const std::map<NodePortOut*, bool>& snapshot, size_t position) {
    if (mReleaseMode) {
        releaseAfter(p);
    }
    // The ports the call computed: dirty before, clean now.
    for (const std::map<NodePortOut*, bool>::value_type& produced : snapshot) {
        NodePortOut* k = produced.first;
        if (!produced.second || k->isDirty()) {
            continue;
        }
        const int32_t v = mGraph.findVertex(k->getId());
        if (v < 0) {
            continue;
        }
        deliver(v, p, position);
        markProducers(v);
    }
}

std::vector<int32_t> Graph::ProcessRun::chainAfter(int32_t x, size_t current) {
    std::vector<int32_t> chain;
    int32_t y = x;
    size_t position = current;
    for (;;) {
        if (mGraph.outDegree(y) != 1) {
            break;
        }
        const int32_t c = mGraph.outEdgeTargets(y).front();
        const std::vector<int32_t> outs = mGraph.outEdgeTargets(c);
        if (outs.size() != 1) {
            break;
        }
        const int32_t o = outs.front();
        if (!mGraph.isOutPortVertex(o) || mGraph.inEdgeSources(o).size() != 1) {
            break;
        }
        // Nothing else may run between the two: the consumer is the next out port of the order.
        size_t next = position + 1;
        while (next < mOrder.size() && !mGraph.isOutPortVertex(mOrder[next])) {
            ++next;
        }
        if (next >= mOrder.size() || mOrder[next] != o) {
            break;
        }
        NodePortOut* port = mGraph.getOutPort(o);
        NodePortIn* in = mGraph.getInPort(c);
        RowStage* const stage = port != nullptr ? port->getOwner()->asRowStage() : nullptr;
        if (in == nullptr || stage == nullptr || stage->firstInChainOnly()) {
            break;
        }
        // A consumer that would not compute on new data, or that the run skips, ends the chain.
        if (in->getDataAccessPolicy() == DataAccessReadOnly && !in->getCopyMark()) {
            break;
        }
        const std::map<int32_t, bool>::const_iterator mark = mSkipMarks.find(o);
        if (mark != mSkipMarks.end() && mark->second) {
            break;
        }
        const PortLists::const_iterator outPorts = mGraph.mOutPortLists.find(port->getOwner());
        if (outPorts == mGraph.mOutPortLists.end() || outPorts->second.size() != 1) {
            break;
        }
        chain.push_back(o);
        y = o;
        position = next;
    }
    return chain;
}

size_t Graph::ProcessRun::chainStep(int32_t x, size_t current, RowStage* stage, const std::vector<int32_t>& chain) {
    std::vector<ChainLink> links;
    links.reserve(chain.size() + 1);
    links.push_back(ChainLink{x, current, outPortOf(x), nullptr, stage, {}, 0.0});
    links.back().owner = links.back().port->getOwner();
    for (int32_t o : chain) {
        NodePortOut* port = outPortOf(o);
        links.push_back(ChainLink{o,
                                  static_cast<size_t>(mPosition[static_cast<size_t>(o)]),
                                  port,
                                  port->getOwner(),
                                  port->getOwner()->asRowStage(),
                                  {},
                                  0.0});
    }

    // The set-ups in order, each after what its own step would do before the call. A failure or an
    // abort ends the chain there: the stages before it still run, as they would have one by one.
    std::exception_ptr failure;
    size_t begun = 0;
    for (ChainLink& link : links) {
        if (begun > 0) {
            // What the new data on its in port would have done.
            link.port->setDirty(true);
        }
        link.snapshot = dirtySnapshot(link.owner);
        Vexa::HighPerfTimer timer;
        bool ready = false;
        try {
            checkAbort();
            if (mReleaseMode && mGraph.outDegree(link.vertex) > 0) {
                mRelease[link.port];
            }
            if (debugLogging()) {
                mGraph.logDebug("process: calling process for %s", nodeText(link.owner).c_str());
            }
            ++mGraph.mStatistics.processed;
            timer.start();
            ready = callNode(link.owner, [&] { return link.stage->beginRows(link.port, mFrameInfo); });
        } catch (...) {
            failure = std::current_exception();
            break;
        }
        if (ready && begun > 0 && link.stage->rowCount() != links.front().stage->rowCount()) {
            link.stage->abandonRows();
            link.port->setDirty(true);
            ready = false;
        }
        if (!ready) {
            if (begun == 0) {
                // The first node runs alone, through its process.
                timedCall(mGraph, link.owner, link.port, mFrameInfo);
                afterCall(link.port, link.snapshot, link.position);
                return current;
            }
            // Its own step, next in the order, runs it.
            --mGraph.mStatistics.processed;
            break;
        }
        link.seconds = timer.stop();
        ++begun;
        if (!link.stage->rowsCompleteOut()) {
            break;
        }
    }
    if (begun == 0) {
        std::rethrow_exception(failure);
    }

    std::vector<RowStage*> stages;
    stages.reserve(begun + 1);
    for (size_t i = 0; i < begun; ++i) {
        stages.push_back(links[i].stage);
        if (i > 0) links[i].stage->rowsInCache();
    }
    // A stage whose rows only map each sample by its value and cell hands the mapping to the stage
    // before it, when that one can apply it with its own; a stage that handed its mapping on
    // computes nothing and takes none.
    bool handedOn = false;
    for (size_t i = 1; i < begun; ++i) {
        const CellSampleMap* map = handedOn ? nullptr : links[i].stage->cellMap();
        handedOn = map != nullptr && links[i - 1].stage->takeCellMap(*map);
        if (handedOn) links[i].stage->cellMapTaken();
    }
    // The target's rows go to the sink band by band when the chain computes the target whole, or
    // straight into the sink's buffer when the stage that computes them can write them there: the
    // last one, or the one before it when the last handed its mapping on.
    const ChainLink& last = links[begun - 1];
    SinkEnd sinkEnd;
    std::unique_ptr<SinkStage> sinkStage;
    size_t writer = begun;
    if (mRowSink != nullptr && !failure && last.vertex == mTargetVertex && last.stage->rowsCompleteOut() &&
        mRowSink->beginRows(last.port)) {
        sinkEnd.sink = mRowSink;
        const Orvik::img<unsigned short>* destination = mRowSink->destination();
        const size_t computing = handedOn ? begun - 2 : begun - 1;
        if (destination != nullptr && links[computing].stage->writeRowsInto(*destination)) {
            writer = computing;
            mRowSink->destinationTaken();
        } else {
            sinkStage.reset(new SinkStage(*mRowSink, *last.stage));
            stages.push_back(sinkStage.get());
        }
    }
    if (!mGraph.mRowChain) {
        mGraph.mRowChain.reset(new RowChainRun());
    }
    RowChainRun& rows = *mGraph.mRowChain;
    Vexa::HighPerfTimer runTimer;
    runTimer.start();
    rows.runChain(stages, links.front().stage->rowCount());
    const double wall = runTimer.stop();
    double rowSum = 0.0;
    for (size_t i = 0; i < stages.size(); ++i) {
        rowSum += rows.rowSeconds(i);
    }
    const auto shareOf = [&](size_t i) {
        return rowSum > 0.0 ? wall * rows.rowSeconds(i) / rowSum : wall / static_cast<double>(stages.size());
    };

    // Finishes and bookkeeping in order; each node's time is its set-up, its share of the run by the
    // time its rows took, and its finish.
    for (size_t i = 0; i < begun; ++i) {
        ChainLink& link = links[i];
        Vexa::HighPerfTimer timer;
        timer.start();
        try {
            callNode(link.owner, [&] { link.stage->endRows(rows.stageResult(i)); });
        } catch (...) {
            // The nodes after it never had their turn: their rows are no result.
            for (size_t j = i + 1; j < begun; ++j) {
                links[j].stage->abandonRows();
                links[j].port->setDirty(true);
                --mGraph.mStatistics.processed;
            }
            throw;
        }
        mGraph.mStatistics.nodeTimes.push_back(
            NodeTime{nodeText(link.owner), link.seconds + shareOf(i) + timer.stop()});
        afterCall(link.port, link.snapshot, link.position);
    }
    if (sinkStage) {
        // The sink's rows are its own entry, not the target node's.
        mGraph.mStatistics.nodeTimes.push_back(NodeTime{mRowSink->timeName(), shareOf(begun)});
        sinkEnd.complete = !rows.stageResult(begun).isError();
    } else if (writer < begun) {
        // The rows went into the sink's buffer with the writer's own: the sink's entry takes no time.
        // The out images from the writer on do not hold the frame; the ports compute it again when
        // asked.
        mGraph.mStatistics.nodeTimes.push_back(NodeTime{mRowSink->timeName(), 0.0});
        for (size_t i = writer; i < begun; ++i) links[i].port->setDirty(true);
        sinkEnd.complete = true;
        for (size_t i = 0; i < begun; ++i) sinkEnd.complete = sinkEnd.complete && !rows.stageResult(i).isError();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return links[begun - 1].position;
}

std::map<NodePortOut*, bool> Graph::ProcessRun::dirtySnapshot(Node* owner) const {
    std::map<NodePortOut*, bool> snapshot;
    const PortLists::const_iterator outs = mGraph.mOutPortLists.find(owner);
    if (outs != mGraph.mOutPortLists.end()) {
        for (const ElementIdHashedString& id : outs->second) {
            NodePortOut* port = callNode(owner, [&] { return owner->getOutPort(id.getName()); });
            if (port != nullptr) {
                snapshot[port] = port->isDirty();
            }
        }
    }
    return snapshot;
}

void Graph::ProcessRun::deliver(int32_t v, NodePortOut* p, size_t current) {
    for (int32_t c : mGraph.outEdgeTargets(v)) {
        inPortOf(c)->setNewData(true);
        const bool ahead = mGraph.hasVertex(c) && mPosition[static_cast<size_t>(c)] > static_cast<int32_t>(current);
        if (!mReleaseMode || !ahead) {
            continue;
        }
        for (int32_t o : mGraph.outEdgeTargets(c)) {
            NodePortOut* dependent = outPortOf(o);
            mRelease[p].push_back(dependent);
            if (debugLogging()) {
                mGraph.logDebug("process: Adding outport '%s' to dependencies for freeing data of outport '%s'",
                                dependent->getId().toString().c_str(), p->getId().toString().c_str());
            }
        }
    }
}

void Graph::ProcessRun::releaseAfter(NodePortOut* p) {
    for (ReleaseTable::iterator entry = mRelease.begin(); entry != mRelease.end();) {
        std::vector<NodePortOut*>& waiting = entry->second;
        const std::vector<NodePortOut*>::iterator found = std::find(waiting.begin(), waiting.end(), p);
        if (found == waiting.end()) {
            ++entry;
            continue;
        }
        waiting.erase(found);
        if (!waiting.empty()) {
            ++entry;
            continue;
        }
        NodePortOut* k = entry->first;
        if (debugLogging()) {
            mGraph.logDebug("process: Freeing memory of node outport '%s'", k->getId().toString().c_str());
        }
        if (k->freeData()) {
            k->setDirty(true);
        }
        entry = mRelease.erase(entry);
    }
}

void Graph::ProcessRun::markProducers(int32_t v) {
    // Inputs the call wrote into: their producers' data is no longer what it was.
    for (int32_t w : mGraph.inEdgeSources(v)) {
        NodePortIn* q = inPortOf(w);
        const DataAccessPolicy policy = q->getDataAccessPolicy();
        NodePortOut* producer = q->getConnectedPort();
        if (policy == DataAccessCopyOnWrite) {
            if (!q->getCopyMark() && producer != nullptr) {
                producer->setDirty(true);
            }
        } else if (policy == DataAccessPropagate) {
            // Passed-on data: a consumer further down that writes into it in place spoils it too.
            std::vector<int32_t> stack(1, w);
            while (!stack.empty()) {
                const int32_t y = stack.back();
                stack.pop_back();
                NodePortIn* r = inPortOf(y);
                const DataAccessPolicy passed = r->getDataAccessPolicy();
                if (passed == DataAccessCopyOnWrite && !r->getCopyMark()) {
                    if (producer != nullptr) {
                        producer->setDirty(true);
                    }
                } else if (passed == DataAccessPropagate) {
                    for (int32_t o : mGraph.outEdgeTargets(y)) {
                        for (int32_t z : mGraph.outEdgeTargets(o)) {
                            stack.push_back(z);
                        }
                    }
                }
            }
        }
    }
}

void Graph::process(Node* node, std::string portName, FrameInfo* frameInfo, AbortChecker* abortChecker,
                    OutputRowSink* rowSink) {
    Vexa::HighPerfTimer runTimer;
    runTimer.start();
    mStatistics = Statistics();

    if (node == nullptr) {
        logError("process: Internal error: Node pointer is NULL");
        throw ErrorValue("Internal error: Node pointer is NULL");
    }
    NodePortOut* target = callNode(node, [&] { return node->getOutPort(portName); });
    if (target == nullptr) {
        logError("process: node %s has no port '%s'", nodeText(node).c_str(), portName.c_str());
        throw ErrorValue("node %s has no port '%s'", nodeText(node).c_str(), portName.c_str());
    }
    if (!target->isDirty()) {
        logMessage("process: Data of node %s is clean, no processing required.", target->getId().toString().c_str());
        ++mStatistics.clean;
        return;
    }
    const int32_t targetVertex = findVertex(target->getId());
    if (targetVertex < 0) {
        logDebug("process: calling process for %s", nodeText(node).c_str());
        ++mStatistics.processed;
        ProcessRun::timedCall(*this, node, target, frameInfo);
        return;
    }

    ProcessRun(*this, targetVertex, frameInfo, abortChecker, rowSink).run();

    mStatistics.totalTime = runTimer.stop();
}
