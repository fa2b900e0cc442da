/*
 * Owns the engine's shared services and a set of graph processors, and passes frames to them. The
 * description, flags and render targets are applied to each processor, so that any of them can
 * render a frame. A frame then goes either to the thread pool or, when run synchronously, to the
 * first processor on the calling thread. Processors must be created before a description is set,
 * and the pool must be started before singleRun, even for a synchronous run. mMutex serialises the
 * setters, singleRun and getNode; where a processor's own mutex is needed too, it is taken second.
 */
#include "engine/RenderManager.h"

#include <exception>

#include <tinyxml.h>

#include "engine/FileOutputManager.h"
#include "engine/GraphXml.h"
#include "engine/ImageDefinition.h"
#include "engine/InputManager.h"
#include "engine/NodeStorageDispatcher.h"
#include "engine/ProcessorMetaGraph.h"
#include "foundation/Logger.h"
#include "foundation/MemoryManager.h"
#include "imagelib/ImgAlignment.h"

// Several members are built from others: the hub takes the storage dispatcher, the pool the state,
// the input manager the performance monitor. Members are initialised in the order the class
// declares them, so that order must keep the providers first.
RenderManager::RenderManager()
    : ErrorObject(KindObject, "RenderManager"),
      mState(),
      mPluginManager(),
      mNodeFactory(&mPluginManager),
      mDataSourcePluginManager(),
      mDataSourceFactory(&mDataSourcePluginManager),
      mLuMaLuFactory(),
      mParameterStore(&mNodeFactory),
      mStorageDispatcher(new NodeStorageDispatcher(&mParameterStore)),
      mDataSourceParameters(),
      mPerformanceMonitor(),
      mThreadPool(mState),
      mProcessors(),
      mHub(mStorageDispatcher),
      mInputManager(new InputManager(mPerformanceMonitor)),
      mFileOutputManager(new FileOutputManager(mState)),
      mScriptManager(),
      mOutputFolder(),
      mThumbnailSize(0),
      mGpuWindow(nullptr),
      mUseGpu(true),
      mAllocator(new Vexa::Memory::ManagedMemAllocator()),
      mMutex() {
    mThreadPool.setStopOnGlobalError(true);
}

RenderManager::~RenderManager() {
    // The workers are stopped before anything is deleted, because they use the processors. The
    // processors go next, since they hold pointers to the input manager, the file output manager
    // and the allocator, which are deleted after them.
    mThreadPool.shutDown();
    mFileOutputManager->stop();
    for (ProcessorIpGraph* processor : mProcessors) {
        delete processor;
    }
    mProcessors.clear();
    // Only the blocks nobody uses: the memory manager is process-wide, and blocks still in use may
    // belong to another engine in the same process or to images the host still holds.
    Vexa::Memory::MemoryManager::getInstance().freeUnusedMemory(false);
    delete mInputManager;
    delete mFileOutputManager;
    delete mAllocator;
    delete mStorageDispatcher;
}

void RenderManager::setQuiet(bool quiet) {
    BasicLogger* logger = getLogger();
    if (logger == nullptr) {
        return;
    }
    if (quiet) {
        logger->setAllEnabled(false);
    } else {
        // Switches on all four levels, debug included, whatever was enabled before the logger was
        // silenced.
        logger->setErrorEnabled(true);
        logger->setWarningEnabled(true);
        logger->setMessageEnabled(true);
        logger->setDebugEnabled(true);
    }
}

// createProcessors reads mUseGpu, so the need for a GPU window is lifted only if this is called
// first.
void RenderManager::disableGpu() {
    mUseGpu = false;
    mNodeFactory.disableGpu();
}

ErrorValue RenderManager::createProcessors(int count, const Vexa::Memory::MemAllocator& allocator) {
    delete mAllocator;
    // The manager keeps its own clone, so the caller's allocator need not outlive the call.
    mAllocator = allocator.clone();
    ErrorValue result;
    // A window is demanded only while the GPU is in use. With the GPU disabled and no window, the
    // processors receive a null context source and run without a context.
    if (mUseGpu && mGpuWindow == nullptr) {
        result = ErrorValue("GPU window has not been set.");
    } else {
        try {
            for (int i = 0; i < count; ++i) {
                mProcessors.push_back(new ProcessorMetaGraph(
                    &mNodeFactory, &mDataSourceFactory, &mLuMaLuFactory, &mParameterStore, &mDataSourceParameters,
                    &mScriptManager, mInputManager, &mPerformanceMonitor, mFileOutputManager, &mHub,
                    Orvik::ImgAlignment(64, 16, 0, 8, 1), mAllocator, mGpuWindow));
            }
        } catch (const ErrorValue& err) {
            // A thrown ErrorValue that does not count as an error is rebuilt as one from its text,
            // so an exception cannot be returned as success. Processors added before the throw
            // stay in the list and are deleted by the destructor.
            result = err.isError() ? err : ErrorValue("%s", err.getMsg().c_str());
        }
    }
    if (result.isError()) {
        result.prependMsg("Error initializing OpenGL");
    }
    return result;
}

ErrorValue RenderManager::startThreadPool() {
    // The pool receives a separate vector of base class pointers. Ownership stays with
    // mProcessors.
    mThreadPool.start(std::vector<Processor*>(mProcessors.begin(), mProcessors.end()));
    return ErrorValue();
}

// Reaches the processors that exist at the time of the call; ones created later are not given the
// setting.
void RenderManager::setProcessorFlag(bool copyOnConnect) {
    boost::mutex::scoped_lock lock(mMutex);
    for (ProcessorIpGraph* processor : mProcessors) {
        processor->getGraph().setCopyOnConnect(copyOnConnect);
    }
}

void RenderManager::setProcessorMode(int32_t mode) {
    boost::mutex::scoped_lock lock(mMutex);
    for (ProcessorIpGraph* processor : mProcessors) {
        processor->getGraph().setDataReleaseMode(mode);
    }
}

ErrorValue RenderManager::setXmlData(const char* xml) {
    boost::mutex::scoped_lock lock(mMutex);
    // Runs on the raw text, before the parser spends any work on it.
    const ErrorValue refused = GraphXml::checkDescriptionLimits(xml);
    if (refused.isError()) {
        return refused;
    }
    TiXmlDocument document;
    document.Parse(xml == nullptr ? "" : xml, nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error()) {
        // TinyXML counts rows and columns from 1.
        return ErrorValue("Malformed XML: %s At line %d, col %d", document.ErrorDesc(), document.ErrorRow(),
                          document.ErrorCol());
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) {
        return ErrorValue("Malformed XML: No root element found");
    }
    // The graph may be the root element or a direct child of it: <job><ipgraph/></job> is
    // accepted, while an ipgraph nested one level deeper is not found.
    if (root->ValueStr() != "ipgraph") {
        root = root->FirstChildElement("ipgraph");
        if (root == nullptr) {
            return ErrorValue("Malformed XML: No <ipgraph> element found");
        }
    }
    if (mProcessors.empty()) {
        return ErrorValue("No Processors available");
    }
    std::vector<std::string> messages;
    bool ok = false;
    {
        boost::mutex::scoped_lock processorLock(mProcessors.front()->getMutex());
        // The first processor acts as the judge. If it reports failure, the others are not given
        // the description at all.
        ok = mProcessors.front()->parseXml(root, messages);
    }
    if (!ok) {
        ErrorValue result("Found %d error(s).", static_cast<int>(messages.size()));
        // Each message is put in front of the text so far, so the last one ends up first and the
        // error count comes at the end.
        for (const std::string& message : messages) {
            logError("setXmlData: %s", message.c_str());
            result.prependMsg("%s", message.c_str());
        }
        return result;
    }
    for (size_t i = 1; i < mProcessors.size(); ++i) {
        std::vector<std::string> ignored;
        boost::mutex::scoped_lock processorLock(mProcessors[i]->getMutex());
        mProcessors[i]->parseXml(root, ignored);
    }
    return ErrorValue();
}

ErrorValue RenderManager::setRenderTarget(const std::vector<std::string>& targets) {
    boost::mutex::scoped_lock lock(mMutex);
    for (ProcessorIpGraph* processor : mProcessors) {
        ErrorValue err;
        {
            boost::mutex::scoped_lock processorLock(processor->getMutex());
            err = processor->setRenderTarget(targets);
        }
        // The first refusal ends the loop, and later processors are not asked.
        if (err.isError()) {
            return err;
        }
    }
    return ErrorValue();
}

// Refuses to start once the engine state holds an error, so one failure blocks later frames too.
// mMutex is held for the whole synchronous run, which makes other locked calls wait for the frame.
// rowSink is used by the synchronous path only.
ErrorValue RenderManager::singleRun(const std::string& frameName, int32_t frameNumber, bool synchronous,
                                    OutputRowSink* rowSink) {
    boost::mutex::scoped_lock lock(mMutex);
    logMessage("singleRun: Processing %s, %d.", frameName.c_str(), frameNumber);
    if (mState.hasError()) {
        return mState.getError();
    }
    if (mThreadPool.isStopped()) {
        return ErrorValue("internal error: startThreadPool() has not been called");
    }
    if (mThreadPool.getThreadCount() == 0) {
        return ErrorValue("internal error: No threads available in the thread pool (thread count is zero)");
    }
    try {
        const ImageDefinition request(frameNumber, frameNumber, frameName.c_str(), mOutputFolder.c_str(),
                                      mThumbnailSize);
        if (!synchronous) {
            // The frame's own result reaches the engine state through the pool.
            return mThreadPool.enqueueRequest(request);
        }
        if (mProcessors.empty()) {
            return ErrorValue("No Processors available");
        }
        ProcessorIpGraph* processor = mProcessors.front();
        {
            // Waits for a run in progress on the processor; process takes the mutex itself.
            boost::mutex::scoped_lock processorLock(processor->getMutex());
        }
        return processor->process(request, rowSink);
    } catch (const ErrorValue& err) {
        return err.isError() ? err : ErrorValue("%s", err.getMsg().c_str());
    } catch (const std::exception& e) {
        return ErrorValue("singleRun: %s", e.what());
    }
}

// Looks in the first processor only and returns null when there is none. The mutex covers the
// lookup, not later use of the returned pointer, which remains the processor's property.
Node* RenderManager::getNode(ElementIdHashedString id) {
    boost::mutex::scoped_lock lock(mMutex);
    if (mProcessors.empty()) {
        return nullptr;
    }
    return mProcessors.front()->getNode(id);
}
