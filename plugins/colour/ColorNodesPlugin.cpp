#include "plugins/colour/ColorNodesPlugin.h"

#include "foundation/MemoryManager.h"
#include "plugins/colour/brightness/BrightnessCpuNode.h"
#include "plugins/colour/brightness/BrightnessGpuNode.h"
#include "plugins/colour/brightness/BrightnessMessages.h"
#include "plugins/colour/gain/GainCpuNode.h"
#include "plugins/colour/gain/GainGpuNode.h"
#include "plugins/colour/saturation/SaturationCpuNode.h"
#include "plugins/colour/saturation/SaturationGpuNode.h"
#include "plugins/colour/saturation/SaturationMessages.h"

namespace {

// One parameter of a node type: the name hosts know it by, the message that sets it, its value type
// code and its default text (null: none).
struct ParameterEntry {
    const char* parameter;
    const char* const* message;
    int valueType;
    const char* defaultText;
    const char* description;
};

typedef Node* (*CpuFactory)(ElementIdHashedString, const Orvik::ImgAlignment&, const Vexa::Memory::MemAllocator*);
typedef Node* (*GpuFactory)(ElementIdHashedString, GlContextSource*);

struct TypeEntry {
    const char* name;
    int build;
    CpuFactory cpu;
    GpuFactory gpu;  // null: no GPU implementation
    std::vector<ParameterEntry> parameters;
};

template <typename N>
Node* makeCpu(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
              const Vexa::Memory::MemAllocator* allocator) {
    return new N(id, alignment, allocator);
}

template <typename N>
Node* makeGpu(ElementIdHashedString id, GlContextSource* source) {
    return new N(id, source);
}

const std::vector<TypeEntry>& types() {
    static const std::vector<TypeEntry> table = {
        {"Brightness", 4, &makeCpu<BrightnessCpuNode>, &makeGpu<BrightnessGpuNode>,
         {{"brightness", &BrightnessMessages::kSetBrightness, MsgValueDouble, "1.0", nullptr},
          {"setImageDataOffsetValue", &BrightnessMessages::kSetImageDataOffsetValue, MsgValueInt, "0", nullptr}}},
        {"Saturation", 2, &makeCpu<SaturationCpuNode>, &makeGpu<SaturationGpuNode>,
         {{"saturation", &SaturationMessages::kSetSaturation, MsgValueDouble, "1.0", nullptr}}},
        {"Gain", 3, &makeCpu<GainCpuNode>, &makeGpu<GainGpuNode>,
         {{"gain", &GainMessages::kSetGain, MsgValueDouble, "0.0", nullptr},
          {"setImageDataOffsetValue", &GainMessages::kSetImageDataOffsetValue, MsgValueInt, "0", nullptr}}},
    };
    return table;
}

const TypeEntry* findType(const std::string& name) {
    for (const TypeEntry& entry : types()) {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

const ParameterEntry* findParameter(const std::string& type, const std::string& parameter) {
    const TypeEntry* entry = findType(type);
    if (!entry)
        return nullptr;
    for (const ParameterEntry& p : entry->parameters) {
        if (parameter == p.parameter)
            return &p;
    }
    return nullptr;
}

} // namespace

ColorNodesPlugin::ColorNodesPlugin() {}

ColorNodesPlugin::~ColorNodesPlugin() {}

int ColorNodesPlugin::getFeatureLevel() {
    return 7;
}

std::vector<const char*> ColorNodesPlugin::getNodeTypes() {
    std::vector<const char*> names;
    for (const TypeEntry& entry : types())
        names.push_back(entry.name);
    return names;
}

Node* ColorNodesPlugin::createGpuNode(const std::string& type, ElementIdHashedString id,
                                      GlContextSource* contextSource) {
    const TypeEntry* entry = findType(type);
    if (!entry || !entry->gpu)
        return nullptr;
    return entry->gpu(id, contextSource);
}

Node* ColorNodesPlugin::createCpuNode(const std::string& type, ElementIdHashedString id,
                                      Orvik::ImgAlignment alignment, Vexa::Memory::MemAllocator* allocator) {
    const TypeEntry* entry = findType(type);
    if (!entry)
        return nullptr;
    // The copy checks the record and throws for an invalid one, before anything is allocated.
    const Orvik::ImgAlignment checked(alignment);
    return entry->cpu(id, checked, allocator);
}

bool ColorNodesPlugin::hasGpuImplementation(const std::string& type) {
    const TypeEntry* entry = findType(type);
    return entry && entry->gpu;
}

bool ColorNodesPlugin::hasCpuImplementation(const std::string& type) {
    return findType(type) != nullptr;
}

void ColorNodesPlugin::getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) {
    const TypeEntry* entry = findType(type);
    if (!entry)
        return;
    for (const ParameterEntry& p : entry->parameters)
        descriptors[p.parameter] = MessageDescriptor(*p.message, p.valueType);
}

const char* ColorNodesPlugin::getParameterDescription(const std::string& type, const std::string& parameter) {
    const ParameterEntry* p = findParameter(type, parameter);
    return p ? p->description : nullptr;
}

const char* ColorNodesPlugin::getParameterDefault(const std::string& type, const std::string& parameter) {
    const ParameterEntry* p = findParameter(type, parameter);
    return p ? p->defaultText : nullptr;
}

std::vector<std::string> ColorNodesPlugin::getParameterValues(const std::string&, const std::string&) {
    // No parameter of these types has a fixed set of values.
    return {};
}

void ColorNodesPlugin::getPortNames(const std::string& type, std::vector<std::string>& inNames,
                                    std::vector<std::string>& outNames) {
    if (!findType(type))
        return;
    inNames.push_back("in");
    outNames.push_back("out");
}

void ColorNodesPlugin::getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) {
    const TypeEntry* entry = findType(type);
    major = entry ? 1 : 0;
    minor = 0;
    patch = 0;
    build = entry ? entry->build : 0;
}

std::vector<std::string> ColorNodesPlugin::getCategories(const std::string&) {
    return {"Colors"};
}

bool ColorNodesPlugin::getTypeFlag(const std::string&) {
    return true;
}
