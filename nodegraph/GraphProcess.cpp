// Ordering the ports a target depends on and running their nodes for one frame.

#include <algorithm>
#include <deque>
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

namespace {

std::string nodeText(const Node* node) {
    return node->getId().toString();
}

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

void Graph::process(Node* node, std::string portName, FrameInfo* frameInfo, AbortChecker* abortChecker) {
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

    auto timedCall = [this, frameInfo](Node* owner, NodePortOut* port) {
        Vexa::HighPerfTimer timer;
        timer.start();
        callForeign("node " + nodeText(owner), [&] { owner->process(port, frameInfo); });
        mStatistics.nodeTimes.push_back(NodeTime{nodeText(owner), timer.stop()});
    };

    if (!target->isDirty()) {
        logMessage("process: Data of node %s is clean, no processing required.", target->getId().toString().c_str());
        ++mStatistics.clean;
        return;
    }
    const int32_t targetVertex = findVertex(target->getId());
    if (targetVertex < 0) {
        logDebug("process: calling process for %s", nodeText(node).c_str());
        ++mStatistics.processed;
        timedCall(node, target);
        return;
    }

    std::list<int32_t> orderList;
    getOrderedVertices(orderList, targetVertex);
    // Process order: the ordered list read from its end.
    const std::vector<int32_t> order(orderList.rbegin(), orderList.rend());
    std::vector<int32_t> position(static_cast<size_t>(std::max(getNumVertices(), 0)), -1);
    for (size_t i = 0; i < order.size(); ++i) {
        if (hasVertex(order[i])) {
            position[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
        }
    }

    std::map<int32_t, bool> skipMarks;
    ReleaseTable release;
    const bool releaseMode = mDataReleaseMode == 1;

    auto outPortOf = [this](int32_t v) {
        NodePortOut* port = getOutPort(v);
        if (port == nullptr) {
            throw ErrorValue("internal error: Node port '%s' is not derived from class NodePortOut",
                             vertexText(v).c_str());
        }
        return port;
    };
    auto inPortOf = [this](int32_t v) {
        NodePortIn* port = getInPort(v);
        if (port == nullptr) {
            throw ErrorValue("internal error: Node port '%s' is not derived from class NodePortIn",
                             vertexText(v).c_str());
        }
        return port;
    };
    auto checkAbort = [this, abortChecker]() {
        if (abortChecker != nullptr && abortChecker->isAborted()) {
            logDebug("process: user abort");
            throw AbortChecker::UserAbortException();
        }
    };
    // The consumers behind vertex v get new data; in release mode the nodes of consumers still ahead
    // in the run must have run before the data recorded under p may go.
    auto deliver = [&](int32_t v, NodePortOut* p, size_t current) {
        for (int32_t c : outEdgeTargets(v)) {
            inPortOf(c)->setNewData(true);
            const bool ahead = hasVertex(c) && position[static_cast<size_t>(c)] > static_cast<int32_t>(current);
            if (!releaseMode || !ahead) {
                continue;
            }
            for (int32_t o : outEdgeTargets(c)) {
                NodePortOut* dependent = outPortOf(o);
                release[p].push_back(dependent);
                logDebug("process: Adding outport '%s' to dependencies for freeing data of outport '%s'",
                         dependent->getId().toString().c_str(), p->getId().toString().c_str());
            }
        }
    };

    for (size_t current = 0; current < order.size(); ++current) {
        const int32_t x = order[current];
        if (!isOutPortVertex(x)) {
            continue;
        }

        if (!hasInEdges(x)) {
            // Root step: the out port of a node that needs no input.
            NodePortOut* p = outPortOf(x);
            if (!p->isDirty()) {
                ++mStatistics.clean;
                logMessage("process: Data of node %s, port %s is clean, nothing to do.",
                           mVertexIds[static_cast<size_t>(x)].getPrefix().c_str(),
                           mVertexIds[static_cast<size_t>(x)].getName().c_str());
                continue;
            }
            // Chain check: a single-consumer chain below the root that already holds clean data needs
            // nothing from this root.
            bool cleanFound = false;
            std::vector<int32_t> stack(1, x);
            while (!stack.empty()) {
                const int32_t y = stack.back();
                stack.pop_back();
                if (!outPortOf(y)->isDirty()) {
                    cleanFound = true;
                } else if (outDegree(y) < 2) {
                    skipMarks[y] = true;
                    for (int32_t c : outEdgeTargets(y)) {
                        for (int32_t o : outEdgeTargets(c)) {
                            stack.push_back(o);
                        }
                    }
                }
            }
            if (cleanFound) {
                ++mStatistics.skipped;
                logDebug("process: Skipping node port %s", vertexText(x).c_str());
                continue;
            }
            checkAbort();
            if (releaseMode && outDegree(x) > 0) {
                release[p];
            }
            Node* owner = p->getOwner();
            logDebug("process: calling process for root node %s", nodeText(owner).c_str());
            ++mStatistics.processed;
            timedCall(owner, p);
            deliver(x, p, current);
            skipMarks.clear();
            continue;
        }

        // Node step.
        NodePortOut* p = outPortOf(x);
        Node* owner = p->getOwner();
        for (int32_t i : inEdgeSources(x)) {
            NodePortIn* q = inPortOf(i);
            if (q->hasNewData() && (q->getDataAccessPolicy() != DataAccessReadOnly || q->getCopyMark())) {
                p->setDirty(true);
            }
        }
        if (!p->isDirty()) {
            ++mStatistics.clean;
            logMessage("process: Data of node %s, port %s is clean, nothing to do.", nodeText(owner).c_str(),
                       p->getId().toString().c_str());
            continue;
        }
        const std::map<int32_t, bool>::const_iterator mark = skipMarks.find(x);
        if (mark != skipMarks.end() && mark->second) {
            ++mStatistics.skipped;
            logDebug("process: Skipping node port %s", vertexText(x).c_str());
            continue;
        }

        std::map<NodePortOut*, bool> snapshot;
        const PortLists::const_iterator outs = mOutPortLists.find(owner);
        if (outs != mOutPortLists.end()) {
            for (const ElementIdHashedString& id : outs->second) {
                NodePortOut* port = callNode(owner, [&] { return owner->getOutPort(id.getName()); });
                if (port != nullptr) {
                    snapshot[port] = port->isDirty();
                }
            }
        }
        checkAbort();
        if (releaseMode && outDegree(x) > 0) {
            release[p];
        }
        logDebug("process: calling process for %s", nodeText(owner).c_str());
        ++mStatistics.processed;
        timedCall(owner, p);

        if (releaseMode) {
            for (ReleaseTable::iterator entry = release.begin(); entry != release.end();) {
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
                logDebug("process: Freeing memory of node outport '%s'", k->getId().toString().c_str());
                if (k->freeData()) {
                    k->setDirty(true);
                }
                entry = release.erase(entry);
            }
        }

        for (const std::map<NodePortOut*, bool>::value_type& produced : snapshot) {
            NodePortOut* k = produced.first;
            if (!produced.second || k->isDirty()) {
                continue;
            }
            const int32_t v = findVertex(k->getId());
            if (v < 0) {
                continue;
            }
            deliver(v, p, current);
            // Inputs the call wrote into: their producers' data is no longer what it was.
            for (int32_t w : inEdgeSources(v)) {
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
                            for (int32_t o : outEdgeTargets(y)) {
                                for (int32_t z : outEdgeTargets(o)) {
                                    stack.push_back(z);
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    mStatistics.totalTime = runTimer.stop();
}
