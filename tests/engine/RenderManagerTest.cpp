#include "engine/RenderManager.h"

#include <chrono>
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

const char* const kChain =
    "<ipgraph>\n"
    "  <node id=\"s\" type=\"Source\"><param name=\"width\" value=\"6\"/></node>\n"
    "  <node id=\"p\" type=\"Pass\"><connection parent=\"s\"/></node>\n"
    "</ipgraph>\n";

// A manager started the way the decoder starts it, with the graph test plug-in registered.
struct StartedManager {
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
        for (int i = 0; i < 2000 && !manager.getState().hasError(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return manager.getState().hasError();
    }
    Journal journal;  // outlives the manager, whose nodes write to it
    RenderManager manager;
};

TEST(RenderManager, QuietSwitchesEveryLevel) {
    RenderManager manager;
    manager.setQuiet(true);
    for (int level = 0; level < 4; ++level) EXPECT_FALSE(getLogger()->isEnabled(level)) << level;
    manager.setQuiet(false);
    for (int level = 0; level < 4; ++level) EXPECT_TRUE(getLogger()->isEnabled(level)) << level;
}

TEST(RenderManager, ProcessorsNeedTheGpuSwitchedOffWithoutAWindow) {
    RenderManager manager;
    const ErrorValue err = manager.createProcessors(1, Vexa::Memory::StandardMemAllocator());
    ASSERT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg().rfind("Error initializing OpenGL", 0), 0u) << err.getMsg();
    EXPECT_NE(err.getMsg().find("GPU window has not been set."), std::string::npos);
    EXPECT_EQ(manager.getProcessorCount(), 0u);
    EXPECT_EQ(manager.getNode(ElementIdHashedString("Pass", "p")), nullptr);

    manager.disableGpu();
    EXPECT_FALSE(manager.createProcessors(2, Vexa::Memory::StandardMemAllocator()).isError());
    EXPECT_FALSE(manager.createProcessors(1, Vexa::Memory::StandardMemAllocator()).isError());
    EXPECT_EQ(manager.getProcessorCount(), 3u);
}

TEST(RenderManager, SingleRunNeedsAStartedPoolWithThreads) {
    RenderManager manager;
    manager.disableGpu();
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
    ASSERT_NE(nada, std::string::npos) << msg;
    ASSERT_NE(nope, std::string::npos) << msg;
    EXPECT_LT(nada, nope);
    EXPECT_LT(nope, msg.find("Found 2 error(s)."));
}

TEST(RenderManager, DescriptionWithIpgraphAsRootOrChildRunsAFrame) {
    for (const std::string& xml : {std::string(kChain), "<job>" + std::string(kChain) + "</job>"}) {
        StartedManager started;
        RenderManager& manager = started.manager;
        ASSERT_FALSE(manager.setXmlData(xml.c_str()).isError());
        ASSERT_FALSE(manager.setRenderTarget({"p"}).isError());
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

TEST(RenderManager, FrameErrorOfAnAsynchronousRunIsNeverCleared) {
    for (bool stopOnError : {false, true}) {
        StartedManager started;
        RenderManager& manager = started.manager;
        manager.getThreadPool().setStopOnGlobalError(stopOnError);
        ASSERT_FALSE(manager.setXmlData(kChain).isError());
        ASSERT_FALSE(manager.setRenderTarget({"p"}).isError());
        manager.getNodeParameterStore()->store(ElementIdHashedString("Pass", "p"), NodeMessage("setBad", 1));

        EXPECT_FALSE(manager.singleRun("frame", 7, false).isError());
        ASSERT_TRUE(started.awaitGlobalError());
        EXPECT_EQ(manager.getThreadPool().isStopped(), stopOnError);
        const ErrorValue first = manager.getState().getError();
        EXPECT_EQ(first.getErrorCode(), 7);
        EXPECT_NE(first.getMsg().find("bad value for p"), std::string::npos) << first.getMsg();

        // Every later run, either way, returns that error, even once the cause is gone.
        manager.getNodeParameterStore()->store(ElementIdHashedString("Pass", "p"), NodeMessage("setWidth", 5));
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
    const size_t blocks = memory.getNumBlocks();
    {
        RenderManager other;
    }
    EXPECT_EQ(memory.getNumBlocks(), blocks);
    static_cast<char*>(inUse)[4095] = 1;  // still ours to write (the address sanitizer checks it)
    memory.release(&inUse, 4096, -1);
}

}  // namespace
