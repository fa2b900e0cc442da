#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/graph/adjacency_list.hpp>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/FrameInfo.h"
#include "nodegraph/NodeMessage.h"

class Node;
class NodePort;
class NodePortIn;
class NodePortOut;
class OutputRowSink;
class RowChainRun;

// Lets the caller of Graph::process stop a run between two node calls.
class AbortChecker {
public:
    // Thrown by Graph::process when isAborted answers true.
    class UserAbortException {};

    virtual ~AbortChecker();
    // Asked once before each node call.
    virtual bool isAborted() = 0;
};

// The engine's model of which port feeds which. Every port that takes part in a connection is a
// vertex; a connection from an out port to an in port is an edge, and inside every consumer node an
// edge runs from each in port to each out port that depends on it. On this port graph the Graph
// refuses cycles, decides which in ports must copy before writing (the data access policy walk),
// marks data dirty downstream of a change, delivers node messages, orders the ports a target needs
// and runs their nodes.
//
// The Graph never owns a node or a port: it keeps plain pointers to nodes that its owner (the graph
// processor) keeps alive, and learns of a node when one of its ports is first connected. It has no
// lock; its owner calls it from one thread at a time.
//
// Vertex numbers are given in order of first use and never change before clear(). A vertex number may
// exist (in the vertex ids and the port index) before the port graph holds the vertex: the port graph
// grows only when an edge first touches a vertex. Such a vertex has no edges and is not an out port.
class Graph : public ErrorObject {
public:
    // Time of one node call of a run.
    struct NodeTime {
        std::string node;  // text form of the node's id
        double time;       // seconds
    };
    // What process writes about a run, for the processor's timing report.
    struct Statistics {
        int32_t processed = 0;  // calls of a node's process
        int32_t skipped = 0;    // out ports skipped
        int32_t clean = 0;      // out ports found clean
        double setupTime = 0.0;  // seconds; no step of the run sets it otherwise
        double totalTime = 0.0;  // seconds; stays 0 when the run ends early or fails
        std::vector<NodeTime> nodeTimes;
    };

    Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    ~Graph() override;

    // Forgets every vertex, edge, port and node. Deletes no node; flags and statistics stay.
    void clear();

    // Connects fromNode's out port portOut to toNode's in port portIn: adds the edge and toNode's
    // internal edges, marks toNode's out ports dirty downstream, links the in port, refuses a cycle
    // and sets copy marks. Failures are thrown; a failed call leaves the in port linked as it was
    // before the call and takes back the edge it added.
    void connect(Node* fromNode, const std::string& portOut, Node* toNode, const std::string& portIn);
    // Removes the edge between the two ports and unlinks the in port; two known ports that are not
    // connected to each other are no error.
    void disconnect(Node* fromNode, const std::string& portOut, Node* toNode, const std::string& portIn);
    // Forgets a node: blanks its vertices, removes every edge to and from its ports (other nodes' in
    // ports fed by it are unlinked and their outputs marked dirty) and drops it from the node index.
    // The node object is not deleted. Throws none of its own errors; a node whose port dependencies
    // name ports it does not have is forgotten too, with "internal error while deleting node".
    ErrorValue deleteNode(Node* node);
    // Delivers a message to every connected node whose id matches target, where the scope and the
    // name may each end in one "*" placeholder, and updates the graph for the reply's flags.
    // *structureChanged tells whether a node's port dependencies changed.
    void sendMsg(const ElementIdHashedString& target, const NodeMessage& msg, bool* structureChanged);

    // The vertex of a port, created on first use (the port's node enters the node index then).
    int32_t vertexIndex(NodePort* port);
    // The node entered under the id's hash, or null.
    Node* findNode(ElementIdHashedString id) const;
    // The port object of a vertex, asked of its node by name (null when the node answers none).
    NodePortIn* getInPort(int32_t vertex);
    NodePortOut* getOutPort(int32_t vertex);
    bool hasEdge(int32_t from, int32_t to) const;
    // Refuses a parallel edge; grows the port graph as needed.
    ErrorValue addEdge(int32_t from, int32_t to);
    // "Graph consistency check failed" / "There are cycles in the graph" when the graph has a cycle.
    // Whole-graph cycle check.
    ErrorValue checkConsistency() const;
    // The same answer for a graph that was acyclic before the given edges (from, to) were added,
    // searching only from the new edges' ends.
    ErrorValue checkNewEdges(const std::vector<std::pair<int32_t, int32_t>>& edges) const;
    // Sets the dirty flag of the out port of vertex v and of every out port downstream of it.
    void markDirtyDownstream(int32_t v);
    // The data access policy walk from the in port of vertex v: where data reaches more than one
    // consumer, directly or through nodes that pass it on, every consumer that writes into its input
    // gets its copy mark. Sets marks, never clears one.
    void checkDataAccessPolicy(int32_t v);

    // The vertices that the target vertex depends on, target included; read from the end to the start
    // the list is a topological order. Cached until the structure changes.
    void getOrderedVertices(std::list<int32_t>& list, int32_t target);
    // The nodes the target port needs, each once, producers before consumers.
    std::vector<Node*> getProcessOrder(Node* node, std::string portName);
    // The nodes owning the out ports without inputs that feed the target port, once per such port.
    std::vector<Node*> getRootNodes(Node* node, std::string portName);
    // Pushes a change at a node downstream.
    void setGraphDirty(Node* node);
    // Computes every dirty out port the target port needs, roots first. abortChecker may be null.
    // rowSink, when given, is offered the target's rows for this run (see OutputRowSink); its time is
    // an entry of its own in the node times.
    void process(Node* node, std::string portName, FrameInfo* frameInfo, AbortChecker* abortChecker,
                 OutputRowSink* rowSink = nullptr);

    // When set, every in port connected afterwards gets its copy mark at once instead of by the walk.
    void setCopyOnConnect(bool copy) { mCopyOnConnect = copy; }
    bool getCopyOnConnect() const { return mCopyOnConnect; }
    // 1: Graph::process releases an out port's data as soon as all its consumers in the run are done.
    void setDataReleaseMode(int32_t mode) { mDataReleaseMode = mode; }
    int32_t getDataReleaseMode() const { return mDataReleaseMode; }

    // Statistics of the last run of process.
    const Statistics& getStatistics() const { return mStatistics; }
    int32_t getProcessedCount() const { return mStatistics.processed; }
    int32_t getSkippedCount() const { return mStatistics.skipped; }
    int32_t getCleanCount() const { return mStatistics.clean; }
    double getSetupTime() const { return mStatistics.setupTime; }
    double getTotalTime() const { return mStatistics.totalTime; }
    const std::vector<NodeTime>& getNodeTimes() const { return mStatistics.nodeTimes; }

    // Number of vertices the port graph holds (vertex numbers in use may be more, see above).
    int32_t getNumVertices() const;
    bool isOutPortVertex(int32_t v) const;
    // The vertex entered for a port id, or -1.
    int32_t findVertex(const ElementIdHashedString& portId) const;

private:
    struct VertexProperty {
        bool isOutPort = false;
    };
    // Vector storage for vertices and for out- and in-edge lists (insertion order kept), every edge
    // also entered in one edge list.
    typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::bidirectionalS, VertexProperty,
                                  boost::no_property, boost::no_property, boost::listS>
        PortGraph;

    struct IdLess {
        bool operator()(const ElementIdHashedString& a, const ElementIdHashedString& b) const {
            return a.getHash() < b.getHash();
        }
    };
    typedef std::map<ElementIdHashedString, int32_t, IdLess> PortIndex;
    typedef std::map<ElementIdHashedString, Node*, IdLess> NodeIndex;
    typedef std::map<Node*, std::vector<ElementIdHashedString>> PortLists;

    // Whether debug lines are written: the texts some of them name are built for them alone.
    static bool debugLogging();
    // The node owning vertex's port (null when the node index has none) and the port's id (an empty
    // id for a vertex number out of range).
    Node* vertexNode(int32_t vertex, const ElementIdHashedString*& id);
    bool hasVertex(int32_t v) const;
    std::vector<int32_t> outEdgeTargets(int32_t v) const;
    std::vector<int32_t> inEdgeSources(int32_t v) const;
    bool hasInEdges(int32_t v) const;
    size_t outDegree(int32_t v) const;
    void setOutPortVertex(int32_t v, bool isOutPort);
    std::string vertexText(int32_t v) const;
    static void appendToList(PortLists& lists, Node* node, const ElementIdHashedString& id);
    static void checkArguments(const ErrorObject& log, const char* op, Node* fromNode, const std::string& portOut,
                               Node* toNode, const std::string& portIn);
    // What a connect call changed that a failure takes back.
    struct ConnectState {
        NodePortIn* in = nullptr;
        NodePortOut* previousLink = nullptr;
        bool edgeAdded = false;
        int32_t from = -1;
        int32_t to = -1;
    };
    void connectSteps(Node* fromNode, const std::string& portOut, Node* toNode, const std::string& portIn,
                      ConnectState& state);
    void disconnectSteps(Node* fromNode, const std::string& portOut, Node* toNode, const std::string& portIn);
    void detachVertex(int32_t v);
    void rebuildInternalEdges(Node* node, const NodeMessage& msg);
    std::vector<Node*> collectNodes(Node* node, const std::string& portName, const char* op, bool rootsOnly);
    // One run of process over the order of a target (GraphProcess.cpp).
    class ProcessRun;

    Statistics mStatistics;
    // The port graph and its indexes.
    PortGraph mGraph;
    std::vector<ElementIdHashedString> mVertexIds;
    // Per vertex, the owning node's id as split from the port id whose hash is portHash.
    struct VertexOwner {
        bool known = false;
        uint32_t portHash = 0;
        ElementIdHashedString node;
    };
    std::vector<VertexOwner> mVertexOwners;
    PortIndex mPortIndex;
    NodeIndex mNodeIndex;
    PortLists mOutPortLists;
    PortLists mInPortLists;
    bool mCopyOnConnect;
    int32_t mDataReleaseMode;
    // Order cache of getOrderedVertices.
    std::list<int32_t> mOrderCache;
    bool mOrderCacheValid;
    int32_t mOrderCacheTarget;
    // The parallel run of row chains, kept across frames with its threads (made on first use).
    std::unique_ptr<RowChainRun> mRowChain;
};
