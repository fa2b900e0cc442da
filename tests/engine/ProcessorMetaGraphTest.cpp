/*
 * Exercises ProcessorMetaGraph end to end: building a graph from XML or by direct calls, wiring
 * CPU and GPU implementations through transition nodes, running frames, and handling a GL context,
 * a pause and errors. Each test builds its own Engine, which loads a MetaPlugin and hands the
 * processor its services. Nodes append their calls to a shared journal, so a test can tell
 * afterwards which node ran for which image number. A run normally goes parse, then
 * setRenderTarget, then process, while the wiring tests stop before a target is set. Fake context
 * managers and observers record what the processor calls on them and, for the context, decide how
 * it is answered.
 */
#include "engine/ProcessorMetaGraph.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/DataSourceFactory.h"
#include "engine/DataSourcePluginManager.h"
#include "engine/ImageDefinition.h"
#include "engine/InputManager.h"
#include "engine/NodeFactory.h"
#include "engine/NodeParameterStore.h"
#include "engine/OutImages.h"
#include "engine/OutputObserver.h"
#include "engine/PerformanceMonitor.h"
#include "engine/ScriptManager.h"
#include "foundation/LogCapture.h"
#include "foundation/MemoryManager.h"
#include "imagelib/ImageLuMaLuFactory.h"
#include "nodegraph/MetaNode.h"
#include "nodegraph/NodeGpuProc.h"
#include "nodegraph/NodePortImg.h"
#include "nodegraph/PluginManager.h"
#include "nodegraph/TransitionNode.h"
#include "support/ProcessorTestSupport.h"

using processortest::Journal;
using processortest::PassNode;

namespace {

typedef std::vector<std::string> Messages;

// A GPU implementation that never touches GL: it only writes its calls to the journal.
class ShadeGpuNode : public NodeGpuProcMonadic {
public:
    ShadeGpuNode(ElementIdHashedString id, GlContextSource* source, Journal* journal)
        : NodeGpuProcMonadic(id, source), mJournal(journal) {}
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }
    void process(NodePortOut*, FrameInfo*) override { mJournal->push_back(getId().getName() + ".gpu"); }

private:
    Journal* mJournal;
};

// A pass-through node with a second in port "side" that it keeps to itself: reparenting leaves it
// with the node, so a meta node around it hands out a port it does not own.
class SidePortNode : public PassNode {
public:
    // The port registers with `this` as its owner under the name "side". Since this class doesn't
    // override reparentPorts(), that owner stays in place when the node is wrapped.
    SidePortNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                 const Vexa::Memory::MemAllocator* allocator, Journal* journal)
        : PassNode(id, alignment, allocator, journal), mSide(this, "side") {}
    // Only "side" is answered here; other names, "in" among them, fall through to PassNode.
    // Without this override the extra port could not be looked up by the name that
    // MetaPlugin::getPortNames() announces.
    NodePortIn* getInPort(const std::string& name) override {
        return name == "side" ? &mSide : PassNode::getInPort(name);
    }

private:
    NodePortInImg mSide;
};

// The graph test plug-in plus "Both", a type with a CPU (pass-through) and a GPU implementation,
// and "Side", whose second in port is not reparented.
class MetaPlugin : public processortest::GraphPlugin {
public:
    explicit MetaPlugin(Journal* journal) : GraphPlugin(journal), mJournal(journal) {}
    // Replaces the base list, so "Source" and "Pass" have to be repeated here even though
    // GraphPlugin builds them.
    std::vector<const char*> getNodeTypes() override { return {"Source", "Pass", "Both", "Side"}; }
    // Null for every type but "Both", in step with hasGpuImplementation(). The two must change
    // together when a type gains a GPU side.
    Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* source) override {
        return type == "Both" ? new ShadeGpuNode(id, source, mJournal) : nullptr;
    }
    // "Both" gets an ordinary PassNode as its CPU side, so its CPU runs show up in the journal as
    // PassNode entries such as "b.process(4)".
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override {
        if (type == "Both") return new PassNode(id, alignment, allocator, mJournal);
        if (type == "Side") return new SidePortNode(id, alignment, allocator, mJournal);
        return GraphPlugin::createCpuNode(type, id, alignment, allocator);
    }
    // The base fills in the names it knows first, then "side" is appended. Announcing the port is
    // what makes the processor look at it and find that it wasn't reparented.
    void getPortNames(const std::string& type, std::vector<std::string>& in, std::vector<std::string>& out) override {
        GraphPlugin::getPortNames(type, in, out);
        if (type == "Side") in.push_back("side");
    }
    bool hasGpuImplementation(const std::string& type) override { return type == "Both"; }

private:
    Journal* mJournal;
};

// Host-side context manager that records the calls and answers what it is told.
class FakeContextManager : public GlContextManager {
public:
    // The three overrides log under short names and return the matching result field. The field is
    // read at call time, so a test can let one frame succeed, change the field and have the next
    // one fail.
    ErrorValue requestContext(kelmoCtxThread* thread) override { return record("request", thread, requestResult); }
    ErrorValue makeCurrent(kelmoCtxThread* thread) override { return record("current", thread, currentResult); }
    ErrorValue releaseContext(kelmoCtxThread* thread) override { return record("release", thread, releaseResult); }

    // Parallel to `threads`: record() pushes to both, so calls[i] was made for threads[i] unless a
    // test clears only one of them.
    std::vector<std::string> calls;
    std::vector<kelmoCtxThread*> threads;
    ErrorValue requestResult, currentResult, releaseResult;

private:
    ErrorValue record(const char* what, kelmoCtxThread* thread, const ErrorValue& result) {
        calls.push_back(what);
        threads.push_back(thread);
        return result;
    }
};

// Counts deliveries over the observer's whole life, but keeps only the image names of the latest
// one.
class CountingObserver : public OutputObserver {
public:
    void outputAvailable(const OutImages& images, const ImageDefinition&, const JobScriptRunner&, const std::string&,
                         int) override {
        ++calls;
        names.clear();
        for (const auto& image : images.getImages()) names.push_back(image.first);
    }
    int calls = 0;
    std::vector<std::string> names;
};

// Matches a substring of any captured message, so a test need not know what else the message
// holds.
bool hasBody(const testutil::CaptureOutput& capture, const std::string& text) {
    const std::vector<std::string> bodies = capture.bodies();
    return std::any_of(bodies.begin(), bodies.end(),
                       [&text](const std::string& body) { return body.find(text) != std::string::npos; });
}

// Catches ErrorValue only; any other exception passes through and fails the test. The marker
// returned when nothing is thrown differs from the expected texts, so a missing throw shows up as
// a readable mismatch.
std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

// Two nodes in a row: "s" produces images 6 wide, "b" reads them. The connection names no ports;
// the tests find it running from "out" of "s" to "in" of "b".
const char* const kChain =
    "<ipgraph>\n"
    "  <node id=\"s\" type=\"Source\"><param name=\"width\" value=\"6\"/></node>\n"
    "  <node id=\"b\" type=\"Both\"><connection parent=\"s\"/></node>\n"
    "</ipgraph>\n";

// The engine's services around one meta-graph processor. With gpu set the factory also makes GPU
// implementations, for a context source without a context manager (no GL is called).
struct Engine {
    // Members are built in declaration order, not in the order of this list, so `monitor` exists
    // before `inputManager` takes it.
    explicit Engine(bool gpu, GlContextManager* contextManager = nullptr)
        : factory(&plugins), store(&factory), dataSources(&dataSourcePlugins), inputManager(monitor),
          source(contextManager) {
        EXPECT_FALSE(plugins.loadPlugins(new MetaPlugin(&journal)).isError());
        // Has to happen before any node is made. With the GPU disabled, "Both" ends up with its
        // CPU implementation alone.
        if (!gpu) factory.disableGpu();
        // The context source is passed on in two cases. Engine(true) gives one without a manager,
        // Engine(false, &manager) gives one that calls the fake while nodes stay CPU only, and
        // Engine(false) passes null, so no context is involved.
        processor.reset(new ProcessorMetaGraph(&factory, &dataSources, &luMaLu, &store, &dataSourceParameters, &scripts,
                                               &inputManager, &monitor, nullptr, nullptr, Orvik::ImgAlignment(),
                                               &allocator, gpu || contextManager != nullptr ? &source : nullptr));
    }

    // Returns the parser's messages so that callers can compare them with an empty list. The
    // checks inside are EXPECT, not ASSERT, because ASSERT needs a function returning void; a
    // malformed document is therefore reported and the parse still goes on.
    Messages parse(const std::string& body) {
        TiXmlDocument doc;
        doc.Parse(body.c_str());
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
        Messages messages;
        EXPECT_EQ(processor->parseXml(doc.RootElement(), messages), messages.empty());
        return messages;
    }
    // Type and name together form the key, so meta("Source", "s") finds the node and meta("Both",
    // "s") doesn't. The result is null if the node found is not a MetaNode.
    MetaNode* meta(const std::string& type, const std::string& id) {
        return dynamic_cast<MetaNode*>(processor->getNode(ElementIdHashedString(type, id)));
    }
    // Compares whole entries: "s.process(4)" doesn't count "s.process(40)".
    int count(const std::string& entry) const { return static_cast<int>(std::count(journal.begin(), journal.end(), entry)); }

    // Order matters from here on. Members are destroyed in reverse, so the processor goes first,
    // while the context source, allocator, store and plug-ins it points to still exist, and the
    // journal that nodes write to goes last.
    Journal journal;
    PluginManager plugins;
    NodeFactory factory;
    NodeParameterStore store;
    DataSourcePluginManager dataSourcePlugins;
    DataSourceFactory dataSources;
    ImageLuMaLuFactory luMaLu;
    DataSourceParameterTable dataSourceParameters;
    ScriptManager scripts;
    PerformanceMonitor monitor;
    InputManager inputManager;
    Vexa::Memory::StandardMemAllocator allocator;
    GlContextSource source;
    std::unique_ptr<ProcessorMetaGraph> processor;
};

TEST(ProcessorMetaGraph, CpuOnlyGraphRunsWithoutTransitionsOrContext) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    Engine engine(false);
    ASSERT_EQ(engine.parse(kChain), Messages());
    // The target is given by node name alone, without its type, unlike the lookups through
    // ElementIdHashedString.
    ASSERT_FALSE(engine.processor->setRenderTarget({"b"}).isError());

    MetaNode* source = engine.meta("Source", "s");
    MetaNode* both = engine.meta("Both", "b");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(engine.processor->getNodeTable().at(ElementIdHashedString("Source", "s"))->isRoot);
    EXPECT_FALSE(engine.processor->getNodeTable().at(ElementIdHashedString("Both", "b"))->isRoot);
    EXPECT_FALSE(both->hasGpuImplementation());
    EXPECT_TRUE(engine.processor->getTransitionNodes().empty());
    // The type's defaults were stored for the meta node.
    bool hasGainDefault = false;
    // "setGain" doesn't occur in kChain, so finding it in the store shows that it came from the
    // type's defaults.
    for (const NodeMessage& m : engine.store.get(ElementIdHashedString("Both", "b"))) {
        hasGainDefault |= m.first == "setGain";
    }
    EXPECT_TRUE(hasGainDefault);

    auto observer = boost::make_shared<CountingObserver>();
    ASSERT_FALSE(engine.processor->addOutputObserver(observer).isError());
    const ErrorValue result = engine.processor->process(ImageDefinition(4, 4, "frame", "", 0));
    EXPECT_FALSE(result.isError()) << result.getMsg();
    EXPECT_EQ(engine.count("s.process(4)"), 1);
    EXPECT_EQ(engine.count("b.process(4)"), 1);
    EXPECT_EQ(observer->calls, 1);
    // Images are named node, dot, out port. Only the render target's image is delivered; "s.out"
    // is not, although "s" ran too.
    EXPECT_EQ(observer->names, std::vector<std::string>{"b.out"});

    EXPECT_TRUE(hasBody(capture, "process: (MetaGraph) Processing image number 4"));
    EXPECT_TRUE(hasBody(capture, "process: (MetaGraph) Calling ProcessorIpGraph::process"));
    EXPECT_TRUE(hasBody(capture, "process: (MetaGraph) Happily resuming processing..."));
    EXPECT_FALSE(hasBody(capture, "Using OpenGL context"));
    EXPECT_FALSE(hasBody(capture, "Requesting OpenGL context"));
}

TEST(ProcessorMetaGraph, PreflightRecordsSizesOnlyAndCallsNoObserver) {
    Engine engine(false);
    ASSERT_EQ(engine.parse(kChain), Messages());
    ASSERT_FALSE(engine.processor->setRenderTarget({"b"}).isError());
    auto observer = boost::make_shared<CountingObserver>();
    engine.processor->addOutputObserver(observer);
    ImageDefinition request(1, 1, "frame", "", 0);
    // Must be set before process(): the flag travels with the request and turns this frame into a
    // size query.
    request.setPreflight(true);
    ASSERT_FALSE(engine.processor->process(request).isError());
    const Processor::PreflightTable& table = engine.processor->getPreflightTable();
    // One entry, for the render target. The width of 6 is the one kChain sets on "s", passed
    // through "b"; the height and planes are not set in the XML.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at("b.out").width, 6);
    EXPECT_EQ(table.at("b.out").height, 4);
    EXPECT_EQ(table.at("b.out").planes, 3);
    EXPECT_EQ(observer->calls, 0);
}

TEST(ProcessorMetaGraph, TransitionBetweenImageProducerAndGpuCapableConsumer) {
    Engine engine(true);
    ASSERT_EQ(engine.parse(kChain), Messages());
    MetaNode* source = engine.meta("Source", "s");
    MetaNode* both = engine.meta("Both", "b");
    ASSERT_TRUE(both->hasGpuImplementation());
    ASSERT_TRUE(both->hasCpuImplementation());

    // The name is built from the consumer, not the producer: type "Both", name "b" and in port
    // "in" give "Both_b_in". An in port thus has at most one transition.
    const ElementIdHashedString id("Transition", "Both_b_in");
    EXPECT_EQ(ProcessorMetaGraph::transitionId(both, "in"), id);
    ASSERT_EQ(engine.processor->getTransitionNodes().size(), 1u);
    TransitionNode* transition = engine.processor->getTransitionNodes().front();
    EXPECT_EQ(transition->getId(), id);
    EXPECT_EQ(engine.processor->getGraph().findNode(id), transition);
    // Both implementations of the consumer read from the transition; it reads the producer's image.
    EXPECT_EQ(both->getInPortOf("in", MetaNode::RenderCpu)->getConnectedPort(),
              transition->getOutPortFor(MetaNode::RenderCpu));
    EXPECT_EQ(both->getInPortOf("in", MetaNode::RenderGpu)->getConnectedPort(),
              transition->getOutPortFor(MetaNode::RenderGpu));
    // "Source" has no GPU implementation, so the transition is fed from the producer's CPU out
    // port.
    EXPECT_EQ(transition->getInPortFor(MetaNode::RenderCpu)->getConnectedPort(),
              source->getOutPortOf("out", MetaNode::RenderCpu));

    // The same in port again while the transition is there.
    ConnectionRecord record;
    record.parent = ElementIdHashedString("Source", "s");
    record.outPort = "out";
    record.inPort = "in";
    // connectNodes() reports by throwing, whereas connect() and disconnect() below return an
    // ErrorValue; hence thrownText() here.
    EXPECT_EQ(thrownText([&] { engine.processor->connectNodes(both, record); }),
              "internal error: Found leftover TransitionNode 'ElementID(Transition:Both_b_in)'");

    // Removing the one connection has to undo three things: the transition's list entry, its node
    // in the graph, and the links on both implementations of the consumer.
    ASSERT_FALSE(engine.processor->disconnect(ConnectionRequest{"s", "out", "b", "in"}).isError());
    EXPECT_TRUE(engine.processor->getTransitionNodes().empty());
    EXPECT_EQ(engine.processor->getGraph().findNode(id), nullptr);
    EXPECT_EQ(both->getInPortOf("in", MetaNode::RenderCpu)->getConnectedPort(), nullptr);
    EXPECT_EQ(both->getInPortOf("in", MetaNode::RenderGpu)->getConnectedPort(), nullptr);

    // Connecting again inserts a fresh transition; clearing the processor deletes it.
    ASSERT_FALSE(engine.processor->connect(ConnectionRequest{"s", "out", "b", "in"}).isError());
    EXPECT_EQ(engine.processor->getTransitionNodes().size(), 1u);
    // The checks after this go through the processor only, as the node pointers fetched above must
    // not be used once the graph is cleared.
    engine.processor->clear();
    EXPECT_TRUE(engine.processor->getTransitionNodes().empty());
    EXPECT_TRUE(engine.processor->getNodeTable().empty());
}

TEST(ProcessorMetaGraph, NodesThatAreNoMetaNodesAreRefused) {
    Engine engine(false);
    ASSERT_EQ(engine.parse(kChain), Messages());
    Journal journal;
    Vexa::Memory::StandardMemAllocator heap;
    // Built directly, not through the processor, so no MetaNode wraps it. It lives on the stack
    // and must not end up in the engine's graph, which the refusals ensure.
    PassNode plain(ElementIdHashedString("Pass", "x"), Orvik::ImgAlignment(), &heap, &journal);
    const std::string expected =
        "Internal error: Node of type 'Pass' is not of type MetaNode. If you have more in or out ports in your node "
        "than the base class provides, you have to reimplement Node::reparentPorts() and reparent your own ports and "
        "call reparentPorts() of your base class.";
    ConnectionRecord record;
    record.parent = ElementIdHashedString("Source", "s");
    record.outPort = "out";
    record.inPort = "in";
    EXPECT_EQ(thrownText([&] { engine.processor->connectNodes(&plain, record); }), expected);
    EXPECT_EQ(thrownText([&] { engine.processor->disconnectNodes(&plain, record); }), expected);
    EXPECT_EQ(thrownText([&] { engine.processor->getRootNode(&plain); }), expected);
    // A meta node answers through its active implementation.
    EXPECT_FALSE(engine.processor->getRootNode(engine.meta("Source", "s")));
    // A text other than `expected` shows that the MetaNode check passed and that the error came
    // from further in.
    EXPECT_EQ(thrownText([&] { engine.processor->getRootNode(engine.meta("Both", "b")); }), "Can haz no RootNode");
}

TEST(ProcessorMetaGraph, NodeWithAPortItDoesNotOwnIsDeletedUnregistered) {
    Engine engine(false);
    // Both out values start out wrong on purpose: true and a non-null dummy pointer, which is
    // never dereferenced. The checks for false and null below then prove that createNode() wrote
    // them on failure.
    bool isRoot = true;
    Node* node = reinterpret_cast<Node*>(0x1);
    const ErrorValue err = engine.processor->createNode("Side", "x", isRoot, node);
    ASSERT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg(),
              "Inport 'side' of node type 'Side' has not been reparented. Implement Node::reparentPorts().");
    EXPECT_EQ(node, nullptr);
    EXPECT_FALSE(isRoot);
    EXPECT_TRUE(engine.processor->getNodeTable().empty());
    // A complete type goes through and is registered.
    ASSERT_FALSE(engine.processor->createNode("Source", "s", isRoot, node).isError());
    EXPECT_TRUE(isRoot);
    EXPECT_EQ(engine.processor->getNode(ElementIdHashedString("Source", "s")), node);
}

TEST(ProcessorMetaGraph, ThumbnailGoesToTheOutputFolder) {
    Engine engine(false);
    ASSERT_EQ(engine.parse(kChain), Messages());
    ASSERT_FALSE(engine.processor->setRenderTarget({"b"}).isError());
    // The random name keeps parallel or repeated runs apart. The folder is created only after the
    // ASSERTs above, so an early return leaves nothing behind.
    const boost::filesystem::path folder =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("metagraph-%%%%-%%%%");
    boost::filesystem::create_directories(folder);
    // The temporary string behind c_str() lives until the end of this statement, so the path stays
    // valid for the whole process() call. Image number 12 gives the file name thumbnail12.jpg.
    const ErrorValue result = engine.processor->process(ImageDefinition(12, 12, "frame", folder.string().c_str(), 4));
    EXPECT_FALSE(result.isError()) << result.getMsg();
    // EXPECT rather than ASSERT, so that the folder is removed even if the file is missing.
    EXPECT_TRUE(boost::filesystem::exists(folder / "thumbnail12.jpg"));
    boost::filesystem::remove_all(folder);
}

TEST(ProcessorMetaGraph, ContextIsRequestedMadeCurrentAndReleased) {
    // Declared outside the block so that it outlives the engine, whose destruction still calls it.
    FakeContextManager manager;
    {
        Engine engine(false, &manager);
        // The request is made while the processor is constructed; nothing is made current until a
        // frame runs.
        ASSERT_EQ(manager.calls, std::vector<std::string>{"request"});
        // The cast yields the address of the processor's kelmoCtxThread base, the pointer that the
        // manager receives.
        EXPECT_EQ(manager.threads[0], static_cast<kelmoCtxThread*>(engine.processor.get()));
        ASSERT_EQ(engine.parse(kChain), Messages());
        ASSERT_FALSE(engine.processor->setRenderTarget({"b"}).isError());
        EXPECT_FALSE(engine.processor->process(ImageDefinition(2, 2, "frame", "", 0)).isError());
        EXPECT_EQ(engine.count("b.process(2)"), 1);

        // A context that cannot be made current stops the frame before the graph runs.
        manager.currentResult = ErrorValue("no context here");
        const ErrorValue failed = engine.processor->process(ImageDefinition(3, 3, "frame", "", 0));
        EXPECT_TRUE(failed.isError());
        EXPECT_EQ(failed.getMsg(), "no context here");
        EXPECT_EQ(engine.count("s.process(3)"), 0);
        // Prepares for the end of the block: the release will fail, and the cleared list will hold
        // only what destruction adds. The exact match after the block shows one release and that
        // its error does no harm there.
        manager.releaseResult = ErrorValue("release failed");
        manager.calls.clear();
    }
    EXPECT_EQ(manager.calls, std::vector<std::string>{"release"});

    // A refused context request still builds the processor.
    FakeContextManager refusing;
    refusing.requestResult = ErrorValue("no GPU");
    Engine engine(false, &refusing);
    EXPECT_NE(engine.processor, nullptr);
}

TEST(ProcessorMetaGraph, PauseCounterHoldsTheFrameUntilItDrops) {
    Engine engine(false);
    ASSERT_EQ(engine.parse(kChain), Messages());
    ASSERT_FALSE(engine.processor->setRenderTarget({"b"}).isError());
    // Set before the thread starts; otherwise the frame could slip through before the pause takes
    // effect.
    engine.processor->setPauseCounter(1);
    std::atomic<bool> done(false);
    std::thread runner([&] {
        engine.processor->process(ImageDefinition(0, 0, "frame", "", 0));
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Has to stay an EXPECT: an ASSERT would return with the thread still joinable, and destroying
    // such a std::thread ends the program.
    EXPECT_FALSE(done);
    engine.processor->setPauseCounter(0);
    // Waits for process() to return, so `done` is final when checked, and keeps `engine` and
    // `done`, which the thread uses by reference, alive until it has ended. If the pause were
    // never lifted, the test would hang here.
    runner.join();
    EXPECT_TRUE(done);
}

}  // namespace
