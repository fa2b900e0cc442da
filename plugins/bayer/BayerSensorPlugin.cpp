#include "plugins/bayer/BayerSensorPlugin.h"

#include <memory>
#include <utility>

#include "foundation/parallel/GenericParallelProcessor.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/bayer/bayering/BayeringCpuNode.h"
#include "plugins/bayer/bayering/BayeringGpuNode.h"
#include "plugins/bayer/bayering/BayeringMessages.h"
#include "plugins/bayer/deadpixel/BayerDeadPixelCpuNode.h"
#include "plugins/bayer/debayer/DeBayeringGpuNode.h"
#include "plugins/bayer/debayer/DebayerMessages.h"
#include "plugins/bayer/debayer/NodeImgProcDeBayering.h"
#include "plugins/bayer/patterncolours/BayerPatternColorsCpuNode.h"
#include "plugins/bayer/patterncolours/BayerPatternColorsGpuNode.h"
#include "plugins/bayer/patterncolours/BayerPatternColorsMessages.h"
#include "plugins/bayer/proxy/BayerProxyCpuNode.h"

namespace {

const char* const kDisable = "disable";

template <typename N>
Node* makeCpu(ElementIdHashedString id, const Orvik::ImgAlignment& alignment, Vexa::Memory::MemAllocator* allocator) {
    return new N(id, alignment, allocator);
}

template <typename N>
Node* makeGpu(ElementIdHashedString id, GlContextSource* source) {
    return new N(id, source);
}

std::vector<std::string> patternNames() { return {"grbg", "gbrg", "rggb", "bggr"}; }

} // namespace

BayerNodeInterface::BayerNodeInterface(Description description) : mDescription(std::move(description)) {}

BayerNodeInterface::~BayerNodeInterface() { mParameters.clear(); }

std::string BayerNodeInterface::getTypeName() { return mDescription.typeName; }

bool BayerNodeInterface::hasCpuImplementation() { return mDescription.cpu != nullptr; }

bool BayerNodeInterface::hasGpuImplementation() { return mDescription.gpu != nullptr; }

void BayerNodeInterface::getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames) {
    inNames = mDescription.inPorts;
    outNames = mDescription.outPorts;
}

Node* BayerNodeInterface::createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) {
    return mDescription.gpu ? mDescription.gpu(id, contextSource) : nullptr;
}

Node* BayerNodeInterface::createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                        Vexa::Memory::MemAllocator* allocator) {
    if (!mDescription.cpu)
        return nullptr;
    const Orvik::ImgAlignment checked(alignment);
    return mDescription.cpu(id, checked, allocator);
}

std::vector<std::string> BayerNodeInterface::getParameterValues(const std::string& parameter) {
    for (const AllowedValues& entry : mDescription.allowed)
        if (entry.parameter == parameter)
            return entry.values;
    return {};
}

const char* BayerNodeInterface::getParameterDescription(const std::string&) { return nullptr; }

void BayerNodeInterface::getVersion(int& major, int& minor, int& patch, int& build) {
    major = mDescription.version[0];
    minor = mDescription.version[1];
    patch = mDescription.version[2];
    build = mDescription.version[3];
}

std::vector<std::string> BayerNodeInterface::getCategories() { return {}; }

bool BayerNodeInterface::getTypeFlag() { return true; }

DeBayeringNodeInterface::DeBayeringNodeInterface()
    : BayerNodeInterface({"debayering",
                          {"in"},
                          {"out"},
                          {1, 0, 0, 17},
                          &makeCpu<NodeImgProcDeBayering>,
                          &makeGpu<DeBayeringGpuNode>,
                          {{DebayerMessages::kPattern.name, patternNames()},
                           {DebayerMessages::kDebayerMethod.name, DebayerMessages::methodNamesForInterface()},
                           {DebayerMessages::kAmcInputDomain.name, {"lin16", "log12"}},
                           {DebayerMessages::kAmcInternalDomain.name, {"lin16", "log12"}},
                           {DebayerMessages::kAmcOutputDomain.name, {"lin16", "log12"}},
                           {DebayerMessages::kThreadingModel.name, GenericParallelProcessor::getThreadingModelNames()}}}) {
    for (const MessageParameter* record : DebayerMessages::all())
        addParameter(*record);
}

BayerPatternColorsNodeInterface::BayerPatternColorsNodeInterface()
    : BayerNodeInterface({"BayerPatternColors",
                          {"in"},
                          {"out"},
                          {1, 0, 0, 1},
                          &makeCpu<BayerPatternColorsCpuNode>,
                          &makeGpu<BayerPatternColorsGpuNode>,
                          {{BayerPatternColorsMessages::kPattern.name, patternNames()}}}) {
    addParameter(BayerPatternColorsMessages::kPattern);
    addParameter(BayerPatternColorsMessages::kNumCpuThreads);
}

BayeringNodeInterface::BayeringNodeInterface()
    : BayerNodeInterface({"Bayering",
                          {"in"},
                          {"out"},
                          {1, 0, 0, 3},
                          &makeCpu<BayeringCpuNode>,
                          &makeGpu<BayeringGpuNode>,
                          {{BayeringMessages::kPattern.name, patternNames()}}}) {
    addParameter(BayeringMessages::kPattern);
    addParameter(BayeringMessages::kRGGain);
    addParameter(BayeringMessages::kRGOffset);
    addParameter(BayeringMessages::kBGGain);
    addParameter(BayeringMessages::kBGOffset);
}

BayerProxyNodeInterface::BayerProxyNodeInterface()
    : BayerNodeInterface({"BayerProxy",
                          {"in"},
                          {"out"},
                          {1, 0, 0, 4},
                          &makeCpu<BayerProxyCpuNode>,
                          nullptr,
                          {{BayerProxyMessages::kMethod, {"NN", "reduce"}}}}) {
    addParameter(BayerProxyMessages::kMethodParameter);
    addParameter(BayerProxyMessages::kFactorParameter);
}

BayerDeadPixelNodeInterface::BayerDeadPixelNodeInterface()
    : BayerNodeInterface({"BayerDeadPixel",
                          {"in", "mask"},
                          {"out"},
                          {1, 2, 0, 0},
                          &makeCpu<BayerDeadPixelCpuNode>,
                          nullptr,
                          {{BayerDeadPixelMessages::kPattern, patternNames()},
                           {BayerDeadPixelMessages::kMethod,
                            {"MarkDeadPixel", "ElvonStatic", "ElvonStaticGradient", "ElvonStaticMeanGrad",
                             "ElvonDynamic", "ElvonStaticExp", "K31Static"}}}}) {
    addParameter(BayerDeadPixelMessages::kPatternParameter);
    addParameter(BayerDeadPixelMessages::kMethodParameter);
    addParameter(MessageParameter(kDisable, MsgValueBool, "false"));
}

BayerSensorPlugin::BayerSensorPlugin() {
    registerInterface(std::unique_ptr<NodeInterfaceConfigured>(new DeBayeringNodeInterface()));
    registerInterface(std::unique_ptr<NodeInterfaceConfigured>(new BayerPatternColorsNodeInterface()));
    registerInterface(std::unique_ptr<NodeInterfaceConfigured>(new BayeringNodeInterface()));
    registerInterface(std::unique_ptr<NodeInterfaceConfigured>(new BayerProxyNodeInterface()));
    registerInterface(std::unique_ptr<NodeInterfaceConfigured>(new BayerDeadPixelNodeInterface()));
    setDefaultCategory("Bayer Sensor");
}
