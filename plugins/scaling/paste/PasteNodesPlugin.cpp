/*
 * Describes two node types to the host and creates their nodes. parametersOf is the common source:
 * its tables decide whether a type is known and supply the message descriptors, the defaults and
 * the version answer. The type list, node creation and port names name the types on their own, so
 * a new type has to be added there as well as to the tables.
 */
#include "plugins/scaling/paste/PasteNodesPlugin.h"

#include "plugins/scaling/paste/OverlayCpuNode.h"
#include "plugins/scaling/paste/OverlayGpuNode.h"
#include "plugins/scaling/paste/PasteCpuNode.h"
#include "plugins/scaling/paste/PasteGpuNode.h"

const char* const PasteNodesPlugin::kPaste = "Paste";
const char* const PasteNodesPlugin::kOverlay = "Overlay";
const char* const PasteNodesPlugin::kCategory = "Combine Images";

namespace {

struct Parameter {
    // Address of the name constant, so the table and the parameter models use the very same
    // string.
    const char* const* name;
    const char* defaultText;
};

// The tables are function-local statics, built on the first call and kept until the program ends,
// so the returned pointer stays valid. Null marks an unknown type.
const std::vector<Parameter>* parametersOf(const std::string& type) {
    using namespace PasteMessages;
    static const std::vector<Parameter> paste = {{&kSetXSize, "0"},         {&kSetYSize, "0"},
                                                 {&kSetXOffset, "0"},       {&kSetYOffset, "0"},
                                                 {&kSetBgColorRed, "0"},    {&kSetBgColorGreen, "0"},
                                                 {&kSetBgColorBlue, "0"}};
    // The default is text; 50% matches the factor 0.5 an overlay model starts with.
    static const std::vector<Parameter> overlay = {
        {&kSetBlendfactorAsPercent, "50%"}, {&kSetXOffset, "0"}, {&kSetYOffset, "0"}};
    if (type == PasteNodesPlugin::kPaste) return &paste;
    if (type == PasteNodesPlugin::kOverlay) return &overlay;
    return nullptr;
}

}  // namespace

PasteNodesPlugin::PasteNodesPlugin() {}

PasteNodesPlugin::~PasteNodesPlugin() {}

int PasteNodesPlugin::getFeatureLevel() { return 5; }

std::vector<const char*> PasteNodesPlugin::getNodeTypes() { return {kPaste, kOverlay}; }

Node* PasteNodesPlugin::createGpuNode(const std::string& type, ElementIdHashedString id,
                                      GlContextSource* contextSource) {
    // Compares characters, as type is a std::string. The new node goes to the caller as a raw
    // pointer; nothing here keeps or deletes it.
    if (type == kPaste) return new PasteGpuNode(id, contextSource);
    if (type == kOverlay) return new OverlayGpuNode(id, contextSource);
    return nullptr;
}

Node* PasteNodesPlugin::createCpuNode(const std::string& type, ElementIdHashedString id,
                                      Orvik::ImgAlignment alignment, Vexa::Memory::MemAllocator* allocator) {
    if (type == kPaste) return new PasteCpuNode(id, alignment, allocator);
    if (type == kOverlay) return new OverlayCpuNode(id, alignment, allocator);
    return nullptr;
}

// A type with a parameter table counts as having both nodes, so each table needs a branch in
// createGpuNode and in createCpuNode.
bool PasteNodesPlugin::hasGpuImplementation(const std::string& type) { return parametersOf(type) != nullptr; }

bool PasteNodesPlugin::hasCpuImplementation(const std::string& type) { return parametersOf(type) != nullptr; }

void PasteNodesPlugin::getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) {
    const std::vector<Parameter>* parameters = parametersOf(type);
    if (parameters == nullptr) return;
    // An entry of the same name is replaced; others already in the map stay.
    for (const Parameter& p : *parameters) descriptors[*p.name] = MessageDescriptor(*p.name, MsgValueInt);
}

const char* PasteNodesPlugin::getParameterDefault(const std::string& type, const std::string& parameter) {
    const std::vector<Parameter>* parameters = parametersOf(type);
    if (parameters == nullptr) return nullptr;
    for (const Parameter& p : *parameters)
        if (parameter == *p.name) return p.defaultText;
    return nullptr;
}

void PasteNodesPlugin::getPortNames(const std::string& type, std::vector<std::string>& inNames,
                                    std::vector<std::string>& outNames) {
    if (type == kPaste) {
        // Names are appended; whatever the caller's vectors held stays in front.
        inNames.push_back("in");
    } else if (type == kOverlay) {
        inNames.push_back("in0");
        inNames.push_back("in1");
    } else {
        // Leaves before the output name is added, so an unknown type adds no ports.
        return;
    }
    outNames.push_back("out");
}

void PasteNodesPlugin::getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) {
    const bool known = parametersOf(type) != nullptr;
    // All four outputs are written for an unknown type too, so the caller does not read old
    // values.
    major = known ? 1 : 0;
    minor = 0;
    patch = 0;
    build = known ? 1 : 0;
}

std::vector<std::string> PasteNodesPlugin::getCategories(const std::string&) { return {kCategory}; }

bool PasteNodesPlugin::getTypeFlag(const std::string&) { return false; }
