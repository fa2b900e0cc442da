#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/thread/mutex.hpp>

#include "engine/DataSourceFactory.h"
#include "engine/DataSourcePluginManager.h"
#include "engine/MeState.h"
#include "engine/NodeComHub.h"
#include "engine/NodeFactory.h"
#include "engine/NodeParameterStore.h"
#include "engine/PerformanceMonitor.h"
#include "engine/ProcessorIpGraph.h"
#include "engine/ScriptManager.h"
#include "engine/ThreadPool.h"
#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "imagelib/ImageLuMaLuFactory.h"
#include "nodegraph/PluginManager.h"

class FileOutputManager;
class GlContextSource;
class InputManager;
class Node;
class NodeStorageDispatcher;
class OutputRowSink;

namespace Vexa {
namespace Memory {
class MemAllocator;
}
}  // namespace Vexa

// The facade of the image-processing engine. It owns every engine service (factories, parameter
// store, thread pool, processors, input and output managers) and hands them to each processor it
// creates. Start-up runs in a fixed order on one thread: construct, setQuiet, disableGpu,
// createProcessors, plug-in registration through getPluginManager, startThreadPool,
// setProcessorMode; then per set-up setXmlData and setRenderTarget, per frame singleRun and getNode.
//
// Lock order: the manager's mutex, then a processor's mutex.
class RenderManager : public ErrorObject {
public:
    RenderManager();
    ~RenderManager() override;

    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Quiet switches every log level off; otherwise every level on.
    void setQuiet(bool quiet);
    // From now on only CPU node implementations are created.
    void disableGpu();
    // Appends count meta-graph processors that use a clone of the allocator.
    ErrorValue createProcessors(int count, const Vexa::Memory::MemAllocator& allocator);
    // Starts one worker thread per processor. Always succeeds.
    ErrorValue startThreadPool();
    // Copy-on-connect flag of every processor's graph.
    void setProcessorFlag(bool copyOnConnect);
    // Data release mode of every processor's graph.
    void setProcessorMode(int32_t mode);
    // Reads a graph description into every processor; only the first processor's problems count.
    ErrorValue setXmlData(const char* xml);
    // Targets: node ids, each optionally followed by a point and an out-port name.
    ErrorValue setRenderTarget(const std::vector<std::string>& targets);
    // Runs one frame: synchronous on the calling thread, else queued for the thread pool (the
    // frame's error then shows as the global error of a later run). A synchronous run offers
    // rowSink, when given, the rows of the render target's image as the graph computes them
    // (Graph::process); a queued run takes none.
    ErrorValue singleRun(const std::string& frameName, int32_t frameNumber, bool synchronous,
                         OutputRowSink* rowSink = nullptr);
    // The first processor's node with the identifier, or null.
    Node* getNode(ElementIdHashedString id);

    NodeParameterStore* getNodeParameterStore() { return &mParameterStore; }
    PluginManager* getPluginManager() { return &mPluginManager; }
    ThreadPool& getThreadPool() { return mThreadPool; }
    MeState& getState() { return mState; }
    size_t getProcessorCount() const { return mProcessors.size(); }
    // The processor at the index (for inspection, e.g. of its graph's node times); null past the end.
    ProcessorIpGraph* getProcessor(size_t index) { return index < mProcessors.size() ? mProcessors[index] : nullptr; }
    DataSourceParameterTable& getDataSourceParameters() { return mDataSourceParameters; }

private:
    MeState mState;
    PluginManager mPluginManager;
    NodeFactory mNodeFactory;
    DataSourcePluginManager mDataSourcePluginManager;
    DataSourceFactory mDataSourceFactory;
    ImageLuMaLuFactory mLuMaLuFactory;
    NodeParameterStore mParameterStore;
    NodeStorageDispatcher* mStorageDispatcher;
    DataSourceParameterTable mDataSourceParameters;
    PerformanceMonitor mPerformanceMonitor;
    ThreadPool mThreadPool;
    // Owned; deleted in order by the destructor.
    std::vector<ProcessorIpGraph*> mProcessors;
    NodeComHub mHub;
    InputManager* mInputManager;
    FileOutputManager* mFileOutputManager;
    ScriptManager mScriptManager;
    std::string mOutputFolder;
    int32_t mThumbnailSize;
    // The host's GPU window, as the context source of the processors; nothing sets it.
    GlContextSource* mGpuWindow;
    bool mUseGpu;
    Vexa::Memory::MemAllocator* mAllocator;
    boost::mutex mMutex;
};
