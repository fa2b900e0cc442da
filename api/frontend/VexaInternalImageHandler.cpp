// The internal image handler: engine start, plug-in registration, threading, graph set-up, frame
// hand-over, the synchronous run and the render target's image.
#include "api/frontend/VexaInternalImageHandler.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

#include "api/frontend/GraphPieces.h"
#include "foundation/MemoryManager.h"
#include "foundation/parallel/ThreadPoolRegistry.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodePortImg.h"
#include "plugins/bayer/BayerSensorPlugin.h"
#include "plugins/colour/ColorNodesPlugin.h"
#include "plugins/curves/CameraLutsPlugin.h"
#include "plugins/scaling/downscale/DownScaleNodesPlugin.h"
#include "plugins/scaling/input/ImageInputPlugin.h"
#include "plugins/scaling/paste/PasteNodesPlugin.h"
#include "plugins/scaling/resize/NodeImgProcResizePlugin.h"
#include "plugins/scaling/viewer/ViewerPlugin.h"

namespace KorvanePrivate {

using Korvane::ErrorValue;
using Korvane::KorvaneDecoderSettings;

namespace {

const std::string kSetInputImage = "setInputImage";
const std::string kSetWidth = "setWidth";
const std::string kSetHeight = "setHeight";
const std::string kSetColorPlanes = "setColorPlanes";
const std::string kSetThreadingStrategy = "setThreadingStrategy";

// The curve-table request is looked at by the first engine start of the process only. Atomic:
// decoders on different threads may start their engines at the same time.
std::atomic<bool> gTableFilesRequestPending(true);

// The variable's value, or "default" when it is unset or its value does not occur in the graph.
std::string renderTargetVariable(const char* name, const std::string& graphText) {
    const char* v = std::getenv(name);
    if (v == nullptr || graphText.find(v) == std::string::npos) return "default";
    return v;
}

// The special render target (type, name) when both variables name something in the graph.
bool specialRenderTarget(const std::string& graphText, std::string& type, std::string& name) {
    type = renderTargetVariable("KORVANE_SPECIAL_RENDERTARGET_TYPE", graphText);
    name = renderTargetVariable("KORVANE_SPECIAL_RENDERTARGET_NAME", graphText);
    return type != "default" && name != "default";
}

bool v3OrV4(const KorvaneDecoderSettings& s) {
    return s.getProcessingSettingsVersion() == 3.0 || s.getProcessingSettingsVersion() == 4.0;
}

// The render-target port of the settings' graph; empty when the graph has none.
std::vector<std::string> renderTargetFor(const KorvaneDecoderSettings& s) {
    if (v3OrV4(s)) {
        if (s.getColorEncoding() == Korvane::Cevra) {
            if (s.getColorSpace() == Korvane::Film) return {"ColorMatrixV3.out"};
            return {s.getProxyMode() ? "DownScaleProxy.out" : "DownScale.out"};
        }
        if (s.getColorEncoding() == Korvane::Video) return {"GammaCurveV3.out"};
        return {};
    }
    return {s.getProxyMode() ? "DownScaleProxy.out" : "DownScale.out"};
}

// The render-target node (type, id) of the settings; false when there is none.
bool renderNodeFor(const KorvaneDecoderSettings& s, std::string& type, std::string& id) {
    if (v3OrV4(s)) {
        if (s.getColorEncoding() == Korvane::Video) {
            type = id = "GammaCurveV3";
            return true;
        }
        if (s.getColorEncoding() != Korvane::Cevra) return false;
        if (s.getColorSpace() == Korvane::Film) {
            type = "ColorMatrix";
            id = "ColorMatrixV3";
            return true;
        }
    }
    if (s.getProxyMode()) {
        type = "ResampleByScale";
        id = "DownScaleProxy";
    } else {
        type = id = "DownScale";
    }
    return true;
}

}  // namespace

VexaInternalImageHandler::VexaInternalImageHandler()
    : mNumCpus(1), mThreadingModel("shared-pthread-pool") {
    ::ErrorValue err = mKey.set(frontEndKeyStore());
    if (err.isError()) throw ErrorValue("%s", err.getMsg().c_str());
    for (const StoredBlock& piece : storedGraphPieces()) mPieces.push_back(decipherText(piece.first, piece.second));
    mAlternativeTableVariable = decipherText(storedAlternativeTablesName().first, storedAlternativeTablesName().second);
    mTableFilesVariable = decipherText(storedTableFilesName().first, storedTableFilesName().second);
    mThreadingModelNames = {"default", "native", "pthread-pool", "shared-pthread-pool", "boost", "OpenMP", "None"};
    ThreadPoolRegistry::addUser();
}

VexaInternalImageHandler::~VexaInternalImageHandler() {
    Vexa::Memory::MemoryManager& manager = Vexa::Memory::MemoryManager::getInstance();
    if (mFrameBlock != nullptr) manager.release(&mFrameBlock, mFrameBytes, -1);
    // Frame-sized blocks that the graph gave back would otherwise stay pooled after the decoder. The
    // manager is process-wide: blocks still in use (another decoder's frames) stay.
    manager.freeUnusedMemory(false);
}

std::string VexaInternalImageHandler::decipherText(const unsigned char* stored, size_t length) const {
    return decipherStored(StoredBlock(stored, length), mKey);
}

void VexaInternalImageHandler::initRenderingEngine() {
    mRenderManager.setQuiet(true);
    mRenderManager.getThreadPool().setStopOnGlobalError(false);
    mRenderManager.disableGpu();
    {
        // Pooled image memory: a frame's images come back as the same blocks every frame, already
        // mapped, instead of fresh pages that the system must clear first.
        Vexa::Memory::ManagedMemAllocator allocator;
        if (mRenderManager.createProcessors(1, allocator).isError())
            throw ErrorValue("Error initialising rendering engine");
    }
    mRenderManager.setProcessorFlag(false);
    registerPlugins();

    if (gTableFilesRequestPending.exchange(false)) {
        const char* prefix = std::getenv(mTableFilesVariable.c_str());
        if (prefix != nullptr && *prefix != '\0') {
            NodePluginInterface* curves = mRenderManager.getPluginManager()->getPlugin("Cevrav3");
            if (curves == nullptr) throw ErrorValue("internal error: Cevrav3 missing");
            const ::ErrorValue err = curves->configure("TableLuts", boost::any(std::string(prefix)));
            if (err.isError()) throw ErrorValue("%s", err.getMsg().c_str());
        }
    }

    if (mRenderManager.startThreadPool().isError()) throw ErrorValue("Error starting thread pool");
    mRenderManager.setProcessorMode(1);
}

namespace {

// Hands a new plug-in to the manager; the manager owns it from then on unless it refused it.
template <class Plugin>
void registerPlugin(PluginManager& manager, const char* failure) {
    std::unique_ptr<Plugin> plugin(new Plugin());
    const ::ErrorValue err = manager.loadPlugins(plugin.get());
    if (err.isError()) throw ErrorValue("%s", failure);
    plugin.release();
}

}  // namespace

void VexaInternalImageHandler::registerPlugins() {
    PluginManager& manager = *mRenderManager.getPluginManager();
    registerPlugin<ImageInputPlugin>(manager, "Error initialising image reader");
    registerPlugin<BayerSensorPlugin>(manager, "Error initialising bayer proxy");
    registerPlugin<DownScaleNodesPlugin>(manager, "Error initialising downscaling");
    registerPlugin<NodeImgProcResizePlugin>(manager, "Error initialising resizing");
    registerPlugin<ColorNodesPlugin>(manager, "Error initialising white balance");
    registerPlugin<CameraLutsPlugin>(manager, "Error initialising camera luts");
    registerPlugin<ViewerPlugin>(manager, "Error initialising image output");
    registerPlugin<PasteNodesPlugin>(manager, "Error initialising paste node");
}

bool VexaInternalImageHandler::isKnownThreadingModel(const std::string& name) const {
    for (const std::string& known : mThreadingModelNames)
        if (known == name) return true;
    return false;
}

void VexaInternalImageHandler::setThreading(int numCpus) {
    if (numCpus <= 0) return;
    mNumCpus = numCpus;
    const char* model = std::getenv("KORVANE_SDK_THREADING_MODEL");
    if (model != nullptr && isKnownThreadingModel(model)) mThreadingModel = model;
    const std::string group = threadGroupId(this);

    ::ErrorValue err = mUnpacker.setThreadingModel(mThreadingModel);
    if (!err.isError()) err = mUnpacker.setThreadGroupId(group);
    if (!err.isError()) err = mUnpacker.setNumThreads(mNumCpus);
    // The output copy follows the unpacker; when it cannot, it copies on the calling thread.
    if (mCopyStripes.setThreadingModel(mThreadingModel).isError() || mCopyStripes.setThreadGroupId(group).isError() ||
        mCopyStripes.setNumThreads(mNumCpus).isError())
        mCopyStripes.setNumThreads(1);
    if (err.isError()) {
        const ::ErrorValue one = mUnpacker.setNumThreads(1);
        if (one.isError()) {
            ::ErrorValue failure = one;
            failure.prependMsg("Setting thread to 1 failed");
            throw failure;
        }
    }
    NodeParameterStore* store = mRenderManager.getNodeParameterStore();
    store->store(ElementIdHashedString("*", "*"), NodeMessage("setNumCpuThreads", boost::any(mNumCpus)));
    store->store(ElementIdHashedString("DownScale", "DownScale"),
                 NodeMessage(kSetThreadingStrategy,
                             boost::any(std::string(mNumCpus == 1 || mNumCpus == 3 ? "planes" : "stripes"))));
}

GraphContext VexaInternalImageHandler::graphContext() const {
    GraphContext context;
    context.pieces = &mPieces;
    context.numCpus = mNumCpus;
    context.threadingModel = mThreadingModel;
    context.alternativeTableVariable = mAlternativeTableVariable;
    context.owner = this;
    return context;
}

ErrorValue VexaInternalImageHandler::setup(const KorvaneDecoderSettings& settings) {
    ErrorValue result;
    try {
        // A builder's own failure leaves as the thrown Korvane::ErrorValue.
        const std::string text = buildGraph(graphContext(), settings);
        if (text != mGraphText) {
            const ::ErrorValue err = mRenderManager.setXmlData(text.c_str());
            // Only a graph the engine took counts as built, so that the same settings try again.
            if (err.isError()) return ErrorValue("%s", err.getMsg().c_str());
            mGraphText = text;
            std::vector<std::string> target;
            std::string type, name;
            if (specialRenderTarget(mGraphText, type, name))
                target.push_back(name + ".out");
            else
                target = renderTargetFor(settings);
            if (mRenderManager.setRenderTarget(target).isError())
                result.setError("Error parameterising the internal image handler");
        }
    } catch (const ::ErrorValue& err) {
        return ErrorValue("%s", err.getMsg().c_str());
    }
    mSettings = settings;
    return result;
}

ErrorValue VexaInternalImageHandler::setImageData(const unsigned short* frame, int width, int height) {
    try {
        NodeParameterStore* store = mRenderManager.getNodeParameterStore();
        const ElementIdHashedString input("ImageInput", "ImageInput");
        store->store(input, NodeMessage(kSetWidth, boost::any(width)));
        store->store(input, NodeMessage(kSetHeight, boost::any(height)));
        store->store(input, NodeMessage(kSetColorPlanes, boost::any(1)));
        store->store(input, NodeMessage(kSetInputImage, boost::any(const_cast<unsigned short*>(frame))));
    } catch (...) {
        return ErrorValue("Error setting image data to processing engine.");
    }
    return ErrorValue();
}

uint16_t* VexaInternalImageHandler::frameBuffer(size_t samples) {
    const size_t bytes = samples * sizeof(uint16_t);
    if (mFrameBlock != nullptr && bytes == mFrameBytes) return static_cast<uint16_t*>(mFrameBlock);
    Vexa::Memory::MemoryManager& manager = Vexa::Memory::MemoryManager::getInstance();
    if (mFrameBlock != nullptr) {
        manager.release(&mFrameBlock, mFrameBytes, -1);
        // A frame of another size: the pooled blocks of the old size would wait in vain.
        manager.freeUnusedMemory(false);
    }
    mFrameBytes = 0;
    if (samples > std::numeric_limits<size_t>::max() / sizeof(uint16_t)) return nullptr;
    if (manager.request(&mFrameBlock, bytes, -1).isError()) {
        mFrameBlock = nullptr;
        return nullptr;
    }
    mFrameBytes = bytes;
    return static_cast<uint16_t*>(mFrameBlock);
}

ErrorValue VexaInternalImageHandler::unpack(const uint32_t* packed, uint16_t* out, int width, int height) {
    uint32_t* target = reinterpret_cast<uint32_t*>(out);
    if (mUnpacker.getNumThreads() == 1) {
        const ::ErrorValue size = checkUnpackSize(width, height);
        if (size.isError()) return ErrorValue("%s", size.getMsg().c_str());
        unpack12Bit(packed, target, width, height);
    } else {
        const ::ErrorValue err = mUnpacker.unpack(packed, target, width, height);
        if (err.isError()) return ErrorValue("%s", err.getMsg().c_str());
    }
    // The unpacker writes whole groups of eight samples; the rest of the frame is black, not
    // whatever the fresh buffer held.
    const size_t samples = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t written = samples / 8 * 8;
    std::memset(out + written, 0, (samples - written) * sizeof(uint16_t));
    return ErrorValue();
}

NodePortOutImg* VexaInternalImageHandler::renderTargetPort() {
    Node* node = nullptr;
    std::string type, id;
    if (specialRenderTarget(mGraphText, type, id))
        node = mRenderManager.getNode(ElementIdHashedString(type, id));
    else if (renderNodeFor(mSettings, type, id))
        node = mRenderManager.getNode(ElementIdHashedString(type, id));
    if (node == nullptr) throw ErrorValue("Cannot find render target Node.");
    NodePortOutImg* port = dynamic_cast<NodePortOutImg*>(node->getOutPort("out"));
    if (port == nullptr) throw ErrorValue("The out port is invalid.");
    return port;
}

ErrorValue VexaInternalImageHandler::process(Orvik::img<unsigned short>& out) {
    return run(out, nullptr);
}

ErrorValue VexaInternalImageHandler::process(Orvik::img<unsigned short>& out, Korvane::RgbImageData& image) {
    // The port the run will map: its rows go into the host's image inside the graph's last row
    // chain when they can. A target that cannot be found fails the run below as without a sink.
    NodePortOutImg* target = nullptr;
    try {
        target = renderTargetPort();
    } catch (...) {
        target = nullptr;
    }
    HostImageRowSink sink(target, image);
    const ErrorValue result = run(out, target != nullptr ? &sink : nullptr);
    if (result.isError()) return result;
    if (sink.complete()) {
        // Rows the chain wrote into the host's image are there only.
        if (sink.hostPlanes().numPlanes() > 0) out = sink.hostPlanes();
        return result;
    }
    return copyImageData(out, image);
}

ErrorValue VexaInternalImageHandler::run(Orvik::img<unsigned short>& out, OutputRowSink* rowSink) {
    ErrorValue result;
    try {
        const ::ErrorValue ran = mRenderManager.singleRun("", 0, true, rowSink);
        if (ran.isError()) return ErrorValue("%s", ran.getMsg().c_str());
        out.map(renderTargetPort()->getImage());
    } catch (const ErrorValue& err) {
        if (!result.isError()) result.setError("VexaInternalImageHandler::process Error processing image: %s", err.getMsg());
    } catch (const ::ErrorValue& err) {
        if (!result.isError())
            result.setError("VexaInternalImageHandler::process Error processing image: %s", err.getMsg().c_str());
    } catch (...) {
        if (!result.isError()) result.setError("VexaInternalImageHandler::process Error processing image.");
    }
    return result;
}

ErrorValue VexaInternalImageHandler::copyImageData(const Orvik::img<unsigned short>& src, Korvane::RgbImageData& dst) {
    return KorvanePrivate::copyImageData(src, dst, &mCopyStripes);
}

void multiplyMatrix3x3(double a[9], const double b[9]) {
    double r[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[3 * row + col] = a[3 * row] * b[col] + a[3 * row + 1] * b[3 + col] + a[3 * row + 2] * b[6 + col];
    for (int i = 0; i < 9; ++i) a[i] = r[i];
}

}  // namespace KorvanePrivate
