/*
 * Exercises Graph through its public calls: connecting and disconnecting ports, refusing bad
 * edges, marking in ports for copying, deleting nodes, delivering messages and clearing. Tests
 * with nodes take them from a Nodes object declared ahead of the Graph, so the graph is destroyed
 * first. Vertex numbers follow the order in which connect meets the ports, which is why some
 * checks use fixed numbers. Failures come back as thrown ErrorValue objects from calls such as
 * connect and sendMsg, and as returned ones from addEdge, deleteNode and the consistency checks.
 * Refused operations are followed by checks that the earlier state survived.
 */
#include "nodegraph/Graph.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/nodegraph/GraphTestNodes.h"

using graphtest::logged;
using graphtest::Nodes;
using graphtest::TestNode;

namespace {

// Runs the call and hands back the text of the ErrorValue it throws, so a test can compare the
// whole message. If nothing is thrown, the test is marked failed but goes on with an empty string.
// An exception of another type is not caught here and ends the test through gtest.
std::string thrownMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const ErrorValue& e) {
        EXPECT_TRUE(e.isError());
        return e.getMsg();
    }
    ADD_FAILURE() << "no ErrorValue thrown";
    return "";
}

// Builds the answer a test node gives to a message. Tests set further flags on the result, such as
// setDataChanged, before returning it.
NodeMsgResponse reply(Node::MsgReturnType code, const char* text = nullptr) {
    NodeMsgResponse r;
    // The text goes in as an argument to "%s", not as the format, so a percent sign in it stays
    // literal. A null text becomes "" because passing null to %s is undefined.
    r.set(code, "%s", text != nullptr ? text : "");
    return r;
}

}  // namespace

TEST(GraphConnect, BuildsPortVerticesEdgesAndLinks) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    Graph graph;
    // Both nodes start clean, so a dirty out port after connect can only be the work of connect.
    r.setAllClean();
    a.setAllClean();

    graph.connect(&r, "out", &a, "in");

    // One connect yields three vertices: r.out is 0, a.in is 1 and a.out is 2. The last comes in
    // through the consumer's own dependency in -> out, which also gives the internal edge 1 -> 2.
    const int32_t ro = graph.vertexIndex(r.outPort());
    const int32_t ai = graph.vertexIndex(a.inPort("in"));
    const int32_t ao = graph.vertexIndex(a.outPort());
    EXPECT_EQ(0, ro);
    EXPECT_EQ(1, ai);
    EXPECT_EQ(2, ao);
    EXPECT_EQ(3, graph.getNumVertices());
    EXPECT_TRUE(graph.hasEdge(ro, ai));
    EXPECT_TRUE(graph.hasEdge(ai, ao));
    EXPECT_FALSE(graph.hasEdge(ai, ro));
    // Only vertices 0 to 2 exist here, so this pins down that an index past the end is answered
    // with false.
    EXPECT_FALSE(graph.hasEdge(7, 0));
    EXPECT_TRUE(graph.isOutPortVertex(ro));
    EXPECT_FALSE(graph.isOutPortVertex(ai));
    EXPECT_TRUE(graph.isOutPortVertex(ao));

    EXPECT_EQ(r.outPort(), a.inPort("in")->getConnectedPort());
    EXPECT_EQ(&r, graph.findNode(ElementIdHashedString("T", "r")));
    EXPECT_EQ(&a, graph.findNode(ElementIdHashedString("T", "a")));
    // An ID that was never connected gives a null pointer, not an error.
    EXPECT_EQ(nullptr, graph.findNode(ElementIdHashedString("T", "b")));
    EXPECT_EQ(a.inPort("in"), graph.getInPort(ai));
    EXPECT_EQ(a.outPort(), graph.getOutPort(ao));
    // The consumer's out port is dirty again; the producer is left as it was.
    EXPECT_TRUE(a.outPort()->isDirty());
    EXPECT_FALSE(r.outPort()->isDirty());
    EXPECT_TRUE(graph.checkConsistency().getMsg().empty());
    EXPECT_FALSE(graph.checkConsistency().isError());
}

// Fixes the order of the argument checks: fromNode, portOut, portIn and then toNode, although
// toNode comes before portIn in the parameter list. connect and disconnect must agree on it.
TEST(GraphConnect, ArgumentsAreCheckedInOrderBeforeAnythingChanges) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    struct Case {
        Node* from;
        std::string portOut;
        Node* to;
        std::string portIn;
        std::string message;
    };
    // Each row repairs the fault reported by the row before and leaves the later ones in place.
    // Row three still has a null toNode as well as an empty portIn, and portIn must be the one
    // reported.
    const Case cases[] = {
        {nullptr, "", nullptr, "", "Internal error: fromNode pointer is NULL"},
        {&r, "", nullptr, "", "Internal error: portOut string is empty"},
        {&r, "out", nullptr, "", "Internal error: portIn string is empty"},
        {&r, "out", nullptr, "in", "Internal error: toNode pointer is NULL"},
    };
    for (const Case& c : cases) {
        for (const std::string op : {"connect", "disconnect"}) {
            // A new graph for each call, so the vertex count of zero below speaks for this call
            // alone.
            Graph graph;
            testutil::CaptureOutput& capture = testutil::globalCapture();
            const std::string message = thrownMessage([&] {
                if (op == "connect") {
                    graph.connect(c.from, c.portOut, c.to, c.portIn);
                } else {
                    graph.disconnect(c.from, c.portOut, c.to, c.portIn);
                }
            });
            EXPECT_EQ(c.message, message) << op;
            EXPECT_TRUE(logged(capture, "ERR: Graph::" + op + ": " + c.message)) << op;
            EXPECT_EQ(0, graph.getNumVertices());
        }
    }
    (void)a;
}

TEST(GraphConnect, RefusedConnectionsKeepTheGraphAsItWas) {
    // Each case makes a working connection r.out -> a.in (and more), then one connection that fails.
    struct Case {
        // Serves as the label in failure output and also selects the producer further down, so
        // renaming "repeat" changes which case is run.
        const char* what;
        std::string expected;
        std::string expectedLog;
    };
    // Errors nest: the outer line names the attempted connection, and the cause follows on its own
    // line after "  - ". This prefix names r as the producer, so it fits the "repeat" row only;
    // the "taken" row spells out its own with s.
    const std::string prefix = "Connecting ElementID(T:r)out with ElementID(T:a)in failed\n  - ";
    const Case cases[] = {
        {"repeat", prefix + "connection introduces a parallel edge in the graph", "ERR: Graph::Edge 0 -> 1 already exists"},
        {"taken", "Connecting ElementID(T:s)out with ElementID(T:a)in failed\n  - The in port 'in' of node "
                  "ElementID(T:a) is already connected with out port ElementID(T:r:out).",
         "ERR: Graph::connect: The in port 'in' of node ElementID(T:a) is already connected with out port "
         "ElementID(T:r:out)."},
    };
    for (const Case& c : cases) {
        Nodes nodes;
        TestNode& r = nodes.root("r");
        TestNode& s = nodes.root("s");
        TestNode& a = nodes.monadic("a");
        Graph graph;
        graph.connect(&r, "out", &a, "in");
        testutil::CaptureOutput& capture = testutil::globalCapture();
        // With r the same edge 0 -> 1 is asked for twice and is reported as a parallel edge, even
        // though the in port is also occupied. With s the edge would be new, and the refusal comes
        // from the in port already having a producer.
        Node* from = std::string(c.what) == "repeat" ? &r : &s;
        EXPECT_EQ(c.expected, thrownMessage([&] { graph.connect(from, "out", &a, "in"); })) << c.what;
        EXPECT_TRUE(logged(capture, c.expectedLog)) << c.what;
        EXPECT_TRUE(logged(capture, "ERR: Graph::connect: Connecting ")) << c.what;
        // The working connection is still there and still linked.
        EXPECT_EQ(r.outPort(), a.inPort("in")->getConnectedPort()) << c.what;
        EXPECT_TRUE(graph.hasEdge(graph.vertexIndex(r.outPort()), graph.vertexIndex(a.inPort("in")))) << c.what;
        EXPECT_FALSE(graph.hasEdge(graph.vertexIndex(s.outPort()), graph.vertexIndex(a.inPort("in")))) << c.what;
    }
}

// An in port accepts one kind of data, and a refused producer must leave neither a link nor an
// edge. Both attempts run on the same graph, so the second also shows that the first refusal did
// not disturb later calls.
TEST(GraphConnect, PortTypeMismatchIsRefusedAndLeavesTheInPortUnlinked) {
    Nodes nodes;
    TestNode& t = nodes.add("t").out("out", DataType(DataType::Texture));
    TestNode& a = nodes.monadic("a");
    // For Value types the message names the subtype ("double", "data table"), whereas the image
    // and texture pair is named by its main type.
    TestNode& v = nodes.add("v").out("out", DataType(DataType::Value, DataType::Double));
    TestNode& w = nodes.add("w").in("in", DataAccessReadOnly, DataType(DataType::Value, DataType::DataTable)).out("out").dep("in", "out");
    Graph graph;
    EXPECT_EQ("Connecting ElementID(T:t)out with ElementID(T:a)in failed\n  - Image input port cannot be connected "
              "with Texture output port",
              thrownMessage([&] { graph.connect(&t, "out", &a, "in"); }));
    EXPECT_EQ(nullptr, a.inPort("in")->getConnectedPort());
    EXPECT_FALSE(graph.hasEdge(graph.vertexIndex(t.outPort()), graph.vertexIndex(a.inPort("in"))));
    EXPECT_EQ("Connecting ElementID(T:v)out with ElementID(T:w)in failed\n  - data table input port cannot be "
              "connected with double output port",
              thrownMessage([&] { graph.connect(&v, "out", &w, "in"); }));
    EXPECT_EQ(nullptr, w.inPort("in")->getConnectedPort());
}

// Each call has just one wrong name, so the reason can be tied to one lookup. The out port text
// includes the node ID and the in port text does not.
TEST(GraphConnect, UnknownPortNamesFailWithTheNodesOwnText) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    Graph graph;
    EXPECT_EQ("Connecting ElementID(T:r)outx with ElementID(T:a)in failed\n  - Out port with ID 'outx' not found in "
              "node ElementID(T:r)",
              thrownMessage([&] { graph.connect(&r, "outx", &a, "in"); }));
    EXPECT_EQ("Connecting ElementID(T:r)out with ElementID(T:a)in0 failed\n  - In port with ID 'in0' not found",
              thrownMessage([&] { graph.connect(&r, "out", &a, "in0"); }));
}

// The loop closes partly through the nodes' internal edges: a.out -> b.in -> b.out -> c.in ->
// c.out -> a.in -> a.out. Without the in -> out dependencies the same three connections would form
// no cycle.
TEST(GraphConnect, ACycleIsRefusedAndTakenBack) {
    Nodes nodes;
    TestNode& a = nodes.monadic("a");
    TestNode& b = nodes.monadic("b");
    TestNode& c = nodes.monadic("c");
    Graph graph;
    graph.connect(&a, "out", &b, "in");
    graph.connect(&b, "out", &c, "in");
    EXPECT_EQ("Connecting ElementID(T:c)out with ElementID(T:a)in failed\n  - Graph consistency check failed\n  - "
              "There are cycles in the graph",
              thrownMessage([&] { graph.connect(&c, "out", &a, "in"); }));
    EXPECT_EQ(nullptr, a.inPort("in")->getConnectedPort());
    // The graph is usable again: no cycle stays behind.
    EXPECT_FALSE(graph.checkConsistency().isError());
    // Connecting to a.in once more proves that the port was freed, since an in port with a
    // producer refuses another one.
    TestNode& r = nodes.root("r");
    EXPECT_NO_THROW(graph.connect(&r, "out", &a, "in"));
}

// Uses bare vertex numbers without nodes, to separate the edge structure from the port handling in
// connect.
TEST(GraphConnect, AddEdgeAndConsistencyOnTheirOwn) {
    Graph graph;
    EXPECT_FALSE(graph.checkConsistency().isError());
    // Vertices are created up to the highest index used: an edge 0 -> 3 in an empty graph makes
    // four of them, with 1 and 2 still unconnected.
    EXPECT_FALSE(graph.addEdge(0, 3).isError());
    EXPECT_EQ(4, graph.getNumVertices());
    // A parallel edge is reported through the return value; the edge already there stays.
    EXPECT_EQ("connection introduces a parallel edge in the graph", graph.addEdge(0, 3).getMsg());
    EXPECT_FALSE(graph.addEdge(3, 1).isError());
    EXPECT_FALSE(graph.checkConsistency().isError());
    // The edges passed in must already be in the graph. The call does not add them, it tells
    // whether a cycle is reachable from them.
    EXPECT_FALSE(graph.checkNewEdges({{0, 3}, {3, 1}}).isError());
    // Closes 0 -> 3 -> 1 -> 0. addEdge itself accepts this, so a caller has to run a consistency
    // check afterwards to notice the cycle.
    EXPECT_FALSE(graph.addEdge(1, 0).isError());
    const ErrorValue cycle = graph.checkConsistency();
    EXPECT_TRUE(cycle.isError());
    EXPECT_EQ("Graph consistency check failed\n  - There are cycles in the graph", cycle.getMsg());
    // The search from the new edges' ends finds the same cycle through any of its edges.
    for (const std::pair<int32_t, int32_t>& edge : {std::make_pair(1, 0), std::make_pair(0, 3), std::make_pair(3, 1)}) {
        EXPECT_EQ(cycle.getMsg(), graph.checkNewEdges({edge}).getMsg()) << edge.first << "->" << edge.second;
    }
}

// The search from a new edge's ends answers as the whole-graph check does, on random graphs (self-loops
// and long cycles included) that were acyclic before the edge.
TEST(GraphConnect, NewEdgeCycleCheckAgreesWithTheWholeGraphCheck) {
    // The fixed seed, with plain modulo instead of a library distribution, gives the same sequence
    // of graphs on every platform, so a failing trial can be repeated.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        // Between 2 and 11 vertices. With 30 candidate edges per trial, small graphs soon run into
        // parallel edges, self-loops and cycles.
        const int n = 2 + static_cast<int>(rng() % 10);
        std::vector<std::pair<int32_t, int32_t>> kept;
        for (int step = 0; step < 30; ++step) {
            const std::pair<int32_t, int32_t> edge(static_cast<int32_t>(rng() % n), static_cast<int32_t>(rng() % n));
            // Rebuilt from the kept edges at every step, because the candidate edge of the step
            // before may have closed a cycle and must not linger.
            Graph graph;
            for (const auto& e : kept) ASSERT_FALSE(graph.addEdge(e.first, e.second).isError());
            // Checks the precondition of the comparison: checkNewEdges looks only from the new
            // edge, so the two answers need to agree only if the graph was acyclic before.
            ASSERT_FALSE(graph.checkConsistency().isError());
            if (graph.addEdge(edge.first, edge.second).isError()) continue;  // parallel edge
            const bool whole = graph.checkConsistency().isError();
            ASSERT_EQ(graph.checkNewEdges({edge}).isError(), whole) << trial << " " << edge.first << "->" << edge.second;
            // Keeping only edges that closed no cycle preserves that precondition for the next
            // step.
            if (!whole) kept.push_back(edge);
        }
    }
    // A single path over vertices 0 to 1999, far longer than the random graphs can offer. The last
    // edge 1998 -> 1999 closes nothing; adding 1999 -> 0 turns the whole path into one cycle.
    Graph chain;
    for (int32_t v = 0; v + 1 < 2000; ++v) ASSERT_FALSE(chain.addEdge(v, v + 1).isError());
    EXPECT_FALSE(chain.checkNewEdges({{1998, 1999}}).isError());
    ASSERT_FALSE(chain.addEdge(1999, 0).isError());
    EXPECT_TRUE(chain.checkNewEdges({{1999, 0}}).isError());
    ASSERT_FALSE(chain.addEdge(5, 5).isError());
    EXPECT_TRUE(chain.checkNewEdges({{5, 5}}).isError());
}

TEST(GraphConnect, TwoNodesWithEqualIdHashesCannotBothBeConnected) {
    Nodes nodes;
    // "ab" + "c" and "a" + "bc" hash alike; their ports do not.
    TestNode& first = nodes.add("c", "ab").out("out");
    TestNode& second = nodes.add("bc", "a").out("out");
    TestNode& x = nodes.dyadic("x");
    // The rest of the test depends on this collision. Should the hash function change, the test
    // stops here instead of passing or failing for an unrelated reason.
    ASSERT_EQ(first.getId().getHash(), second.getId().getHash());
    Graph graph;
    graph.connect(&first, "out", &x, "in0");
    testutil::CaptureOutput& capture = testutil::globalCapture();
    const std::string message = thrownMessage([&] { graph.connect(&second, "out", &x, "in1"); });
    EXPECT_EQ("Connecting ElementID(a:bc)out with ElementID(T:x)in1 failed\n  - Node ID has to be unique (node "
              "ElementID(a:bc))",
              message);
    EXPECT_TRUE(logged(capture, "vertexIndex: Internal error: Node ID has to be unique (node ElementID(a:bc))"));
    // Nodes are looked up by hash, so asking with the second node's ID finds the first one. This
    // is why a second node with an equal hash has to be refused: the map has room for only one of
    // them.
    EXPECT_EQ(&first, graph.findNode(second.getId()));
}

TEST(GraphDisconnect, RemovesTheEdgeUnlinksAndMarksDownstreamDirty) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    TestNode& b = nodes.monadic("b");
    Graph graph;
    graph.connect(&r, "out", &a, "in");
    graph.connect(&a, "out", &b, "in");
    // Connecting leaves out ports dirty, so they are cleaned to make sure the flags checked below
    // come from disconnect.
    a.setAllClean();
    b.setAllClean();
    testutil::CaptureOutput& capture = testutil::globalCapture();

    graph.disconnect(&r, "out", &a, "in");

    EXPECT_TRUE(logged(capture, "DBG: Graph::Removing edge from ElementID(T:r)out (0) to ElementID(T:a)in (1)"));
    EXPECT_EQ(nullptr, a.inPort("in")->getConnectedPort());
    EXPECT_FALSE(graph.hasEdge(0, 1));
    EXPECT_TRUE(graph.hasEdge(1, 2));  // internal edges stay
    EXPECT_TRUE(a.outPort()->isDirty());
    // b took no part in the disconnect. It is dirty because the mark travels from a.in through
    // a.out along the remaining edges.
    EXPECT_TRUE(b.outPort()->isDirty());

    // Known ports that are not connected to each other: no error, nothing changes.
    a.setAllClean();
    // The second call finds no edge to remove. a.out staying clean shows that dirtiness is spread
    // only when a connection really goes away.
    EXPECT_NO_THROW(graph.disconnect(&r, "out", &a, "in"));
    EXPECT_FALSE(a.outPort()->isDirty());
}

// s exists but was never connected, so its port has no vertex. The outer line gives only the node
// types, which makes both nodes 'T'; the nested line identifies the port in full. The connection
// r.out -> a.in must survive.
TEST(GraphDisconnect, PortsOutsideTheGraphAreReported) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    TestNode& s = nodes.root("s");
    Graph graph;
    graph.connect(&r, "out", &a, "in");
    EXPECT_EQ("Disconnecting port 'out' of node 'T' from port 'in' of node 'T' failed\n  - node port "
              "ElementID(T:s:out) not found in the graph",
              thrownMessage([&] { graph.disconnect(&s, "out", &a, "in"); }));
    EXPECT_EQ(r.outPort(), a.inPort("in")->getConnectedPort());
}

// The copy mark on an in port tells whether a writing node must work on its own copy. A lone
// writer may change the data in place; with two writers on r.out each would spoil the other's
// input, so both are marked. Copy on connect marks even a lone writer.
TEST(GraphDataAccessPolicy, CopyMarksWhereDataReachesSeveralConsumers) {
    struct Case {
        const char* what;
        bool copyOnConnect;
        int consumers;
        bool expectMarks;
    };
    const Case cases[] = {
        {"one writer", false, 1, false},
        {"two writers", false, 2, true},
        {"one writer, copy on connect", true, 1, true},
    };
    for (const Case& c : cases) {
        Nodes nodes;
        TestNode& r = nodes.root("r");
        TestNode& w1 = nodes.monadic("w1", DataAccessCopyOnWrite);
        TestNode& w2 = nodes.monadic("w2", DataAccessCopyOnWrite);
        Graph graph;
        // Set before the first connect, because the marks are worked out while connecting.
        graph.setCopyOnConnect(c.copyOnConnect);
        graph.connect(&r, "out", &w1, "in");
        if (c.consumers == 2) {
            // w1 is unmarked while it is alone and gets its mark from the connection of w2. A new
            // consumer therefore has to update in ports that were connected earlier, not just its
            // own.
            EXPECT_FALSE(w1.inPort("in")->getCopyMark()) << c.what;
            graph.connect(&r, "out", &w2, "in");
            EXPECT_TRUE(w2.inPort("in")->getCopyMark()) << c.what;
        }
        EXPECT_EQ(c.expectMarks, w1.inPort("in")->getCopyMark()) << c.what;
    }
}

TEST(GraphDataAccessPolicy, DataPassedOnByAPropagatingNodeIsShared) {
    // r feeds a writer and a pass-through node; the writer behind the pass-through shares r's data.
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& w1 = nodes.monadic("w1", DataAccessCopyOnWrite);
    TestNode& p = nodes.monadic("p", DataAccessPropagate);
    TestNode& w2 = nodes.monadic("w2", DataAccessCopyOnWrite);
    TestNode& reader = nodes.monadic("reader", DataAccessReadOnly);
    Graph graph;
    graph.connect(&r, "out", &w1, "in");
    graph.connect(&r, "out", &p, "in");
    // The pass-through node counts as a second consumer of r.out, so w1 needs a copy. p itself
    // changes nothing and stays unmarked.
    EXPECT_TRUE(w1.inPort("in")->getCopyMark());
    EXPECT_FALSE(p.inPort("in")->getCopyMark());
    graph.connect(&p, "out", &w2, "in");
    // w2 is the only consumer of p.out, yet the data there is still r's, which w1 uses too. The
    // walk must follow the data through p to see this.
    EXPECT_TRUE(w2.inPort("in")->getCopyMark());
    graph.connect(&w1, "out", &reader, "in");
    // A read-only consumer needs no copy, and what it reads is the output of w1, not r's shared
    // data.
    EXPECT_FALSE(reader.inPort("in")->getCopyMark());
}

// A node that leaves its policy unspecified cannot be judged once it shares data with w1, so the
// connection fails with the port's full ID.
TEST(GraphDataAccessPolicy, AnUnsetPolicyIsAnError) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& w1 = nodes.monadic("w1", DataAccessCopyOnWrite);
    TestNode& u = nodes.monadic("u", DataAccessUnspecified);
    Graph graph;
    graph.connect(&r, "out", &w1, "in");
    EXPECT_EQ("Connecting ElementID(T:r)out with ElementID(T:u)in failed\n  - Dear hacker, please specify a "
              "DataAccessPolicy for your node ElementID(T:u:in)",
              thrownMessage([&] { graph.connect(&r, "out", &u, "in"); }));
    // The policy check has to start at an in port vertex. Called directly, its error has no outer
    // "Connecting" line around it.
    EXPECT_EQ("internal error: policy check starting at wrong node (not an in port)",
              thrownMessage([&] { graph.checkDataAccessPolicy(graph.vertexIndex(r.outPort())); }));
}

TEST(GraphDeleteNode, ForgetsTheNodeAndDetachesItsNeighbours) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    TestNode& b = nodes.monadic("b");
    Graph graph;
    graph.connect(&r, "out", &a, "in");
    graph.connect(&a, "out", &b, "in");
    b.setAllClean();
    testutil::CaptureOutput& capture = testutil::globalCapture();

    const ErrorValue result = graph.deleteNode(&a);

    EXPECT_FALSE(result.isError()) << result.getMsg();
    // The numbers are vertices: a.in is 1 and a.out is 2, after r.out as 0 and before b.in as 3.
    EXPECT_TRUE(logged(capture, "DBG: Graph::deleteNode: Deleting internal edge in node ElementID(T:a) from in (1) to out (2)"));
    EXPECT_TRUE(logged(capture, "DBG: Graph::deleteNode: Deleting from internal lists: in port ElementID(T:a:in)"));
    EXPECT_EQ(nullptr, graph.findNode(a.getId()));
    // The test still owns the node, so its ports can be asked for their IDs after the deletion.
    // findVertex answers -1 for an ID it does not hold.
    EXPECT_EQ(-1, graph.findVertex(a.outPort()->getId()));
    EXPECT_EQ(-1, graph.findVertex(a.inPort("in")->getId()));
    // 0 -> 1 was r.out -> a.in and 2 -> 3 was a.out -> b.in, so edges on both sides of the node
    // must be gone.
    EXPECT_FALSE(graph.hasEdge(0, 1));
    EXPECT_FALSE(graph.hasEdge(2, 3));
    // The consumer no longer points into the forgotten node and must compute again.
    EXPECT_EQ(nullptr, b.inPort("in")->getConnectedPort());
    EXPECT_TRUE(b.outPort()->isDirty());
    // The neighbours can be connected again.
    EXPECT_NO_THROW(graph.connect(&r, "out", &b, "in"));

    // Deleting twice and deleting a node that was never connected look the same to the graph: the
    // ID is not in its map, and an error is returned without a throw.
    EXPECT_EQ("internal error: ElementID(T:a) not found in ID map", graph.deleteNode(&a).getMsg());
    TestNode& never = nodes.monadic("never");
    EXPECT_EQ("internal error: ElementID(T:never) not found in ID map", graph.deleteNode(&never).getMsg());
}

// a still declares the dependency in -> out although nothing was ever connected to in. That must
// not count as an error, in contrast to a dependency on a port the node does not have.
TEST(GraphDeleteNode, AProducerWhoseInPortWasNeverConnectedIsForgottenToo) {
    Nodes nodes;
    TestNode& a = nodes.monadic("a");
    TestNode& b = nodes.monadic("b");
    Graph graph;
    graph.connect(&a, "out", &b, "in");
    EXPECT_FALSE(graph.deleteNode(&a).isError());
    EXPECT_EQ(nullptr, graph.findNode(a.getId()));
}

// A node whose dependencies name a port it does not have is reported, and still forgotten: its
// owner destroys it after the call, so the graph must hold nothing of it.
TEST(GraphDeleteNode, ANodeNamingAPortItLacksIsReportedAndForgotten) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    TestNode& b = nodes.monadic("b");
    Graph graph;
    graph.connect(&r, "out", &a, "in");
    graph.connect(&a, "out", &b, "in");
    // Added after the connections were made, so that they succeed and only deleteNode comes across
    // the bad name.
    a.dep("gone", "out");
    testutil::CaptureOutput& capture = testutil::globalCapture();
    EXPECT_EQ(graph.deleteNode(&a).getMsg(), "internal error while deleting node");
    EXPECT_TRUE(logged(capture, "ERR: Graph::deleteNode: "));
    EXPECT_EQ(nullptr, graph.findNode(a.getId()));
    EXPECT_EQ(-1, graph.findVertex(a.outPort()->getId()));
    EXPECT_EQ(nullptr, b.inPort("in")->getConnectedPort());
    EXPECT_NO_THROW(graph.connect(&r, "out", &b, "in"));
}

// side hangs on the same out port as t. If its edge or vertices stayed behind, a run for t could
// meet a forgotten node; the clean out port shows that t was really computed.
TEST(GraphDeleteNode, ARunStillWorksAfterASideBranchIsDeleted) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& t = nodes.monadic("t");
    TestNode& side = nodes.monadic("side");
    Graph graph;
    graph.connect(&r, "out", &t, "in");
    graph.connect(&r, "out", &side, "in");
    ASSERT_FALSE(graph.deleteNode(&side).isError());
    FrameInfo frame(1, 0);
    EXPECT_NO_THROW(graph.process(&t, "out", &frame, nullptr));
    EXPECT_FALSE(t.outPort()->isDirty());
}

TEST(GraphSendMsg, PatternsReachMatchingConnectedNodesInHashOrder) {
    Nodes nodes;
    TestNode& blur1 = nodes.add("blur1");
    TestNode& blur2 = nodes.add("blur2", "U");
    TestNode& sharp = nodes.add("sharp");
    TestNode& lonely = nodes.add("blur3");  // never connected
    TestNode& sink = nodes.add("sink");
    for (TestNode* n : {&blur1, &blur2, &sharp, &lonely}) {
        n->out("out");
    }
    // sink has to be given its three in ports before allDeps, so that there are in ports to tie to
    // its out port.
    for (const char* in : {"i1", "i2", "i3"}) {
        sink.in(in);
    }
    sink.out("out").allDeps();
    Graph graph;
    graph.connect(&blur1, "out", &sink, "i1");
    graph.connect(&blur2, "out", &sink, "i2");
    graph.connect(&sharp, "out", &sink, "i3");

    struct Case {
        std::string scope;
        std::string name;
        std::vector<Node*> reached;
    };
    std::vector<Node*> blurs = {&blur1, &blur2};
    // Delivery follows the ID hashes and not the order of creation, so the expected order is
    // sorted the same way instead of being written down.
    std::sort(blurs.begin(), blurs.end(),
              [](Node* x, Node* y) { return x->getId().getHash() < y->getId().getHash(); });
    const Case cases[] = {
        {"*", "blur*", blurs},
        {"T", "blur*", {&blur1}},
        {"T", "sharp", {&sharp}},
        {"U", "blur2", {&blur2}},
        // Without placeholders both texts must be the node's: the type alone or the name alone is not it.
        {"U", "sharp", {}},
        {"T", "blur2", {}},
        {"T", "blur3", {}},
        {"*", "sharpen", {}},
        {"X*", "*", {}},
    };
    for (const Case& c : cases) {
        nodes.journal.clear();
        // Preset to true to show that sendMsg writes the result itself: false when no dependencies
        // changed, also when no node matched.
        bool changed = true;
        graph.sendMsg(ElementIdHashedString(c.scope, c.name), NodeMessage("setX", 1), &changed);
        EXPECT_FALSE(changed);
        graphtest::Journal expected;
        for (Node* n : c.reached) {
            // The journal records only the name, without the type. A case with no receivers must
            // leave it empty, which is how silent non-matches are verified.
            expected.push_back(n->getId().getName() + ".receiveMsg(setX)");
        }
        EXPECT_EQ(expected, nodes.journal) << c.scope << ":" << c.name;
    }

    bool changed = false;
    // One placeholder per text is the limit, counted separately for type and name: "*" with "b*l*"
    // fails on the name, "**" fails on the type even though the two stars are adjacent.
    EXPECT_EQ("internal error: Multiple placeholders are not supported (b*l*)",
              thrownMessage([&] { graph.sendMsg(ElementIdHashedString("*", "b*l*"), NodeMessage("setX", 1), &changed); }));
    EXPECT_EQ("internal error: Multiple placeholders are not supported (**)",
              thrownMessage([&] { graph.sendMsg(ElementIdHashedString("**", "x"), NodeMessage("setX", 1), &changed); }));
}

TEST(GraphSendMsg, RepliesByCode) {
    Nodes nodes;
    TestNode& a = nodes.root("a");
    TestNode& b = nodes.root("b");
    TestNode& sink = nodes.dyadic("sink");
    Graph graph;
    graph.connect(&a, "out", &sink, "in0");
    graph.connect(&b, "out", &sink, "in1");
    // The first node in hash order answers as the case says; the others handle the message.
    std::vector<TestNode*> order = {&a, &b, &sink};
    std::sort(order.begin(), order.end(),
              [](Node* x, Node* y) { return x->getId().getHash() < y->getId().getHash(); });
    // Only the first receiver gets a special answer, so the number of journal entries tells
    // whether delivery went on after it.
    TestNode* first = order.front();
    const std::string firstText = first->getId().toString();

    first->mReply = [](const NodeMessage&) { return reply(Node::MsgUnknown, "never heard of it"); };
    testutil::CaptureOutput& capture = testutil::globalCapture();
    bool changed = false;
    nodes.journal.clear();
    graph.sendMsg(ElementIdHashedString("*", "*"), NodeMessage("setY", 2.0), &changed);
    // An unknown message is no failure: it is logged at debug level and all three nodes are still
    // asked.
    EXPECT_EQ(3u, nodes.journal.size());
    EXPECT_TRUE(logged(capture, "DBG: Graph::sendMsg: Node '" + firstText +
                                    "' does not know message 'setY' (node says 'never heard of it')"));

    first->mReply = [](const NodeMessage&) { return reply(Node::MsgInvalidData, "bad value"); };
    nodes.journal.clear();
    // Removes the output of the first round so that the log check below sees only the second.
    capture.clear();
    EXPECT_EQ("Sending message setY to " + firstText + " failed\n  - bad value",
              thrownMessage([&] { graph.sendMsg(ElementIdHashedString("*", "*"), NodeMessage("setY", 2.0), &changed); }));
    EXPECT_TRUE(logged(capture, "ERR: Graph::sendMsg: bad value"));
    // Nodes after the failing one do not receive the message.
    EXPECT_EQ(1u, nodes.journal.size());
}

TEST(GraphSendMsg, DataChangedMarksDownstreamDirty) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    TestNode& b = nodes.monadic("b");
    Graph graph;
    graph.connect(&r, "out", &a, "in");
    graph.connect(&a, "out", &b, "in");
    for (TestNode* n : {&r, &a, &b}) {
        // Connecting left out ports dirty; without this reset the checks at the end would hold
        // before the message is even sent.
        n->setAllClean();
    }
    a.mReply = [&a](const NodeMessage&) {
        NodeMsgResponse response = reply(Node::MsgHandled);
        response.setDataChanged(true);
        a.outPort()->setDirty(true);  // a node marks its own out ports dirty
        return response;
    };
    bool changed = true;
    graph.sendMsg(ElementIdHashedString("T", "a"), NodeMessage("setGain", 2.0), &changed);
    // New data is not a structural change, so the flag is set to false although a reported that
    // its data changed. Dirtiness goes downstream to b and not back to r.
    EXPECT_FALSE(changed);
    EXPECT_FALSE(r.outPort()->isDirty());
    EXPECT_TRUE(a.outPort()->isDirty());
    EXPECT_TRUE(b.outPort()->isDirty());
}

TEST(GraphSendMsg, ChangedPortDependenciesRebuildTheInternalEdges) {
    Nodes nodes;
    TestNode& r0 = nodes.root("r0");
    TestNode& r1 = nodes.root("r1");
    TestNode& k = nodes.add("k").in("in0").in("in1").out("out").dep("in0", "out").dep("in1", "out");
    Graph graph;
    graph.connect(&r0, "out", &k, "in0");
    graph.connect(&r1, "out", &k, "in1");
    // Taken before the message and used after it, which also shows that rebuilding internal edges
    // keeps the vertex numbers.
    const int32_t in0 = graph.vertexIndex(k.inPort("in0"));
    const int32_t in1 = graph.vertexIndex(k.inPort("in1"));
    const int32_t out = graph.vertexIndex(k.outPort());
    // Besides checking the order, this call fills the cache, so the later one would return the
    // same three nodes if the cache were not dropped.
    ASSERT_EQ((std::vector<Node*>{&r1, &r0, &k}), graph.getProcessOrder(&k, "out"));

    // Changing the node's dependencies alone does not reach the graph. It learns of them through
    // the flag in the reply, and only then replaces the internal edges.
    k.clearDeps();
    k.dep("in1", "out");
    k.mReply = [](const NodeMessage&) {
        NodeMsgResponse response = reply(Node::MsgHandled);
        response.setPortDependenciesChanged(true);
        return response;
    };
    bool changed = false;
    graph.sendMsg(ElementIdHashedString("T", "k"), NodeMessage("setMode", std::string("one")), &changed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(graph.hasEdge(in0, out));
    EXPECT_TRUE(graph.hasEdge(in1, out));
    // The cached order is gone with the old structure.
    EXPECT_EQ((std::vector<Node*>{&r1, &k}), graph.getProcessOrder(&k, "out"));
}

TEST(GraphSendMsg, DependenciesThatCloseACycleAreRefusedAndTakenBack) {
    // r -> k.in0 -> k.out -> m -> k.in1; k.in1 feeds nothing until its message adds in1 -> out.
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& k = nodes.add("k").in("in0").in("in1").out("out").dep("in0", "out");
    TestNode& m = nodes.monadic("m");
    Graph graph;
    graph.connect(&r, "out", &k, "in0");
    graph.connect(&k, "out", &m, "in");
    // Accepted at this point because k.in1 has no internal edge to k.out, so the path from k.out
    // through m ends at k.in1.
    graph.connect(&m, "out", &k, "in1");
    const int32_t in0 = graph.vertexIndex(k.inPort("in0"));
    const int32_t in1 = graph.vertexIndex(k.inPort("in1"));
    const int32_t out = graph.vertexIndex(k.outPort());

    k.dep("in1", "out");
    k.mReply = [](const NodeMessage&) {
        NodeMsgResponse response = reply(Node::MsgHandled);
        response.setPortDependenciesChanged(true);
        return response;
    };
    bool changed = false;
    testutil::CaptureOutput& capture = testutil::globalCapture();
    EXPECT_EQ("Consistency of graph after sending message setLoop to ElementID(T:k) is bad\n  - Graph consistency "
              "check failed\n  - There are cycles in the graph",
              thrownMessage([&] { graph.sendMsg(ElementIdHashedString("T", "k"), NodeMessage("setLoop", 1), &changed); }));
    EXPECT_TRUE(logged(capture, "ERR: Graph::sendMsg: Consistency of graph after sending message is bad: ElementID(T:k)"));
    // The flag is already set when the error is thrown, so a caller that catches it still reads
    // true.
    EXPECT_TRUE(changed);
    // The old internal edges are back and no cycle stays: runs and dirty walks still end.
    EXPECT_FALSE(graph.checkConsistency().isError());
    EXPECT_TRUE(graph.hasEdge(in0, out));
    EXPECT_FALSE(graph.hasEdge(in1, out));
    // The node goes on declaring in1 -> out; only the graph's edges were put back. Processing m
    // must still come to an end with them.
    FrameInfo frame(0, 0);
    EXPECT_NO_THROW(graph.process(&m, "out", &frame, nullptr));
}

TEST(GraphSendMsg, ChangedPolicyRerunsTheWalk) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& w = nodes.monadic("w", DataAccessReadOnly);
    TestNode& x = nodes.monadic("x", DataAccessReadOnly);
    Graph graph;
    graph.connect(&r, "out", &w, "in");
    graph.connect(&r, "out", &x, "in");
    EXPECT_FALSE(w.inPort("in")->getCopyMark());
    // Turns w from a reader into a writer while x reads the same data from r.out. The reply flag
    // is what makes the graph work out the marks again; afterwards w must copy, while x, still a
    // reader, need not.
    w.mReply = [&w](const NodeMessage&) {
        w.inPort("in")->setDataAccessPolicy(DataAccessCopyOnWrite);
        NodeMsgResponse response = reply(Node::MsgHandled);
        response.setDataAccessPolicyChanged(true);
        return response;
    };
    bool changed = false;
    graph.sendMsg(ElementIdHashedString("T", "w"), NodeMessage("setInPlace", true), &changed);
    EXPECT_TRUE(w.inPort("in")->getCopyMark());
    EXPECT_FALSE(x.inPort("in")->getCopyMark());
}

TEST(GraphClear, ForgetsTheStructureButKeepsTheFlags) {
    Nodes nodes;
    TestNode& r = nodes.root("r");
    TestNode& a = nodes.monadic("a");
    Graph graph;
    graph.setCopyOnConnect(true);
    graph.setDataReleaseMode(1);
    graph.connect(&r, "out", &a, "in");
    testutil::CaptureOutput& capture = testutil::globalCapture();
    graph.clear();
    EXPECT_TRUE(logged(capture, "DBG: Graph::clear: deleting graph with 2 nodes"));
    // Nodes, vertices and port lookups are all emptied, whereas the two settings made before
    // connecting outlive the clear.
    EXPECT_EQ(0, graph.getNumVertices());
    EXPECT_EQ(nullptr, graph.findNode(r.getId()));
    EXPECT_EQ(-1, graph.findVertex(r.outPort()->getId()));
    EXPECT_TRUE(graph.getCopyOnConnect());
    EXPECT_EQ(1, graph.getDataReleaseMode());
    // The ports themselves are the nodes' business: the link stays until the owner rebuilds.
    a.inPort("in")->connect(nullptr);
    EXPECT_NO_THROW(graph.connect(&r, "out", &a, "in"));
    // Numbering starts over at 0 after clear, so vertex indices remembered from before must not be
    // used any more.
    EXPECT_EQ(0, graph.vertexIndex(r.outPort()));
}
