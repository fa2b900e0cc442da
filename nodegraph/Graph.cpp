/*
 * Keeps nodes' ports as vertices of a directed graph. An edge runs from an out port to the in port
 * it feeds, or inside a node from an in port to an out port that depends on it, so a path
 * alternates between the two kinds. A vertex number indexes both mVertexIds and mGraph, while
 * mPortIndex and mNodeIndex lead from ids back to vertices and nodes. Connecting and changed
 * dependencies add edges first, then check for cycles, and only then start the dirty and policy
 * walks, which would not end on a cycle. Failures inside these steps travel as ErrorValue.
 */
#include "nodegraph/Graph.h"
#include "nodegraph/ForeignException.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/properties.hpp>
#include <boost/property_map/property_map.hpp>

#include "foundation/Logger.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodePort.h"
#include "nodegraph/RowChainRun.h"

namespace {

std::string nodeText(const Node* node) {
    return node->getId().toString();
}

// Node text immediately followed by the port name, as the connection messages write a port.
std::string portText(const Node* node, const std::string& port) {
    return nodeText(node) + port;
}

// A pattern matches a text when it equals it; a pattern holding a "*" at position k matches every
// text that begins with the pattern's first k characters (what follows the "*" is not compared).
// star is pattern.find('*'): the pattern is looked at once per message, not once per node.
bool matchesPattern(const std::string& text, const std::string& pattern, std::string::size_type star) {
    if (star == std::string::npos) {
        return text == pattern;
    }
    // With pattern "ab*cd" star is 2, so "abx" matches on its first two characters and "axb" does
    // not. A pattern of just "*" has star 0 and matches any text, the empty one included.
    return text.size() >= star && text.compare(0, star, pattern, 0, star) == 0;
}

// For "a*b*" the first star is at 1 and the search from 2 finds the one at 3. For "a*" the search
// starts at the end of the text and finds nothing.
bool hasSecondStar(const std::string& text) {
    const std::string::size_type first = text.find('*');
    return first != std::string::npos && text.find('*', first + 1) != std::string::npos;
}

}  // namespace

AbortChecker::~AbortChecker() {}

// Lets callers skip building message text that would not be written. Without a logger the answer
// is false.
bool Graph::debugLogging() {
    const BasicLogger* logger = getLogger();
    return logger != nullptr && logger->isEnabled(BasicLogger::LevelDebug);
}

// With mCopyOnConnect false, connect works out copy marks by the policy walk instead of marking
// each newly connected in port.
Graph::Graph()
    : ErrorObject(0, "Graph"),
      mCopyOnConnect(false),
      mDataReleaseMode(0),
      mOrderCacheValid(false),
      mOrderCacheTarget(-1) {}

Graph::~Graph() {}

// Drops the graph's records but does not delete the nodes or unlink their in ports. mVertexIds and
// mGraph have to be emptied together, because the next port is numbered from mVertexIds.size() and
// starts again at 0.
void Graph::clear() {
    logDebug("clear: deleting graph with %d nodes", static_cast<int>(mNodeIndex.size()));
    mVertexIds.clear();
    mVertexOwners.clear();
    mPortIndex.clear();
    mNodeIndex.clear();
    mOutPortLists.clear();
    mInPortLists.clear();
    mGraph.clear();
    mOrderCacheValid = false;
}

// ---------------------------------------------------------------------------------------------------
// Vertex helpers. A vertex number beyond the port graph stands for a port that no edge has touched
// yet: it has no edges and is not an out port.

bool Graph::hasVertex(int32_t v) const {
    // A result of -1 from findVertex gives false here, so it can be passed in without a test of
    // its own.
    return v >= 0 && static_cast<size_t>(v) < boost::num_vertices(mGraph);
}

int32_t Graph::getNumVertices() const {
    return static_cast<int32_t>(boost::num_vertices(mGraph));
}

bool Graph::isOutPortVertex(int32_t v) const {
    return hasVertex(v) && mGraph[static_cast<PortGraph::vertex_descriptor>(v)].isOutPort;
}

// Does nothing for a vertex the port graph does not hold yet, so the flag has to be set after
// addEdge has created the vertex.
void Graph::setOutPortVertex(int32_t v, bool isOutPort) {
    if (hasVertex(v)) {
        mGraph[static_cast<PortGraph::vertex_descriptor>(v)].isOutPort = isOutPort;
    }
}

// Copies the targets in edge order, so a caller's loop holds no iterator into the graph. For an
// out port these are the in ports it feeds; for an in port they are the dependent out ports of its
// own node.
std::vector<int32_t> Graph::outEdgeTargets(int32_t v) const {
    std::vector<int32_t> targets;
    if (hasVertex(v)) {
        for (auto range = boost::out_edges(static_cast<PortGraph::vertex_descriptor>(v), mGraph);
             range.first != range.second; ++range.first) {
            targets.push_back(static_cast<int32_t>(boost::target(*range.first, mGraph)));
        }
    }
    return targets;
}

// The reverse direction: an in port yields the out port that feeds it, and an out port yields the
// in ports of its own node that it depends on.
std::vector<int32_t> Graph::inEdgeSources(int32_t v) const {
    std::vector<int32_t> sources;
    if (hasVertex(v)) {
        for (auto range = boost::in_edges(static_cast<PortGraph::vertex_descriptor>(v), mGraph);
             range.first != range.second; ++range.first) {
            sources.push_back(static_cast<int32_t>(boost::source(*range.first, mGraph)));
        }
    }
    return sources;
}

bool Graph::hasInEdges(int32_t v) const {
    return hasVertex(v) && boost::in_degree(static_cast<PortGraph::vertex_descriptor>(v), mGraph) > 0;
}

// For an out port this is the number of in ports it feeds, which checkDataAccessPolicy uses to
// tell shared data from data with a single consumer.
size_t Graph::outDegree(int32_t v) const {
    return hasVertex(v) ? boost::out_degree(static_cast<PortGraph::vertex_descriptor>(v), mGraph) : 0;
}

// Checks against mVertexIds rather than the graph, and falls back to the text of an empty id, so
// an error message can be formed for any number.
std::string Graph::vertexText(int32_t v) const {
    if (v < 0 || static_cast<size_t>(v) >= mVertexIds.size()) {
        return ElementIdHashedString().toString();
    }
    return mVertexIds[static_cast<size_t>(v)].toString();
}

int32_t Graph::findVertex(const ElementIdHashedString& portId) const {
    const PortIndex::const_iterator it = mPortIndex.find(portId);
    return it == mPortIndex.end() ? -1 : it->second;
}

// Compares with the last entry alone, so appending A, B, A stores three entries. Code reading
// these lists must cope with repeats, as deleteNode does when it gathers a node's vertices.
void Graph::appendToList(PortLists& lists, Node* node, const ElementIdHashedString& id) {
    std::vector<ElementIdHashedString>& list = lists[node];
    if (list.empty() || list.back() != id) {
        list.push_back(id);
    }
}

// ---------------------------------------------------------------------------------------------------

int32_t Graph::vertexIndex(NodePort* port) {
    // Finds the port's vertex number or assigns a new one, and registers the owning node along the
    // way. The vertex in mGraph itself is made later, by addEdge.
    if (port == nullptr) {
        throw ErrorValue("Internal error: port pointer is NULL");
    }
    const ElementIdHashedString portId = port->getId();
    // The port index holds every vertex's id by its hash (deleted ports leave it together with
    // their vertex id).
    const int32_t known = findVertex(portId);
    if (known >= 0) {
        return known;
    }

    // The new number is the list's size before the append: with three ids stored, the next port
    // gets 3. deleteNode blanks entries instead of erasing them, so a number is not given out
    // again until clear().
    const int32_t n = static_cast<int32_t>(mVertexIds.size());
    mVertexIds.push_back(portId);
    mPortIndex[portId] = n;

    Node* owner = port->getOwner();
    if (owner == nullptr) {
        logError("vertexIndex: Internal error determin vertex index for node %s, port %s",
                 portId.getPrefix().c_str(), port->getName().c_str());
        throw ErrorValue("Internal error determin vertex index");
    }
    const ElementIdHashedString nodeId = owner->getId();
    // A node becomes known here through the first of its ports to get a vertex; message delivery
    // and vertexNode then find it in mNodeIndex.
    const NodeIndex::iterator it = mNodeIndex.find(nodeId);
    if (it != mNodeIndex.end()) {
        // The pointers are compared because two different nodes may carry the same id. The index
        // has room for one of them, and port lookups by id would otherwise reach the wrong node.
        if (it->second != owner) {
            const std::string text = nodeText(owner);
            logError("vertexIndex: Internal error: Node ID has to be unique (node %s)", text.c_str());
            throw ErrorValue("Node ID has to be unique (node %s)", text.c_str());
        }
        return n;
    }
    if (!mNodeIndex.insert(NodeIndex::value_type(nodeId, owner)).second) {
        logError("vertexIndex: Internal error determin vertex index for node %s, port %s", nodeText(owner).c_str(),
                 port->getName().c_str());
        throw ErrorValue("Internal error determin vertex index");
    }
    return n;
}

Node* Graph::findNode(ElementIdHashedString id) const {
    const NodeIndex::const_iterator it = mNodeIndex.find(id);
    return it == mNodeIndex.end() ? nullptr : it->second;
}

namespace {

// Splits a port id's scope ("type:name" of the owning node) at its last ":".
ElementIdHashedString owningNodeId(const ElementIdHashedString& portId) {
    // A scope "A:B:p" splits into "A:B" and "p", so colons may occur in the first part but not in
    // the second. Without a colon the whole scope becomes the first part and the second is empty.
    const std::string scope = portId.getPrefix();
    const std::string::size_type colon = scope.rfind(':');
    if (colon == std::string::npos) {
        return ElementIdHashedString(scope, "");
    }
    return ElementIdHashedString(scope.substr(0, colon), scope.substr(colon + 1));
}

}  // namespace

// Finds the node that owns a vertex and points id at the port's id. That pointer leads into
// mVertexIds, so it must be used before another port is added, since growth of the vector can move
// its elements.
Node* Graph::vertexNode(int32_t vertex, const ElementIdHashedString*& id) {
    // Static, because id still points to it after the return when the vertex number is out of
    // range.
    static const ElementIdHashedString kNone;
    if (vertex < 0 || static_cast<size_t>(vertex) >= mVertexIds.size()) {
        id = &kNone;
        return findNode(owningNodeId(kNone));
    }
    const size_t v = static_cast<size_t>(vertex);
    id = &mVertexIds[v];
    // The split of the port id's text is made once per vertex; an id blanked by deleteNode has
    // another hash and is split anew.
    if (mVertexOwners.size() < mVertexIds.size()) {
        mVertexOwners.resize(mVertexIds.size());
    }
    VertexOwner& owner = mVertexOwners[v];
    // Comparing the stored hash with the current one detects that the entry's id has changed since
    // the split was made.
    if (!owner.known || owner.portHash != id->getHash()) {
        owner.node = owningNodeId(*id);
        owner.portHash = id->getHash();
        owner.known = true;
    }
    // The cache holds the node's id and not its pointer. The index is asked each time, so a node
    // that has been forgotten yields nullptr instead of a stale pointer.
    const NodeIndex::const_iterator it = mNodeIndex.find(owner.node);
    return it == mNodeIndex.end() ? nullptr : it->second;
}

// Throws when the vertex belongs to no known node, but passes on a null result when the node has
// no such port. Callers therefore have to test the returned pointer.
NodePortIn* Graph::getInPort(int32_t vertex) {
    const ElementIdHashedString* found = nullptr;
    Node* node = vertexNode(vertex, found);
    const ElementIdHashedString& id = *found;
    if (node == nullptr) {
        throw ErrorValue("internal error in getInPort (on port id (%s,%s) )", id.getName().c_str(),
                         id.getPrefix().c_str());
    }
    return callNode(node, [&] { return node->getInPort(id.getName()); });
}

// The counterpart for out ports, with the same split: an unknown node throws, and a null port is
// left to the caller.
NodePortOut* Graph::getOutPort(int32_t vertex) {
    const ElementIdHashedString* found = nullptr;
    Node* node = vertexNode(vertex, found);
    const ElementIdHashedString& id = *found;
    if (node == nullptr) {
        throw ErrorValue("internal error in getOutPort (on port id (%s,%s) )", id.getName().c_str(),
                         id.getPrefix().c_str());
    }
    return callNode(node, [&] { return node->getOutPort(id.getName()); });
}

// Scans the out edges of from, so the cost grows with the number of consumers. A number in to that
// the graph does not hold is simply not found.
bool Graph::hasEdge(int32_t from, int32_t to) const {
    if (!hasVertex(from)) {
        return false;
    }
    for (auto range = boost::out_edges(static_cast<PortGraph::vertex_descriptor>(from), mGraph);
         range.first != range.second; ++range.first) {
        if (static_cast<int32_t>(boost::target(*range.first, mGraph)) == to) {
            return true;
        }
    }
    return false;
}

// Reports failure through the returned value instead of throwing, so each caller can log or extend
// the error before throwing it. It does not look for cycles; that is left to checkNewEdges.
ErrorValue Graph::addEdge(int32_t from, int32_t to) {
    ErrorValue result;
    if (from < 0 || to < 0) {
        result.setError("Internal error: invalid vertex in edge %d -> %d", from, to);
        return result;
    }
    // At most one edge may join two vertices. Connecting the same pair of ports twice ends here,
    // before the existing edge is touched.
    if (hasEdge(from, to)) {
        logError("Edge %d -> %d already exists", from, to);
        result.setError("connection introduces a parallel edge in the graph");
        return result;
    }
    // Creates the missing vertices up to the higher number, which keeps graph vertices and
    // mVertexIds entries in step. With three vertices present, an edge 2 -> 5 needs six, so 3, 4
    // and 5 are added and 3 and 4 stay without edges.
    const size_t needed = static_cast<size_t>(std::max(from, to)) + 1;
    while (boost::num_vertices(mGraph) < needed) {
        boost::add_vertex(mGraph);
    }
    boost::add_edge(static_cast<PortGraph::vertex_descriptor>(from), static_cast<PortGraph::vertex_descriptor>(to),
                    mGraph);
    return result;
}

namespace {

// Notes a back edge of a depth-first search: the graph has a cycle.
struct CycleVisitor : public boost::default_dfs_visitor {
    // Boost takes the visitor by value, so the result goes through a pointer to the caller's flag;
    // a plain member would be set in a copy and lost.
    explicit CycleVisitor(bool* found) : mFound(found) {}
    template <typename Edge, typename G>
    void back_edge(Edge, const G&) {
        *mFound = true;
    }
    bool* mFound;
};

}  // namespace

namespace {

ErrorValue consistencyResult(bool cycle) {
    ErrorValue result;
    if (cycle) {
        result.setError("There are cycles in the graph");
    }
    result.prependMsg("Graph consistency check failed");
    return result;
}

}  // namespace

// Searches the whole graph for a cycle, whatever its origin. checkNewEdges is the cheaper choice
// when the graph was known to be acyclic before a set of edges was added.
ErrorValue Graph::checkConsistency() const {
    bool cycle = false;
    if (boost::num_vertices(mGraph) > 0) {
        // Value-initialised entries are white, the colour depth_first_search gives unvisited
        // vertices. The property map writes through to this vector, so it needs one entry per
        // vertex.
        std::vector<boost::default_color_type> colors(boost::num_vertices(mGraph));
        boost::depth_first_search(
            mGraph, CycleVisitor(&cycle),
            boost::make_iterator_property_map(colors.begin(), boost::get(boost::vertex_index, mGraph)));
    }
    return consistencyResult(cycle);
}

// The edges must already be in the graph, so that a cycle which needs several of them together is
// found as well.
ErrorValue Graph::checkNewEdges(const std::vector<std::pair<int32_t, int32_t>>& edges) const {
    // The graph was acyclic before these edges: a cycle now runs through one of them, so it exists
    // exactly when some new edge's start is reachable from its end. Each search visits only what lies
    // downstream of one new edge, not the whole graph.
    bool cycle = false;
    std::unordered_set<int32_t> visited;
    std::vector<int32_t> stack;
    for (const std::pair<int32_t, int32_t>& edge : edges) {
        visited.clear();
        // With 1 -> 2 present and 2 -> 1 new, the search starts at 1, reaches 2, which is the new
        // edge's start, and reports a cycle. An edge from a vertex to itself is caught on the
        // first step.
        stack.assign(1, edge.second);
        visited.insert(edge.second);
        while (!stack.empty() && !cycle) {
            const int32_t x = stack.back();
            stack.pop_back();
            if (x == edge.first) {
                cycle = true;
                break;
            }
            if (!hasVertex(x)) {
                continue;
            }
            for (auto range = boost::out_edges(static_cast<PortGraph::vertex_descriptor>(x), mGraph);
                 range.first != range.second; ++range.first) {
                const int32_t next = static_cast<int32_t>(boost::target(*range.first, mGraph));
                // Marking a vertex when it is pushed puts it on the stack at most once per new
                // edge, so the search ends even when the graph does contain a cycle.
                if (visited.insert(next).second) {
                    stack.push_back(next);
                }
            }
        }
        if (cycle) {
            break;
        }
    }
    return consistencyResult(cycle);
}

// Sets the dirty flag on out port v and on each out port reachable from it. v must be an out port
// vertex and the graph must be free of cycles. With 0 -> 1 -> 2 -> 3, where 0 and 2 are out ports,
// starting at 0 marks 0 and 2.
void Graph::markDirtyDownstream(int32_t v) {
    // No visited set: an out port reached on several paths is visited once per path.
    std::vector<int32_t> stack(1, v);
    while (!stack.empty()) {
        const int32_t x = stack.back();
        stack.pop_back();
        NodePortOut* port = getOutPort(x);
        if (port == nullptr) {
            throw ErrorValue("internal error: Node out port '%s' not found.", vertexText(x).c_str());
        }
        // The walk goes on even if the port was dirty already; it does not take that as a sign
        // that everything behind it is dirty too.
        port->setDirty(true);
        if (!hasVertex(x)) {
            continue;
        }
        // In port vertices c behind x, then the out ports behind each, in edge order.
        for (auto edges = boost::out_edges(static_cast<PortGraph::vertex_descriptor>(x), mGraph);
             edges.first != edges.second; ++edges.first) {
            const PortGraph::vertex_descriptor c = boost::target(*edges.first, mGraph);
            for (auto inner = boost::out_edges(c, mGraph); inner.first != inner.second; ++inner.first) {
                stack.push_back(static_cast<int32_t>(boost::target(*inner.first, mGraph)));
            }
        }
    }
}

// Finds the in ports that must copy before writing because their data is shared. From in port v it
// climbs to the feeding out port and, while that has a single consumer, on through in ports that
// propagate their data. At an out port with several consumers it turns round and marks the writers
// below. It sets copy marks and clears none.
void Graph::checkDataAccessPolicy(int32_t v) {
    // Upstream of an in port lies an out port; starting from an out port would swap the two roles
    // in each step below.
    if (isOutPortVertex(v)) {
        throw ErrorValue("internal error: policy check starting at wrong node (not an in port)");
    }
    auto inPortOf = [this](int32_t vertex) {
        NodePortIn* port = getInPort(vertex);
        if (port == nullptr) {
            throw ErrorValue("internal error: Node port '%s' is not derived from class NodePortIn",
                             vertexText(vertex).c_str());
        }
        return port;
    };

    std::vector<int32_t> upstream(1, v);
    while (!upstream.empty()) {
        const int32_t x = upstream.back();
        upstream.pop_back();
        for (int32_t o : inEdgeSources(x)) {
            if (outDegree(o) <= 1) {
                // A single consumer: the question goes on upstream through in ports that pass their
                // data on.
                for (int32_t i : inEdgeSources(o)) {
                    if (inPortOf(i)->getDataAccessPolicy() == DataAccessPropagate) {
                        upstream.push_back(i);
                    }
                }
                continue;
            }
            // Shared data: every consumer that writes into it, directly or behind nodes that pass it
            // on, must copy first.
            std::vector<int32_t> downstream(1, o);
            // Say out port 0 feeds in ports 1 (copy on write) and 3 (propagate), and 3 leads
            // through out port 4 to in port 5 (copy on write). Starting from 1, out port 0 has two
            // consumers: 1 is marked, 3 pushes 4, and from there 5 is marked, since it would write
            // into the same data.
            while (!downstream.empty()) {
                const int32_t y = downstream.back();
                downstream.pop_back();
                for (int32_t c : outEdgeTargets(y)) {
                    NodePortIn* port = inPortOf(c);
                    const DataAccessPolicy policy = port->getDataAccessPolicy();
                    if (policy == DataAccessCopyOnWrite) {
                        port->setCopyMark(true);
                    } else if (policy == DataAccessPropagate) {
                        // A propagating in port hands the same data to its node's out ports, so
                        // their consumers share it as well. In ports with another policy end the
                        // walk on this branch.
                        for (int32_t target : outEdgeTargets(c)) {
                            downstream.push_back(target);
                        }
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Connections

void Graph::checkArguments(const ErrorObject& log, const char* op, Node* fromNode, const std::string& portOut,
                           Node* toNode, const std::string& portIn) {
    // The first failing test decides the message. This must run before the try blocks of connect
    // and disconnect, whose handlers use both node pointers to build their texts.
    const char* failure = nullptr;
    if (fromNode == nullptr) {
        failure = "Internal error: fromNode pointer is NULL";
    } else if (portOut.empty()) {
        failure = "Internal error: portOut string is empty";
    } else if (portIn.empty()) {
        failure = "Internal error: portIn string is empty";
    } else if (toNode == nullptr) {
        failure = "Internal error: toNode pointer is NULL";
    }
    if (failure != nullptr) {
        log.logError("%s: %s", op, failure);
        // The text goes through "%s" so that it is not itself read as a format string.
        throw ErrorValue("%s", failure);
    }
}

namespace {

// Turns a missing port into an ErrorValue, so callers can use the result without a null test.
// callNode does the same for exceptions thrown by the node.
NodePortOut* requireOutPort(Node* node, const std::string& name) {
    NodePortOut* port = callNode(node, [&] { return node->getOutPort(name); });
    if (port == nullptr) {
        throw ErrorValue("node %s has no port '%s'", nodeText(node).c_str(), name.c_str());
    }
    return port;
}

NodePortIn* requireInPort(Node* node, const std::string& name) {
    NodePortIn* port = callNode(node, [&] { return node->getInPort(name); });
    if (port == nullptr) {
        throw ErrorValue("node %s has no port '%s'", nodeText(node).c_str(), name.c_str());
    }
    return port;
}

}  // namespace

// Carries out a connection step by step and notes in state what connect has to undo if a later
// step throws.
void Graph::connectSteps(Node* fromNode, const std::string& portOut, Node* toNode, const std::string& portIn,
                         ConnectState& state) {
    NodePortOut* out = requireOutPort(fromNode, portOut);
    NodePortIn* in = requireInPort(toNode, portIn);
    // The old link is stored before the first step that changes anything. Once state.in is set, a
    // failure makes connect link the port to previousLink again, so both have to be filled in
    // together.
    state.in = in;
    state.previousLink = in->getConnectedPort();
    // These calls may number new ports and register their nodes, which has to come first because
    // edges are made from vertex numbers.
    const int32_t f = vertexIndex(out);
    const int32_t t = vertexIndex(in);

    ErrorValue r = addEdge(f, t);
    if (r.isError()) {
        throw r;
    }
    // Set only after addEdge has succeeded. When an existing connection is repeated, addEdge
    // refuses it and the flag stays unset, so the handler in connect does not remove the working
    // edge.
    state.edgeAdded = true;
    state.from = f;
    state.to = t;

    // An in port takes one producer. Repeating the same connection has already failed in addEdge,
    // so this catches a different out port, and the edge just added is then taken back by connect.
    if (in->getConnectedPort() != nullptr) {
        ErrorValue e("The in port '%s' of node %s is already connected with out port %s.", portIn.c_str(),
                     nodeText(toNode).c_str(), in->getConnectedPort()->getId().toString().c_str());
        logError("connect: %s", e.getMsg().c_str());
        throw e;
    }

    appendToList(mOutPortLists, fromNode, out->getId());
    appendToList(mInPortLists, toNode, in->getId());
    setOutPortVertex(f, true);
    setOutPortVertex(t, false);

    // toNode's internal edges. The walks below have no visited set, so the graph is checked for a
    // cycle before any of them runs.
    std::vector<std::pair<int32_t, int32_t>> added(1, std::make_pair(f, t));
    std::vector<std::pair<NodePortOut*, int32_t>> dependentOuts;
    // All dependencies of toNode are entered here, not just those of portIn. For a node whose out
    // port c depends on a and b, connecting a adds both a -> c and b -> c.
    for (const PortDependency& dependency : callNode(toNode, [&] { return toNode->getPortDependencies(); })) {
        NodePortIn* ip = requireInPort(toNode, dependency.first.getName());
        NodePortOut* op = requireOutPort(toNode, dependency.second.getName());
        const int32_t a = vertexIndex(ip);
        const int32_t b = vertexIndex(op);
        // The internal edge may be left from an earlier connection to another in port of this
        // node. That is normal here, so it is tested for instead of letting addEdge report a
        // parallel edge.
        if (!hasEdge(a, b)) {
            r = addEdge(a, b);
            if (r.isError()) {
                throw r;
            }
            setOutPortVertex(a, false);
            setOutPortVertex(b, true);
            appendToList(mOutPortLists, toNode, op->getId());
            added.emplace_back(a, b);
        }
        // Outside the test above, because an out port must become dirty even when its internal
        // edge existed before.
        dependentOuts.emplace_back(op, b);
    }

    r = checkNewEdges(added);
    if (r.isError()) {
        throw r;
    }

    // The new input makes earlier results of toNode outdated, so its dependent out ports and
    // everything behind them are marked.
    for (const std::pair<NodePortOut*, int32_t>& dependent : dependentOuts) {
        dependent.first->setDirty(true);
        markDirtyDownstream(dependent.second);
    }

    // The link is made after the cycle check, so a refused cycle does not get as far as changing
    // the port.
    in->connect(out);

    // Either the in port is told to copy in any case, or the policy walk decides. The walk needs
    // the new edge and the internal edges in place, since it counts consumers and follows
    // propagation through nodes.
    if (mCopyOnConnect) {
        in->setCopyMark(true);
    } else {
        checkDataAccessPolicy(t);
    }
}

void Graph::connect(Node* fromNode, const std::string& portOut, Node* toNode, const std::string& portIn) {
    checkArguments(*this, "connect", fromNode, portOut, toNode, portIn);
    // Dropped before any step runs, so it is also invalid after a failed attempt, which may have
    // left new vertices behind.
    mOrderCacheValid = false;

    ConnectState state;
    try {
        connectSteps(fromNode, portOut, toNode, portIn, state);
    } catch (ErrorValue& e) {
        // A refused connection leaves the in port linked as it was before the call (repeating a working
        // connection must not break it) and takes back the edge it added, so that a refused cycle does
        // not stay in the graph. Vertices, list entries and dirty flags stay.
        if (state.in != nullptr) {
            state.in->connect(state.previousLink);
        }
        if (state.edgeAdded) {
            boost::remove_edge(static_cast<PortGraph::vertex_descriptor>(state.from),
                               static_cast<PortGraph::vertex_descriptor>(state.to), mGraph);
        }
        const std::string fromText = portText(fromNode, portOut);
        const std::string toText = portText(toNode, portIn);
        logError("connect: Connecting %s with %s failed: %s", fromText.c_str(), toText.c_str(), e.getMsg().c_str());
        e.prependMsg("Connecting %s with %s failed", fromText.c_str(), toText.c_str());
        // Rethrows the same object, which was caught by reference, so the caller sees the text
        // prepended above.
        throw;
    }
}

void Graph::disconnectSteps(Node* fromNode, const std::string& portOut, Node* toNode, const std::string& portIn) {
    NodePortOut* out = requireOutPort(fromNode, portOut);
    NodePortIn* in = requireInPort(toNode, portIn);
    // Looks the vertex up without creating it, so a port unknown to the graph is an error here and
    // does not get registered by a disconnect.
    const int32_t f = findVertex(out->getId());
    if (f < 0) {
        throw ErrorValue("node port %s not found in the graph", out->getId().toString().c_str());
    }
    const int32_t t = findVertex(in->getId());
    if (t < 0) {
        throw ErrorValue("node port %s not found in the graph", in->getId().toString().c_str());
    }
    logDebug("Removing edge from %s (%d) to %s (%d)", portText(fromNode, portOut).c_str(), f,
             portText(toNode, portIn).c_str(), t);
    // Two known ports without an edge between them are no error: the call returns and leaves links
    // and dirty flags as they are.
    if (!hasEdge(f, t)) {
        return;
    }
    // An edge between the two ports implies a link in the in port, so finding none means that
    // graph and ports disagree.
    if (in->getConnectedPort() == nullptr) {
        throw ErrorValue("internal error: The in port '%s' of node %s is not connected with any out port",
                         portIn.c_str(), nodeText(toNode).c_str());
    }
    in->connect(nullptr);
    // Results computed from the lost input are outdated. The walk starts at the out ports behind t
    // because markDirtyDownstream accepts only out port vertices.
    for (int32_t o : outEdgeTargets(t)) {
        markDirtyDownstream(o);
    }
    boost::remove_edge(static_cast<PortGraph::vertex_descriptor>(f), static_cast<PortGraph::vertex_descriptor>(t),
                       mGraph);
}

void Graph::disconnect(Node* fromNode, const std::string& portOut, Node* toNode, const std::string& portIn) {
    checkArguments(*this, "disconnect", fromNode, portOut, toNode, portIn);
    mOrderCacheValid = false;
    try {
        disconnectSteps(fromNode, portOut, toNode, portIn);
    } catch (ErrorValue& e) {
        logError("disconnect: Disconnecting %s with %s failed: %s", portText(fromNode, portOut).c_str(),
                 portText(toNode, portIn).c_str(), e.getMsg().c_str());
        e.prependMsg("Disconnecting port '%s' of node '%s' from port '%s' of node '%s' failed", portOut.c_str(),
                     fromNode->getId().getPrefix().c_str(), portIn.c_str(), toNode->getId().getPrefix().c_str());
        throw;
    }
}

// Removes every edge of a vertex of a node that is being forgotten. In ports of other nodes fed by it
// are unlinked and what they feed is marked dirty; the node's own in port is unlinked from its
// producer. Edges of the node's internal dependencies are gone already.
void Graph::detachVertex(int32_t v) {
    if (!hasVertex(v)) {
        return;
    }
    // The vertex id and the owner's index entry must still be intact, so deleteNode calls this
    // before it blanks or erases them.
    const uint32_t hash = mVertexIds[static_cast<size_t>(v)].getHash();
    for (int32_t c : outEdgeTargets(v)) {
        // An out port's targets are in ports of consumers. An in port's targets would be out ports
        // of its own node, which must not be looked up as in ports, hence the null.
        NodePortIn* consumer = isOutPortVertex(v) ? getInPort(c) : nullptr;
        // The consumer is unlinked only if its link names this very port, recognised by the hash
        // of its id.
        if (consumer != nullptr && consumer->getConnectedPort() != nullptr &&
            consumer->getConnectedPort()->getId().getHash() == hash) {
            consumer->connect(nullptr);
        }
        if (isOutPortVertex(v)) {
            for (int32_t o : outEdgeTargets(c)) {
                markDirtyDownstream(o);
            }
        }
    }
    // For an in port, an incoming edge means that a producer is linked to it; without one there is
    // nothing to undo.
    if (!isOutPortVertex(v) && hasInEdges(v)) {
        NodePortIn* own = getInPort(v);
        if (own != nullptr) {
            own->connect(nullptr);
        }
    }
    // Removes the edges but keeps the vertex, because erasing it would renumber the vertices after
    // it and break their match with mVertexIds.
    boost::clear_vertex(static_cast<PortGraph::vertex_descriptor>(v), mGraph);
}

// Forgets a node in a fixed order: internal edges first, then the edges to other nodes, then port
// ids and index entries, and the node's own entry last. The node must still be alive during the
// call, as its ports are asked for by name. An unknown node is reported and leaves the graph
// untouched.
ErrorValue Graph::deleteNode(Node* node) {
    ErrorValue result;
    if (node == nullptr) {
        result.setError("Internal error: Node pointer is NULL");
        return result;
    }
    const ElementIdHashedString nodeId = node->getId();
    const NodeIndex::iterator entry = mNodeIndex.find(nodeId);
    // Another node entered under an equal hash is not this one and must stay.
    if (entry == mNodeIndex.end() || entry->second != node) {
        result.setError("internal error: %s not found in ID map", nodeText(node).c_str());
        return result;
    }
    mOrderCacheValid = false;

    const std::string text = nodeText(node);
    // A node whose dependencies name ports it does not have (or that cannot name them) is reported,
    // but forgotten all the same: the callers destroy the node after this call, so the graph must
    // not keep a pointer to it.
    bool inconsistent = false;
    // The whole loop sits in one try block, so calls into the node need no callNode of their own.
    try {
        for (const PortDependency& dependency : node->getPortDependencies()) {
            NodePortIn* ip = node->getInPort(dependency.first.getName());
            NodePortOut* op = node->getOutPort(dependency.second.getName());
            if (ip == nullptr || op == nullptr) {
                logError("deleteNode: node %s has no port %s of its dependency %s -> %s", text.c_str(),
                         (ip == nullptr ? dependency.first : dependency.second).getName().c_str(),
                         dependency.first.getName().c_str(), dependency.second.getName().c_str());
                inconsistent = true;
                continue;
            }
            const int32_t a = findVertex(ip->getId());
            const int32_t b = findVertex(op->getId());
            // A port that was never connected (a producer's in port, say) has no vertex and so no
            // internal edge; that is no error.
            if (a < 0 || b < 0) {
                continue;
            }
            if (hasEdge(a, b)) {
                logDebug("deleteNode: Deleting internal edge in node %s from %s (%d) to %s (%d)", text.c_str(),
                         dependency.first.getName().c_str(), a, dependency.second.getName().c_str(), b);
                // Taking out the internal edges first means that detaching an in port below finds
                // no edge leading on to the node's own out ports.
                boost::remove_edge(static_cast<PortGraph::vertex_descriptor>(a),
                                   static_cast<PortGraph::vertex_descriptor>(b), mGraph);
            }
        }
    } catch (...) {
        // A node that cannot name its ports still goes: detaching its vertices below removes the
        // internal edges too.
        logError("deleteNode: %s", currentExceptionAsError("node " + text).getMsg().c_str());
        inconsistent = true;
    }

    // Edges to and from other nodes' ports would otherwise lead later walks to blanked vertices.
    std::vector<int32_t> ownVertices;
    for (const PortLists* lists : {&mOutPortLists, &mInPortLists}) {
        const PortLists::const_iterator it = lists->find(node);
        if (it == lists->end()) {
            continue;
        }
        for (const ElementIdHashedString& id : it->second) {
            const int32_t v = findVertex(id);
            // The port lists can name a port more than once, so each vertex is collected a single
            // time. An id without a vertex is passed over.
            if (v >= 0 && std::find(ownVertices.begin(), ownVertices.end(), v) == ownVertices.end()) {
                ownVertices.push_back(v);
            }
        }
    }
    for (int32_t v : ownVertices) {
        detachVertex(v);
    }

    const PortLists::const_iterator outs = mOutPortLists.find(node);
    if (outs != mOutPortLists.end()) {
        for (const ElementIdHashedString& id : outs->second) {
            for (ElementIdHashedString& vertexId : mVertexIds) {
                if (vertexId.getHash() == id.getHash()) {
                    // The entry is blanked and not erased, so later entries keep their index. When
                    // vertex 2 of 0 to 4 goes, 3 and 4 still stand for the same ports.
                    vertexId = ElementIdHashedString();
                }
            }
            // With its index entry gone, a port that is connected again under the same id gets a
            // fresh vertex number.
            mPortIndex.erase(id);
        }
    }
    const PortLists::const_iterator ins = mInPortLists.find(node);
    if (ins != mInPortLists.end()) {
        for (const ElementIdHashedString& id : ins->second) {
            for (ElementIdHashedString& vertexId : mVertexIds) {
                if (vertexId.getHash() == id.getHash()) {
                    logDebug("deleteNode: Deleting from internal node port lists: in port %s",
                             vertexId.toString().c_str());
                    vertexId = ElementIdHashedString();
                }
            }
            logDebug("deleteNode: Deleting from internal lists: in port %s", id.toString().c_str());
            mPortIndex.erase(id);
        }
    }
    // Comes last because detachVertex resolves vertices to nodes through this index, including
    // those of the node being deleted.
    mNodeIndex.erase(entry);
    // An error here does not mean that the node is still registered: by now its index entry is
    // gone and the result just reports the inconsistency.
    if (inconsistent) {
        result.setError("internal error while deleting node");
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Messages

void Graph::sendMsg(const ElementIdHashedString& target, const NodeMessage& msg, bool* structureChanged) {
    const std::string& namePattern = target.getName();
    const std::string& scopePattern = target.getPrefix();
    // Both patterns are tested before delivery starts, so a malformed target reaches no node at
    // all.
    if (hasSecondStar(namePattern)) {
        throw ErrorValue("internal error: Multiple placeholders are not supported (%s)", namePattern.c_str());
    }
    if (hasSecondStar(scopePattern)) {
        throw ErrorValue("internal error: Multiple placeholders are not supported (%s)", scopePattern.c_str());
    }
    bool changedLocal = false;
    // The flag is reset on entry and becomes true when at least one reply reports changed
    // dependencies, so a caller's earlier value does not survive. Without a pointer a local
    // variable takes its place.
    bool& changed = structureChanged != nullptr ? *structureChanged : changedLocal;
    changed = false;

    const std::string::size_type nameStar = namePattern.find('*');
    const std::string::size_type scopeStar = scopePattern.find('*');
    // A target without placeholders matches at most the one node of its identifier (equal texts have
    // equal hashes, and the index holds one node per hash): it is looked up instead of compared with
    // every node.
    const bool exact = nameStar == std::string::npos && scopeStar == std::string::npos;
    NodeIndex::iterator it = exact ? mNodeIndex.find(target) : mNodeIndex.begin();
    // An exact hit gives a range of one entry. An exact miss leaves it at the index's end, so the
    // loop does not run; with placeholders the range is the whole index.
    const NodeIndex::iterator end = exact && it != mNodeIndex.end() ? std::next(it) : mNodeIndex.end();
    for (; it != end; ++it) {
        const ElementIdHashedString& nodeId = it->first;
        // The texts are compared even after an exact lookup, so a node found through an equal hash
        // but with a different name or scope does not get the message.
        if (!matchesPattern(nodeId.getName(), namePattern, nameStar) ||
            !matchesPattern(nodeId.getPrefix(), scopePattern, scopeStar)) {
            continue;
        }
        Node* node = it->second;
        // Every stored parameter reaches its nodes on every frame: the node's text is made only for
        // the lines that name it.
        const NodeMsgResponse reply = callNode(node, [&] { return node->receiveMsg(msg); });
        switch (reply.getResult()) {
            case Node::MsgUnknown:
                // A node that does not know the message is skipped without an error, since a
                // pattern may reach nodes of many kinds.
                if (debugLogging()) {
                    logDebug("sendMsg: Node '%s' does not know message '%s' (node says '%s')", nodeText(node).c_str(),
                             msg.first.c_str(), reply.getMsg().c_str());
                }
                continue;
            // Invalid data ends the delivery: nodes visited earlier have already processed the
            // message, and those later in the index do not receive it.
            case Node::MsgInvalidData: {
                logError("sendMsg: %s", reply.getMsg().c_str());
                // Thrown as a failure whatever the reply's own error flag says.
                ErrorValue e(reply.getErrorCode(), "%s", reply.getMsg().c_str());
                e.prependMsg("Sending message %s to %s failed", msg.first.c_str(), nodeText(node).c_str());
                throw e;
            }
            case Node::MsgHandled:
                break;
            default:
                continue;
        }

        // The node marks its own affected out ports dirty while handling the message; this step
        // spreads the mark downstream from just those. An out port that is still clean starts no
        // walk.
        if (reply.isDataChanged()) {
            const PortLists::const_iterator outs = mOutPortLists.find(node);
            if (outs != mOutPortLists.end()) {
                const std::vector<ElementIdHashedString> ids = outs->second;
                for (const ElementIdHashedString& id : ids) {
                    const int32_t v = findVertex(id);
                    NodePortOut* port = callNode(node, [&] { return node->getOutPort(id.getName()); });
                    if (v >= 0 && port != nullptr && port->isDirty()) {
                        markDirtyDownstream(v);
                    }
                }
            }
        }

        // The cache and the flag are updated before the rebuild, which may throw. The rebuild in
        // turn precedes the policy check below, so that check follows the new internal edges.
        if (reply.isPortDependenciesChanged()) {
            mOrderCacheValid = false;
            changed = true;
            rebuildInternalEdges(node, msg);
        }

        // A changed policy in one in port can turn other consumers of the same data into writers
        // that must copy, so a walk is started from each listed in port that has a vertex.
        if (reply.isDataAccessPolicyChanged()) {
            const PortLists::const_iterator ins = mInPortLists.find(node);
            if (ins != mInPortLists.end()) {
                const std::vector<ElementIdHashedString> ids = ins->second;
                for (const ElementIdHashedString& id : ids) {
                    const int32_t v = findVertex(id);
                    if (v >= 0) {
                        checkDataAccessPolicy(v);
                    }
                }
            }
        }
    }
}

// Replaces the node's internal edges with those its current dependencies ask for, or puts the old
// ones back and throws. Connections to other nodes are not touched.
void Graph::rebuildInternalEdges(Node* node, const NodeMessage& msg) {
    const std::string text = nodeText(node);
    // The in-edges of the node's out ports are its internal edges; they are kept to be put back when
    // the new dependencies are refused, so that no refused edge (or cycle) stays in the graph.
    auto outVertices = [this, node]() {
        std::vector<int32_t> vertices;
        const PortLists::const_iterator outs = mOutPortLists.find(node);
        if (outs != mOutPortLists.end()) {
            for (const ElementIdHashedString& id : outs->second) {
                const int32_t v = findVertex(id);
                if (hasVertex(v)) {
                    vertices.push_back(v);
                }
            }
        }
        return vertices;
    };
    std::vector<std::pair<int32_t, int32_t>> previous;
    for (int32_t v : outVertices()) {
        for (int32_t source : inEdgeSources(v)) {
            if (std::find(previous.begin(), previous.end(), std::make_pair(source, v)) == previous.end()) {
                previous.emplace_back(source, v);
            }
        }
        // Clearing only the incoming edges of an out port leaves its outgoing ones, the
        // connections to consumers, in place.
        boost::clear_in_edges(static_cast<PortGraph::vertex_descriptor>(v), mGraph);
    }
    auto restore = [&]() {
        // The vertices are gathered afresh, because the loop below may have added out ports to the
        // list. Their new edges must go as well before the old ones return.
        for (int32_t v : outVertices()) {
            boost::clear_in_edges(static_cast<PortGraph::vertex_descriptor>(v), mGraph);
        }
        for (const std::pair<int32_t, int32_t>& edge : previous) {
            addEdge(edge.first, edge.second);
        }
    };

    std::vector<int32_t> inVertices;
    std::vector<std::pair<int32_t, int32_t>> added;
    try {
        for (const PortDependency& dependency : callNode(node, [&] { return node->getPortDependencies(); })) {
            NodePortIn* ip = requireInPort(node, dependency.first.getName());
            NodePortOut* op = requireOutPort(node, dependency.second.getName());
            const int32_t a = vertexIndex(ip);
            const int32_t b = vertexIndex(op);
            // The old edges are gone at this point, so unlike in connectSteps an existing edge is
            // an error: it means the node listed the same dependency twice.
            ErrorValue r = addEdge(a, b);
            if (r.isError()) {
                logError("sendMsg: Adding internal edge in node %s from %s (%d) to %s (%d) failed: %s", text.c_str(),
                         dependency.first.getName().c_str(), a, dependency.second.getName().c_str(), b,
                         r.getMsg().c_str());
                r.prependMsg("Updating Graph after sending message to nodes failed");
                throw r;
            }
            setOutPortVertex(b, true);
            appendToList(mOutPortLists, node, op->getId());
            inVertices.push_back(a);
            added.emplace_back(a, b);
        }
        // The policy walks have no visited set: a cycle is refused before they run.
        ErrorValue r = checkNewEdges(added);
        if (r.isError()) {
            logError("sendMsg: Consistency of graph after sending message is bad: %s", text.c_str());
            r.prependMsg("Consistency of graph after sending message %s to %s is bad", msg.first.c_str(),
                         text.c_str());
            throw r;
        }
    } catch (const ErrorValue&) {
        restore();
        throw;
    }
    // Runs after the loop because a walk may pass through several of the new edges, and with some
    // still missing it could overlook a consumer that has to copy.
    for (int32_t a : inVertices) {
        checkDataAccessPolicy(a);
    }
}
