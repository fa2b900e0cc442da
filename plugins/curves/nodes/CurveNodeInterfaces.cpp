/*
 * Describes the curve node types to the node graph and builds their nodes. A derived constructor
 * hands its type name, version, parameter definitions, allowed values and two factory pointers to
 * CurveNodeInterface, which stores them and answers the graph's queries from that data. Creating a
 * node calls the stored CPU or GPU pointer, an instance of a small factory template here that
 * binds one concrete node class. Supporting another curve type therefore takes a constructor with
 * its data and node classes, not new overrides.
 */
#include "plugins/curves/nodes/CurveNodeInterfaces.h"

#include <new>
#include <utility>

#include "plugins/curves/nodes/CurveCpuNodes.h"
#include "plugins/curves/nodes/CurveGpuNodes.h"
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

namespace defs = CurveParameterDefinitions;

namespace {

// Each instantiation is a plain function matching CpuFactory, so a node class needs a constructor
// taking id, alignment and allocator in that order. Plain new is used: running out of memory
// throws std::bad_alloc instead of returning null, unlike the GPU factory.
template <typename N>
Node* makeCpu(ElementIdHashedString id, const Orvik::ImgAlignment& alignment, Vexa::Memory::MemAllocator* allocator) {
    return new N(id, alignment, allocator);
}

// The nothrow form turns failed allocation of the node object into a null result, which
// createGpuNode hands on untested, so its caller must check. An exception thrown by the node's own
// constructor still propagates.
template <typename N>
Node* makeGpu(ElementIdHashedString id, GlContextSource* source) {
    return new (std::nothrow) N(id, source);
}

// The direction is a template argument because a CpuFactory is a bare function pointer and cannot
// carry a captured flag; each value of Compress yields its own function.
template <bool Compress>
Node* makeQLutCpu(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                  Vexa::Memory::MemAllocator* allocator) {
    return new QLutCpuNode(id, alignment, allocator, Compress);
}

template <bool Compress>
Node* makeQLutGpu(ElementIdHashedString id, GlContextSource* source) {
    return new (std::nothrow) QLutGpuNode(id, source, Compress);
}

// These lists are copied by the interface constructors, so an interface may only be constructed
// after the static initialisation of this source has run. The version-3 list has no "K30".
const std::vector<std::string> kPresetsV1 = {"Elvon", "K30", "free"};
const std::vector<std::string> kPresetsV3 = {"Elvon", "free"};

}  // namespace

// Strings and values are moved into the members, while the definitions are only walked during the
// call, as the initializer list's array does not outlive it. The pointers in it lead to
// process-wide constants and must not be null.
CurveNodeInterface::CurveNodeInterface(std::string typeName, std::array<int, 4> version,
                                       std::initializer_list<const MessageParameter*> definitions,
                                       std::string valuesParameter, std::vector<std::string> values, CpuFactory cpu,
                                       GpuFactory gpu)
    : mTypeName(std::move(typeName)), mVersion(version), mValuesParameter(std::move(valuesParameter)),
      mValues(std::move(values)), mCpu(cpu), mGpu(gpu) {
    for (const MessageParameter* definition : definitions) addParameter(*definition);
    // Threading parameters are added here for each type, so derived constructors must leave them
    // out of their own lists.
    addParameter(defs::numCpuThreads());
    addParameter(defs::threadingModel());
    addParameter(defs::threadingGroupId());
}

// Names are appended; whatever the caller's vectors already hold stays in front.
void CurveNodeInterface::getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames) {
    inNames.push_back("in");
    outNames.push_back("out");
}

Node* CurveNodeInterface::createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) {
    return mGpu(id, contextSource);
}

Node* CurveNodeInterface::createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                        Vexa::Memory::MemAllocator* allocator) {
    // The factory receives a reference to this local, which ends with the call, so a node must
    // copy whatever it needs after construction.
    const Orvik::ImgAlignment checked(alignment);
    return mCpu(id, checked, allocator);
}

// Matching is exact: for a Cevra interface "preset" gives Elvon, K30 and free, while "maxValue"
// gives an empty list, meaning that no fixed choice is published.
std::vector<std::string> CurveNodeInterface::getParameterValues(const std::string& parameter) {
    if (!mValuesParameter.empty() && parameter == mValuesParameter) return mValues;
    return {};
}

void CurveNodeInterface::getVersion(int& major, int& minor, int& patch, int& build) {
    major = mVersion[0];
    minor = mVersion[1];
    patch = mVersion[2];
    build = mVersion[3];
}

CevraNodeInterface::CevraNodeInterface()
    : CurveNodeInterface("Cevra", {1, 0, 0, 4},
                         {&defs::preset(), &defs::nominalSpeed(), &defs::blackSignal(), &defs::midGraySignal(),
                          &defs::encodingGain(), &defs::encodingOffset(), &defs::blackOffset(), &defs::asa(),
                          &defs::maxValue()},
                         "preset", kPresetsV1, &makeCpu<CevraCpuNode>, &makeGpu<CevraGpuNode>) {}

// Compared with Cevra, blackOffset gives way to encodingBlack and cutPoint, and the preset list is
// the version-3 one.
Cevrav3NodeInterface::Cevrav3NodeInterface()
    : CurveNodeInterface("Cevrav3", {1, 0, 0, 3},
                         {&defs::preset(), &defs::nominalSpeed(), &defs::blackSignal(), &defs::midGraySignal(),
                          &defs::encodingGain(), &defs::encodingOffset(), &defs::encodingBlack(), &defs::cutPoint(),
                          &defs::asa(), &defs::maxValue()},
                         "preset", kPresetsV3, &makeCpu<Cevrav3CpuNode>, &makeGpu<Cevrav3GpuNode>) {}

ToneMapCurveNodeInterface::ToneMapCurveNodeInterface()
    : CurveNodeInterface("ToneMapCurve", {1, 0, 0, 3},
                         {&defs::preset(), &defs::gamma(), &defs::knee(), &defs::roll(), &defs::maxValue()}, "preset",
                         kPresetsV1, &makeCpu<ToneMapCurveCpuNode>, &makeGpu<ToneMapCurveGpuNode>) {}

// Publishes the Cevrav3 parameters plus knee and shoulder, but with "Asa" as an int instead of a
// double. Message values are matched by exact type, so the published type has to agree with the
// field the node reads into.
ToneMapCurveV3NodeInterface::ToneMapCurveV3NodeInterface()
    : CurveNodeInterface("ToneMapCurveV3", {1, 0, 0, 1},
                         {&defs::preset(), &defs::knee(), &defs::shoulder(), &defs::nominalSpeed(),
                          &defs::blackSignal(), &defs::midGraySignal(), &defs::encodingGain(),
                          &defs::encodingOffset(), &defs::encodingBlack(), &defs::cutPoint(), &defs::asaInt(),
                          &defs::maxValue()},
                         "preset", kPresetsV3, &makeCpu<ToneMapCurveV3CpuNode>, &makeGpu<ToneMapCurveV3GpuNode>) {}

// The list is the union of the Cevra and ToneMapCurve parameters plus lutBitDepth; a parameter
// added to either of those usually belongs here too.
Camera2VideoCurveNodeInterface::Camera2VideoCurveNodeInterface()
    : CurveNodeInterface("Camera2VideoCurve", {1, 0, 0, 3},
                         {&defs::preset(), &defs::nominalSpeed(), &defs::blackOffset(), &defs::blackSignal(),
                          &defs::midGraySignal(), &defs::encodingGain(), &defs::encodingOffset(), &defs::asa(),
                          &defs::gamma(), &defs::knee(), &defs::roll(), &defs::maxValue(), &defs::lutBitDepth()},
                         "preset", kPresetsV1, &makeCpu<Camera2VideoCurveCpuNode>,
                         &makeGpu<Camera2VideoCurveGpuNode>) {}

Camera2VideoCurveV3NodeInterface::Camera2VideoCurveV3NodeInterface()
    : CurveNodeInterface("Camera2VideoCurveV3", {1, 0, 0, 3},
                         {&defs::preset(), &defs::nominalSpeed(), &defs::blackSignal(), &defs::midGraySignal(),
                          &defs::encodingGain(), &defs::encodingOffset(), &defs::encodingBlack(), &defs::cutPoint(),
                          &defs::asa(), &defs::knee(), &defs::shoulder(), &defs::maxValue(), &defs::lutBitDepth()},
                         "preset", kPresetsV3, &makeCpu<Camera2VideoCurveCpuNode>,
                         &makeGpu<Camera2VideoCurveGpuNode>) {}

// The choice list belongs to "colorSpace" here, not "preset". GammaCurveV3NodeBase checks incoming
// names against its own copy of these three, so both places must change together.
GammaCurveV3NodeInterface::GammaCurveV3NodeInterface()
    : CurveNodeInterface("GammaCurveV3", {1, 0, 0, 2},
                         {&defs::colorSpace(), &defs::maxValue(), &defs::power(), &defs::offset()}, "colorSpace",
                         {"ITU709", "P3", "free"}, &makeCpu<GammaCurveV3CpuNode>, &makeGpu<GammaCurveV3GpuNode>) {}

// The version is shared as well: raising the last number from 5 for one direction raises it for
// the other.
QLutNodeInterfaceBase::QLutNodeInterfaceBase(std::string typeName, CpuFactory cpu, GpuFactory gpu)
    : CurveNodeInterface(std::move(typeName), {1, 0, 0, 5}, {&defs::quantizationPoints(), &defs::quantizationLevels()},
                         "", {}, cpu, gpu) {}

// Both factories must carry the same flag, or the CPU and GPU nodes of one type would convert in
// opposite directions.
QLut16to12NodeInterface::QLut16to12NodeInterface()
    : QLutNodeInterfaceBase("QLut16to12", &makeQLutCpu<true>, &makeQLutGpu<true>) {}

QLut12to16NodeInterface::QLut12to16NodeInterface()
    : QLutNodeInterfaceBase("QLut12to16", &makeQLutCpu<false>, &makeQLutGpu<false>) {}
