/*
 * Runs RenderManager from XML text to rendered ports and error values, using test plug-ins for the
 * nodes. Tests that render go through StartedManager, then call setXmlData, setRenderTarget and
 * singleRun in that order, since a target has to name a node of the description. A synchronous run
 * hands its error back to the caller, while an asynchronous one leaves it in the manager's state,
 * where it sticks. Other tests use a bare manager to pin down what is refused before processors or
 * threads exist. The logger and the memory manager are shared by the whole process, so changes to
 * them reach beyond one test.
 */
#include "engine/RenderManager.h"

#include <chrono>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Logger.h"
#include "foundation/MemoryManager.h"
#include "nodegraph/MetaNode.h"
#include "nodegraph/NodePortImg.h"
#include "support/ProcessorTestSupport.h"

using processortest::Journal;

namespace {

// The width of 6 is set on the source alone; a frame test later reads it back from the output of
// "p", which shows that the image travelled along the connection.
const char* const kChain =
    "<ipgraph>\n"
    "  <node id=\"s\" type=\"Source\"><param name=\"width\" value=\"6\"/></node>\n"
    "  <node id=\"p\" type=\"Pass\"><connection parent=\"s\"/></node>\n"
    "</ipgraph>\n";

// A manager started the way the decoder starts it, with the graph test plug-in registered.
struct StartedManager {
    // The order matters: without a window, createProcessors fails until the GPU is disabled, and a
    // pool started before any processor exists has no threads. The checks are EXPECT because the
    // ASSERT macros return from the function and cannot be used in a constructor.
    explicit StartedManager(int processors = 1) {
        manager.getThreadPool().setStopOnGlobalError(false);
        manager.disableGpu();
        EXPECT_FALSE(manager.createProcessors(processors, Vexa::Memory::StandardMemAllocator()).isError());
        manager.setProcessorFlag(false);
        EXPECT_FALSE(manager.getPluginManager()->loadPlugins(new processortest::GraphPlugin(&journal)).isError());
        EXPECT_FALSE(manager.startThreadPool().isError());
        manager.setProcessorMode(1);
    }
    // Waits (bounded) until the engine state holds an error.
    bool awaitGlobalError() {
        // At most 2000 waits of 5 ms, about 10 seconds. The state is read once more at the end, so
        // a timeout returns false instead of hanging the test.
        for (int i = 0; i < 2000 && !manager.getState().hasError(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return manager.getState().hasError();
    }
    // Members are destroyed in reverse order of declaration, so this one has to stay above the
    // manager.
    Journal journal;  // outlives the manager, whose nodes write to it
    RenderManager manager;
};

TEST(RenderManager, QuietSwitchesEveryLevel) {
    RenderManager manager;
    manager.setQuiet(true);
    for (int level = 0; level < 4; ++level) EXPECT_FALSE(getLogger()->isEnabled(level)) << level;
    // Besides being checked, this switches all four levels back on for tests that run later in the
    // same process.
    manager.setQuiet(false);
    for (int level = 0; level < 4; ++level) EXPECT_TRUE(getLogger()->isEnabled(level)) << level;
}

TEST(RenderManager, ProcessorsNeedTheGpuSwitchedOffWithoutAWindow) {
    RenderManager manager;
    const ErrorValue err = manager.createProcessors(1, Vexa::Memory::StandardMemAllocator());
    ASSERT_TRUE(err.isError());
    // rfind with position 0 can match only at the start of the text, so comparing its result with
    // 0 is a "starts with" test.
    EXPECT_EQ(err.getMsg().rfind("Error initializing OpenGL", 0), 0u) << err.getMsg();
    EXPECT_NE(err.getMsg().find("GPU window has not been set."), std::string::npos);
    EXPECT_EQ(manager.getProcessorCount(), 0u);
    EXPECT_EQ(manager.getNode(ElementIdHashedString("Pass", "p")), nullptr);

    manager.disableGpu();
    // Works on the same manager that has just failed: the failed call left no processor behind,
    // and later calls add to the count, 2 + 1 = 3.
    EXPECT_FALSE(manager.createProcessors(2, Vexa::Memory::StandardMemAllocator()).isError());
    EXPECT_FALSE(manager.createProcessors(1, Vexa::Memory::StandardMemAllocator()).isError());
    EXPECT_EQ(manager.getProcessorCount(), 3u);
}

TEST(RenderManager, SingleRunNeedsAStartedPoolWithThreads) {
    RenderManager manager;
    manager.disableGpu();
    // Both ways of running must give the same message, so the check for a started pool cannot
    // depend on a frame being queued.
    for (bool synchronous : {true, false}) {
        const ErrorValue err = manager.singleRun("f", 0, synchronous);
        EXPECT_EQ(err.getMsg(), "internal error: startThreadPool() has not been called");
    }
    // Started without processors: no thread.
    EXPECT_FALSE(manager.startThreadPool().isError());
    for (bool synchronous : {true, false}) {
        EXPECT_EQ(manager.singleRun("f", 0, synchronous).getMsg(),
                  "internal error: No threads available in the thread pool (thread count is zero)");
    }
}

TEST(RenderManager, XmlDescriptionChecks) {
    struct Case {
        const char* xml;
        const char* expected;  // empty: success
    };
    // The first three texts fail as XML or for lack of an <ipgraph>. The last two are well formed,
    // at the root and one level down, and get as far as the missing processors, because this
    // manager has none.
    const Case cases[] = {
        {"<ipgraph>\n  <node id=\"s\" type=\"Source\">\n</ipgraph>", "Malformed XML: "},
        {"", "Malformed XML: "},
        {"<top><other/></top>", "Malformed XML: No <ipgraph> element found"},
        {"<ipgraph/>", "No Processors available"},
        {"<top><ipgraph/></top>", "No Processors available"},
    };
    RenderManager manager;
    for (const Case& c : cases) {
        const ErrorValue err = manager.setXmlData(c.xml);
        EXPECT_TRUE(err.isError()) << c.xml;
        EXPECT_EQ(err.getMsg().rfind(c.expected, 0), 0u) << c.xml << " -> " << err.getMsg();
    }
    // The line of a parse error is the line TinyXML found it on.
    const ErrorValue err = manager.setXmlData("<ipgraph>\n\n  <node id=\"s\" type=\"Source\">\n</ipgraph>");
    EXPECT_NE(err.getMsg().find(" At line 4, col "), std::string::npos) << err.getMsg();
    // A null pointer is reported like unreadable text and must not crash.
    EXPECT_EQ(manager.setXmlData(nullptr).getMsg().rfind("Malformed XML: ", 0), 0u);
}

TEST(RenderManager, ProblemsOfTheDescriptionComeLastFirst) {
    StartedManager started;
    const ErrorValue err = started.manager.setXmlData(
        "<ipgraph><node id=\"a\" type=\"Nope\"/><node id=\"b\" type=\"Nada\"/></ipgraph>");
    ASSERT_TRUE(err.isError());
    const std::string& msg = err.getMsg();
    EXPECT_NE(msg.find("Found 2 error(s)."), std::string::npos) << msg;
    const size_t nada = msg.find("Nada");
    const size_t nope = msg.find("Nope");
    // find returns npos, the largest size_t, for a missing text. Without these two checks a
    // message lacking "Nope" would still pass the order comparison below.
    ASSERT_NE(nada, std::string::npos) << msg;
    ASSERT_NE(nope, std::string::npos) << msg;
    // "Nada" is the second node of the description yet comes first in the message; the total
    // follows both.
    EXPECT_LT(nada, nope);
    EXPECT_LT(nope, msg.find("Found 2 error(s)."));
}

TEST(RenderManager, DescriptionWithIpgraphAsRootOrChildRunsAFrame) {
    for (const std::string& xml : {std::string(kChain), "<job>" + std::string(kChain) + "</job>"}) {
        // A fresh manager for each form, so that the second cannot pass on the graph left by the
        // first.
        StartedManager started;
        RenderManager& manager = started.manager;
        ASSERT_FALSE(manager.setXmlData(xml.c_str()).isError());
        ASSERT_FALSE(manager.setRenderTarget({"p"}).isError());
        // Synchronous, so the frame is finished before the port's image is read below.
        const ErrorValue run = manager.singleRun("frame", 0, true);
        ASSERT_FALSE(run.isError()) << run.getMsg();
        Node* node = manager.getNode(ElementIdHashedString("Pass", "p"));
        ASSERT_NE(dynamic_cast<MetaNode*>(node), nullptr);
        NodePortOutImg* out = dynamic_cast<NodePortOutImg*>(node->getOutPort("out"));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->getImage().width(), 6);
        EXPECT_EQ(out->getImage().numPlanes(), 3);
        EXPECT_EQ(manager.getNode(ElementIdHashedString("Pass", "nobody")), nullptr);
        // A render target that names no node is refused.
        EXPECT_TRUE(manager.setRenderTarget({"nobody"}).isError());
    }
}

TEST(RenderManager, DataSourcePairsAreReplacedByNameAndKeepTheirPlace) {
    StartedManager started(2);  // both processors read every description into the one table
    RenderManager& manager = started.manager;
    auto description = [](const std::string& pairs) {
        return "<ipgraph><node id=\"s\" type=\"Source\"/><datasources><source name=\"lut\">" + pairs +
               "</source></datasources></ipgraph>";
    };
    ASSERT_FALSE(manager.setXmlData(description("<param name=\"a\" value=\"1\"/><param name=\"b\" value=\"2\"/>")
                                        .c_str())
                     .isError());
    typedef std::vector<std::pair<std::string, std::string>> Pairs;
    // Pairs is a vector, so the comparison also fixes the order. Two processors read the
    // description, yet there are two pairs and not four, because a repeated name replaces its
    // value.
    EXPECT_EQ(manager.getDataSourceParameters()["lut"], (Pairs{{"a", "1"}, {"b", "2"}}));
    // A second description: a held name gets its new value in place, a new name is appended, and a
    // name given twice in one description keeps the later value.
    ASSERT_FALSE(manager
                     .setXmlData(description("<param name=\"c\" value=\"4\"/><param name=\"a\" value=\"3\"/>"
                                             "<param name=\"c\" value=\"5\"/>")
                                     .c_str())
                     .isError());
    // Starting from a=1, b=2: c=4 is appended, a becomes 3 in first place, then c becomes 5 where
    // it stands. b, which the second description does not mention, survives.
    EXPECT_EQ(manager.getDataSourceParameters()["lut"], (Pairs{{"a", "3"}, {"b", "2"}, {"c", "5"}}));
}

// Node plug-ins that throw what they like: at creation, on a message, or in process.
class ThrowingNode : public processortest::PassNode {
public:
    ThrowingNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                 const Vexa::Memory::MemAllocator* allocator, Journal* journal)
        : PassNode(id, alignment, allocator, journal) {}
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override {
        // The XML parameter "width" reaches the node as the message "setWidth"; other messages
        // pass, so only a node given a width fails here.
        if (getId().getPrefix() == "ThrowOnMessage" && msg.first == "setWidth") throw std::invalid_argument("no width");
        return PassNode::receiveMsg(msg);
    }
    void process(NodePortOut* port, FrameInfo* frameInfo) override {
        if (getId().getPrefix() == "ThrowOnProcess") throw std::logic_error("nothing to process");
        PassNode::process(port, frameInfo);
    }
    NodePortOut* getOutPort(const std::string& name) override {
        // Depends on the port name and not on the prefix, so a node of any type made by this
        // plug-in can be made to fail in a port lookup.
        if (name == "broken") throw std::out_of_range("no such port here");
        return PassNode::getOutPort(name);
    }
    PortDependencyList getPortDependencies() override {
        if (getId().getPrefix() == "ThrowOnDependencies") throw std::length_error("no dependencies");
        return PassNode::getPortDependencies();
    }
};

class ThrowingPlugin : public processortest::GraphPlugin {
public:
    explicit ThrowingPlugin(Journal* journal) : GraphPlugin(journal), mJournal(journal) {}
    // These names have to match the prefixes compared in ThrowingNode and the type compared in
    // createCpuNode; a mismatch would give a node that never throws.
    std::vector<const char*> getNodeTypes() override { return {"ThrowOnCreate", "ThrowOnMessage", "ThrowOnProcess", "ThrowOnDependencies"}; }
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override {
        // Thrown before a node exists, which is why the expected message names the node type and
        // not an ElementID.
        if (type == "ThrowOnCreate") throw std::runtime_error("out of nodes");
        return new ThrowingNode(id, alignment, allocator, mJournal);
    }

private:
    Journal* mJournal;
};

TEST(RenderManager, PluginExceptionsBecomeErrorResultsNamingTheirSource) {
    StartedManager started;
    RenderManager& manager = started.manager;
    // Loaded beside the GraphPlugin from StartedManager, which still supplies the Source and Pass
    // nodes used below.
    ASSERT_FALSE(manager.getPluginManager()->loadPlugins(new ThrowingPlugin(&started.journal)).isError());
    auto contains = [](const ErrorValue& err, const std::string& text) {
        return err.isError() && err.getMsg().find(text) != std::string::npos;
    };

    // Declared outside the EXPECT_NO_THROW statements, which only assign to it, so the result can
    // still be examined after each of them.
    ErrorValue err;
    EXPECT_NO_THROW(err = manager.setXmlData("<ipgraph><node id=\"t\" type=\"ThrowOnCreate\"/></ipgraph>"));
    EXPECT_TRUE(contains(err, "Exception in plugin for node type 'ThrowOnCreate': out of nodes")) << err.getMsg();

    struct Case {
        const char* type;
        const char* expected;
    } cases[] = {
        {"ThrowOnMessage", "Exception in node ElementID(ThrowOnMessage:t): no width"},
        {"ThrowOnProcess", "Exception in node ElementID(ThrowOnProcess:t): nothing to process"},
    };
    for (const Case& c : cases) {
        const std::string xml = std::string("<ipgraph><node id=\"s\" type=\"Source\"/><node id=\"t\" type=\"") +
                                c.type + "\"><param name=\"width\" value=\"4\"/><connection parent=\"s\"/></node></ipgraph>";
        // Neither the description nor the target may fail here: parameters are delivered to the
        // node during the run, so even the "setWidth" exception appears only in singleRun.
        ASSERT_FALSE(manager.setXmlData(xml.c_str()).isError()) << c.type;
        ASSERT_FALSE(manager.setRenderTarget({"t"}).isError()) << c.type;
        EXPECT_NO_THROW(err = manager.singleRun("frame", 1, true)) << c.type;
        EXPECT_TRUE(contains(err, c.expected)) << c.type << ": " << err.getMsg();
    }
    // The text after the dot names the out port. Node "t" is the one left by the last loop case,
    // hence ThrowOnProcess in the expected message; reordering the cases would change it.
    EXPECT_NO_THROW(err = manager.setRenderTarget({"t.broken"}));
    EXPECT_TRUE(contains(err, "Exception in node ElementID(ThrowOnProcess:t): no such port here")) << err.getMsg();
    // The same port lookup while the description's connections are made: from the parent's out port,
    // and from the child's port dependencies.
    const char* const connecting[] = {
        "<ipgraph><node id=\"t\" type=\"ThrowOnProcess\"/><node id=\"u\" type=\"Pass\">"
        "<connection parent=\"t\" outport=\"broken\"/></node></ipgraph>",
        "<ipgraph><node id=\"s\" type=\"Source\"/><node id=\"t\" type=\"ThrowOnDependencies\">"
        "<connection parent=\"s\"/></node></ipgraph>",
    };
    for (const char* xml : connecting) {
        EXPECT_NO_THROW(err = manager.setXmlData(xml)) << xml;
        // Matches the start shared by both type names; the next line accepts either exception
        // text, as each description triggers a different one.
        EXPECT_TRUE(contains(err, "Exception in node ElementID(ThrowOn")) << err.getMsg();
        EXPECT_TRUE(contains(err, "no such port here") || contains(err, "no dependencies")) << err.getMsg();
    }
    // A connection the graph refuses (the engine's processors throw it) is an error result too.
    EXPECT_NO_THROW(err = manager.setXmlData("<ipgraph><node id=\"s\" type=\"Source\"/><node id=\"u\" type=\"Pass\">"
                                             "<connection parent=\"s\" outport=\"nosuch\"/></node></ipgraph>"));
    EXPECT_TRUE(contains(err, "Out port with ID 'nosuch' not found")) << err.getMsg();
}

// The description is checked before it is parsed: the parser's recursion must never meet a nesting
// deep enough to run the stack out, nor an unbounded text.
TEST(RenderManager, OverDeepOrOversizedDescriptionIsRefusedBeforeParsing) {
    RenderManager manager;
    // <ipgraph> is level 1 and the loop adds depth - 1 more, so nested(64, "") is exactly 64
    // levels deep and an element put inside it makes 65.
    auto nested = [](int depth, const std::string& inner) {
        std::string text = "<ipgraph>";
        for (int i = 1; i < depth; ++i) text += "<x>";
        text += inner;
        for (int i = 1; i < depth; ++i) text += "</x>";
        return text + "</ipgraph>";
    };
    const std::string deepRefusal = "Graph description refused: elements nest deeper than 64 levels";
    struct Case {
        std::string xml;
        bool refused;
    } cases[] = {
        {nested(37800, ""), true},  // 113 KB: once enough to overflow the stack in the parser
        {nested(64, ""), false},
        {nested(65, ""), true},
        {nested(64, "<y></y>"), true},
        // Empty elements, closing tags, comments, CDATA, declarations and quoted '>' or '/>' do not nest.
        {nested(63, "<y/><y a=\"/>\"/><!-- <x><x> --><![CDATA[<x><x>]]><?pi <x> ?>"), false},
        {nested(63, "<y a='>'>t</y>"), false},
        {nested(63, "<y a=\"/\">t</y>"), false},
    };
    // The cases built on 63 levels leave room for one more. A single open <y> reaches 64 and
    // passes, but counting the two empty elements as open, or the tags inside the comment or
    // CDATA, would give 65 or more and a refusal.
    for (const Case& c : cases) {
        const ErrorValue err = manager.setXmlData(c.xml.c_str());
        // This manager has no processors, so accepted texts fail as well, only with another
        // message. That is why the refusal text is compared and not isError().
        EXPECT_EQ(err.getMsg() == deepRefusal, c.refused) << c.xml.size() << " bytes: " << err.getMsg();
    }
    // 16 << 20 is 16777216 spaces; the opening tag adds 9 bytes and the closing tag 10, which
    // gives the 16777235 in the message.
    const std::string huge = "<ipgraph>" + std::string(16u << 20, ' ') + "</ipgraph>";
    EXPECT_EQ(manager.setXmlData(huge.c_str()).getMsg(),
              "Graph description refused: 16777235 bytes, more than the limit of 16777216 bytes");
}

TEST(RenderManager, FrameErrorOfAnAsynchronousRunIsNeverCleared) {
    for (bool stopOnError : {false, true}) {
        StartedManager started;
        RenderManager& manager = started.manager;
        // Replaces the false set by StartedManager, and does so before any frame can fail.
        manager.getThreadPool().setStopOnGlobalError(stopOnError);
        ASSERT_FALSE(manager.setXmlData(kChain).isError());
        ASSERT_FALSE(manager.setRenderTarget({"p"}).isError());
        // Stored before the run so that the frame picks it up; "p" then fails, and the frame
        // number, 7, becomes the error code.
        manager.getNodeParameterStore()->store(ElementIdHashedString("Pass", "p"), NodeMessage("setBad", 1));

        // Only queues the frame, so no error is expected from the call itself; the failure
        // surfaces later on the worker.
        EXPECT_FALSE(manager.singleRun("frame", 7, false).isError());
        ASSERT_TRUE(started.awaitGlobalError());
        // The worker records the error before it stops the pool: wait for the stop as well.
        for (int i = 0; i < 2000 && stopOnError && !manager.getThreadPool().isStopped(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The error is recorded in both rounds; the flag decides only whether the pool stops as
        // well.
        EXPECT_EQ(manager.getThreadPool().isStopped(), stopOnError);
        const ErrorValue first = manager.getState().getError();
        EXPECT_EQ(first.getErrorCode(), 7);
        EXPECT_NE(first.getMsg().find("bad value for p"), std::string::npos) << first.getMsg();

        // Every later run, either way, returns that error, even once the cause is gone.
        manager.getNodeParameterStore()->store(ElementIdHashedString("Pass", "p"), NodeMessage("setWidth", 5));
        // Frame 8 with a good parameter would render, so getting code 7 back shows that the stored
        // error is returned in place of a new run.
        for (bool synchronous : {true, false, true}) {
            const ErrorValue again = manager.singleRun("frame", 8, synchronous);
            EXPECT_EQ(again.getMsg(), first.getMsg());
            EXPECT_EQ(again.getErrorCode(), 7);
        }
    }
}

TEST(RenderManager, SynchronousRunErrorIsReturnedAndNotGlobal) {
    StartedManager started;
    RenderManager& manager = started.manager;
    ASSERT_FALSE(manager.setXmlData(kChain).isError());
    ASSERT_FALSE(manager.setRenderTarget({"p"}).isError());
    manager.getNodeParameterStore()->store(ElementIdHashedString("Pass", "p"), NodeMessage("setBad", 1));
    // The same failure as in the asynchronous test, but it comes back as the return value with the
    // frame number as its code, and the manager's state stays free of errors.
    const ErrorValue err = manager.singleRun("frame", 3, true);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getErrorCode(), 3);
    EXPECT_FALSE(manager.getState().hasError());
}

TEST(RenderManager, DestroyedWithQueuedFramesDoesNotHang) {
    StartedManager started;  // one worker: the test nodes share one journal
    RenderManager& manager = started.manager;
    ASSERT_FALSE(manager.setXmlData(kChain).isError());
    ASSERT_FALSE(manager.setRenderTarget({"p"}).isError());
    // Six frames for one worker, so some are probably still waiting when the scope ends. A
    // shutdown that waited for something that never comes would show as a test that does not
    // finish.
    for (int frame = 0; frame < 6; ++frame) {
        EXPECT_FALSE(manager.singleRun("frame", frame, false).isError());
    }
    // The destructor shuts the pool down, stops the saving thread and deletes the processors.
}

TEST(RenderManager, DestructionKeepsMemoryBlocksThatAreStillInUse) {
    // A block of the process-wide memory manager held by someone else, e.g. an image of a second
    // engine in the same process.
    Vexa::Memory::MemoryManager& memory = Vexa::Memory::MemoryManager::getInstance();
    void* inUse = nullptr;
    ASSERT_FALSE(memory.request(&inUse, 4096, -1).isError());
    // Counted after the request, so the number includes the block held here.
    const size_t blocks = memory.getNumBlocks();
    {
        // Constructed and destroyed at once; only the effect of its destructor on the shared
        // memory manager is of interest.
        RenderManager other;
    }
    EXPECT_EQ(memory.getNumBlocks(), blocks);
    static_cast<char*>(inUse)[4095] = 1;  // still ours to write (the address sanitizer checks it)
    // Given back with the same size and last argument as in the request, because the memory
    // manager outlives this test.
    memory.release(&inUse, 4096, -1);
}

}  // namespace
