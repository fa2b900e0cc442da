/*
 * Describes three node types to the plug-in host and creates their nodes. A shared base answers
 * the queries from a table of parameter entries, which each concrete class builds once and passes
 * to the base constructor along with its type name, version and GPU flag. Graph descriptions use
 * an entry's key, while the node receives its message name; for DownScale these can differ, for
 * the two 3:2 types they are the same text. Creation is the only part that the concrete classes
 * implement themselves.
 */
#include "plugins/scaling/downscale/DownScaleNodeInterfaces.h"

#include "foundation/parallel/GenericParallelProcessor.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/scaling/downscale/DownScale32CpuNode.h"
#include "plugins/scaling/downscale/DownScale32GpuNode.h"
#include "plugins/scaling/downscale/DownScale32NodeBase.h"
#include "plugins/scaling/downscale/DownScaleCpuNode.h"
#include "plugins/scaling/downscale/DownScaleGpuNode.h"
#include "plugins/scaling/downscale/DownScaleNodeBase.h"
#include "plugins/scaling/downscale/DownScaleNodesPlugin.h"

// The array parameter is really a pointer, so the caller must supply at least four numbers. They
// are copied, as are the entries, but the entries' char pointers still refer to the original
// texts.
DownScaleInterfaceBase::DownScaleInterfaceBase(std::string typeName, std::vector<DownScaleParameterEntry> entries,
                                               const int version[4], bool hasGpu)
    : mTypeName(std::move(typeName)), mEntries(std::move(entries)), mHasGpu(hasGpu)
{
    for (int i = 0; i < 4; ++i) mVersion[i] = version[i];
}

std::string DownScaleInterfaceBase::getTypeName() { return mTypeName; }

bool DownScaleInterfaceBase::hasCpuImplementation() { return true; }

bool DownScaleInterfaceBase::hasGpuImplementation() { return mHasGpu; }

void DownScaleInterfaceBase::getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames)
{
    inNames.push_back("in");
    outNames.push_back("out");
}

// Several keys may lead to one message, as "ThreadingModel" and "setThreadingModel" do. A key
// occurring twice would keep its last entry here, whereas find returns the first, so keys should
// be unique.
void DownScaleInterfaceBase::getMessageDescriptors(MessageDescriptorMap& descriptors)
{
    for (const DownScaleParameterEntry& e : mEntries) descriptors[e.key] = MessageDescriptor(e.message, e.valueType);
}

// Compares the text and not the pointer. The result points into mEntries and is valid as long as
// the interface lives.
const DownScaleParameterEntry* DownScaleInterfaceBase::find(const std::string& key) const
{
    for (const DownScaleParameterEntry& e : mEntries)
        if (key == e.key) return &e;
    return nullptr;
}

// The text is not copied; it belongs to whatever the entry was built from, a literal or a
// parameter object's string.
const char* DownScaleInterfaceBase::getParameterDefault(const std::string& parameter)
{
    const DownScaleParameterEntry* e = find(parameter);
    return e ? e->defaultText : nullptr;
}

std::vector<std::string> DownScaleInterfaceBase::getParameterValues(const std::string& parameter)
{
    const DownScaleParameterEntry* e = find(parameter);
    return e ? e->allowedValues : std::vector<std::string>();
}

void DownScaleInterfaceBase::getVersion(int& major, int& minor, int& patch, int& build)
{
    major = mVersion[0];
    minor = mVersion[1];
    patch = mVersion[2];
    build = mVersion[3];
}

bool DownScaleInterfaceBase::getTypeFlag() { return false; }

namespace {

// Entries for "DownScale". The texts listed here must also stand in the lookup tables of
// DownScaleNodeBase, because a value announced here but absent there is rejected when its message
// arrives. Numeric parameters carry an empty list, which means that no fixed choice is offered.
std::vector<DownScaleParameterEntry> downScaleEntries()
{
    using namespace DownScaleMessages;
    const std::vector<std::string> none;
    // Asked from the processor at construction, so the offered models follow what it supports
    // instead of a second list kept here.
    const std::vector<std::string> models = GenericParallelProcessor::getThreadingModelNames();
    return {
        {"method", kSetMethod, MsgValueInt, "0", none},
        {"sharpness", kSetSharpness, MsgValueInt, "100", none},
        {"workflow", kSetWorkflow, MsgValueString, "full", {"full", "2K", "HD"}},
        {"aspect", kSetAspect, MsgValueString, "1_33", {"1_31", "1_33", "1_78", "1_85", "2_39"}},
        {"cropmode", kSetCropmode, MsgValueString, "none", {"none", "crop", "box"}},
        {"anamorph", kSetAnamorph, MsgValueString, "none", {"none", "compress"}},
        {"downscale",
         kSetDownScale,
         MsgValueString,
         "1_50",
         {"1_00", "1_25", "1_40", "1_41", "1_50", "1_60", "1_66", "1_75", "1_78", "1_80", "2_00", "3_00", "3_75",
          "off"}},
        {"direction", kSetDirection, MsgValueString, "Both", {"Both", "Horizontal", "Vertical"}},
        {"filterSize", kSetFilterSize, MsgValueString, "7", {"7", "9"}},
        {"sharpnessLimit", kSetSharpnessLimit, MsgValueInt, "200", none},
        {"filterMaxIterations", kSetFilterOptMaxIterations, MsgValueInt, "100", none},
        {"setNumCpuThreads", kSetNumCpuThreads, MsgValueInt, "1", none},
        {"ThreadingModel", kSetThreadingModel, MsgValueString, "pthread-pool", models},
        // The name the graph builders give the threading model of every node.
        {"setThreadingModel", kSetThreadingModel, MsgValueString, "pthread-pool", models},
        {"ThreadingStrategy", kSetThreadingStrategy, MsgValueString, "planes", {"planes", "stripes"}},
        {"setThreadingGroupId", kSetThreadingGroupId, MsgValueString, "default", none},
    };
}

// The entries keep c_str() pointers into the strings of the shared parameter objects. Those
// objects must therefore outlive the interface and stay unmodified, or keys and defaults would
// dangle.
std::vector<DownScaleParameterEntry> downScale32Entries()
{
    std::vector<DownScaleParameterEntry> entries;
    for (const MessageParameter* p : DownScale32Messages::coefficientParameters())
        entries.push_back({p->name.c_str(), p->name.c_str(), p->valueType, p->defaultValue.c_str(), {}});
    return entries;
}

// Same pointer rule as for the coefficients. The list offers three preset names, copied into
// strings of the entry.
std::vector<DownScaleParameterEntry> downScale32PresetEntries()
{
    const MessageParameter& p = DownScale32Messages::kPresetParameter;
    return {{p.name.c_str(),
             p.name.c_str(),
             p.valueType,
             p.defaultValue.c_str(),
             {DownScale32Messages::kK31Standard, DownScale32Messages::kK31Sharp1, DownScale32Messages::kK31Sharp2}}};
}

// In the order major, minor, patch, build, as getVersion hands them out.
const int kDownScaleVersion[4] = {1, 0, 0, 13};
// Shared by the coefficient and the preset type, so raising it changes the version of both.
const int kDownScale32Version[4] = {1, 0, 0, 3};

}  // namespace

DownScaleNodeInterface::DownScaleNodeInterface()
    : DownScaleInterfaceBase(DownScaleNodesPlugin::kDownScale, downScaleEntries(), kDownScaleVersion, true)
{
}

// Returns a new node that nothing here keeps or deletes, so it passes to the caller. The same
// holds for the other create methods that return a node.
Node* DownScaleNodeInterface::createGpuNode(ElementIdHashedString id, GlContextSource* contextSource)
{
    return new DownScaleGpuNode(id, contextSource);
}

Node* DownScaleNodeInterface::createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                            Vexa::Memory::MemAllocator* allocator)
{
    return new DownScaleCpuNode(id, alignment, allocator);
}

DownScale32NodeInterface::DownScale32NodeInterface()
    : DownScaleInterfaceBase(DownScaleNodesPlugin::kDownScale32, downScale32Entries(), kDownScale32Version, true)
{
}

Node* DownScale32NodeInterface::createGpuNode(ElementIdHashedString id, GlContextSource* contextSource)
{
    return new DownScale32GpuNode(id, contextSource);
}

Node* DownScale32NodeInterface::createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                              Vexa::Memory::MemAllocator* allocator)
{
    return new DownScale32CpuNode(id, alignment, allocator);
}

// The false flag makes hasGpuImplementation deny a GPU variant. It has to agree with createGpuNode
// below, which returns null, so that a host asking first does not request one.
DownScale32PresetNodeInterface::DownScale32PresetNodeInterface()
    : DownScaleInterfaceBase(DownScaleNodesPlugin::kDownScale32Preset, downScale32PresetEntries(), kDownScale32Version,
                             false)
{
}

Node* DownScale32PresetNodeInterface::createGpuNode(ElementIdHashedString, GlContextSource*) { return nullptr; }

// Creates the same node class as "DownScale32". The two types differ in the parameters they
// declare, one preset name here against single coefficients there.
Node* DownScale32PresetNodeInterface::createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                                    Vexa::Memory::MemAllocator* allocator)
{
    return new DownScale32CpuNode(id, alignment, allocator);
}
