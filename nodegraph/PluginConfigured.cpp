/*
 * Lets a plug-in describe its node types through registered objects instead of answering each
 * query itself. NodePluginInterfaceConfigured keeps one NodeInterfaceConfigured per type name and
 * finds it with findInterface for each query about a type; a type that is not registered gets a
 * neutral answer such as null, false or an empty list, not an error. NodeInterfaceConfigured
 * supplies the answers of a node type with nothing to offer, apart from the parameters added to
 * it. MessageParameter turns a parameter's default, kept as text, into a typed value. Interfaces
 * must be registered before a query can find them.
 */
#include "nodegraph/PluginConfigured.h"

#include <strings.h>

#include <cstdlib>

#include "nodegraph/NodeMessage.h"

// ---- MessageParameter ----

ErrorValue MessageParameter::getInt(ErrorValue& result, int* destination) const {
    // A type mismatch is reported in result and leaves the destination untouched. On success
    // result is returned as it came in, so an error set by an earlier call stays.
    if (valueType != MsgValueInt) {
        result.setError("Message type declared as INT, but used as '%s'", messageTypeToString(valueType).c_str());
        return result;
    }
    // A null destination asks for the type check alone. strtol takes the leading number and
    // ignores the rest: "12px" gives 12, "abc" gives 0.
    if (destination != nullptr) *destination = static_cast<int>(std::strtol(defaultValue.c_str(), nullptr, 10));
    return result;
}

ErrorValue MessageParameter::getDouble(ErrorValue& result, double* destination) const {
    if (valueType != MsgValueDouble) {
        result.setError("Message type declared as DOUBLE, but used as '%s'", messageTypeToString(valueType).c_str());
        return result;
    }
    // As in getInt, text without a leading number gives 0; the decimal separator is that of the
    // current C locale.
    if (destination != nullptr) *destination = std::strtod(defaultValue.c_str(), nullptr);
    return result;
}

ErrorValue MessageParameter::getString(ErrorValue& result, std::string* destination) const {
    if (valueType != MsgValueString) {
        result.setError("Message type declared as STRING, but used as '%s'", messageTypeToString(valueType).c_str());
        return result;
    }
    if (destination != nullptr) *destination = defaultValue;
    return result;
}

ErrorValue MessageParameter::getBool(ErrorValue& result, bool* destination) const {
    if (valueType != MsgValueBool) {
        result.setError("Message type declared as BOOL, but used as '%s'", messageTypeToString(valueType).c_str());
        return result;
    }
    if (destination == nullptr) return result;
    const char* text = defaultValue.c_str();
    // Either word matches in any letter case. Other text is read as a number, so "2" gives true,
    // while "0" and "yes" give false.
    if (strcasecmp(text, "true") == 0)
        *destination = true;
    else if (strcasecmp(text, "false") == 0)
        *destination = false;
    else
        *destination = std::atoi(text) != 0;
    return result;
}

// ---- NodeInterfaceConfigured ----

NodeInterfaceConfigured::NodeInterfaceConfigured() {}

NodeInterfaceConfigured::~NodeInterfaceConfigured() {}

std::string NodeInterfaceConfigured::getTypeName() { return std::string(); }

// Has to agree with createCpuNode, which gives null here: a node type with a CPU node must change
// both.
bool NodeInterfaceConfigured::hasCpuImplementation() { return false; }

bool NodeInterfaceConfigured::hasGpuImplementation() { return false; }

void NodeInterfaceConfigured::getPortNames(std::vector<std::string>&, std::vector<std::string>&) {}

// Entries are keyed by message name: one already in the caller's map under the same name is
// overwritten, others stay.
void NodeInterfaceConfigured::getMessageDescriptors(MessageDescriptorMap& descriptors) {
    for (const auto& entry : mParameters) {
        descriptors[entry.second.name] = MessageDescriptor(entry.second.name, entry.second.valueType);
    }
}

Node* NodeInterfaceConfigured::createGpuNode(ElementIdHashedString, GlContextSource*) { return nullptr; }

Node* NodeInterfaceConfigured::createCpuNode(ElementIdHashedString, Orvik::ImgAlignment, Vexa::Memory::MemAllocator*) {
    return nullptr;
}

// Null means that there is no such parameter, whereas a parameter with a blank default gives an
// empty string. The pointer leads into the stored parameter and is good only until that parameter
// is replaced or this object is destroyed.
const char* NodeInterfaceConfigured::getParameterDefault(const std::string& parameter) {
    const auto found = mParameters.find(parameter);
    return found != mParameters.end() ? found->second.defaultValue.c_str() : nullptr;
}

std::vector<std::string> NodeInterfaceConfigured::getParameterValues(const std::string&) {
    return std::vector<std::string>();
}

const char* NodeInterfaceConfigured::getParameterDescription(const std::string&) { return nullptr; }

void NodeInterfaceConfigured::getVersion(int& major, int& minor, int& patch, int& build) {
    major = 0;
    minor = 0;
    patch = 0;
    build = 0;
}

std::vector<std::string> NodeInterfaceConfigured::getCategories() { return std::vector<std::string>(); }

bool NodeInterfaceConfigured::getTypeFlag() { return false; }

// The last call wins: a second parameter of the same name replaces the first.
void NodeInterfaceConfigured::addParameter(const MessageParameter& parameter) {
    mParameters[parameter.name] = parameter;
}

// ---- NodePluginInterfaceConfigured ----

NodePluginInterfaceConfigured::NodePluginInterfaceConfigured() {}

NodePluginInterfaceConfigured::~NodePluginInterfaceConfigured() {}

int NodePluginInterfaceConfigured::getFeatureLevel() { return 7; }

std::vector<const char*> NodePluginInterfaceConfigured::getNodeTypes() {
    std::vector<const char*> types;
    types.reserve(mInterfaces.size());
    // The map's keys live as long as their entries, which live as long as the plug-in.
    for (const auto& entry : mInterfaces) {
        types.push_back(entry.first.c_str());
    }
    return types;
}

// The pointer is borrowed: the map keeps ownership, so callers must not delete it.
NodeInterfaceConfigured* NodePluginInterfaceConfigured::findInterface(const std::string& type) const {
    const auto found = mInterfaces.find(type);
    return found != mInterfaces.end() ? found->second.get() : nullptr;
}

// Null has two causes, an unregistered type or an interface that makes no GPU node;
// hasGpuImplementation does not tell them apart either.
Node* NodePluginInterfaceConfigured::createGpuNode(const std::string& type, ElementIdHashedString id,
                                                   GlContextSource* contextSource) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    return nodeInterface != nullptr ? nodeInterface->createGpuNode(id, contextSource) : nullptr;
}

Node* NodePluginInterfaceConfigured::createCpuNode(const std::string& type, ElementIdHashedString id,
                                                   Orvik::ImgAlignment alignment,
                                                   Vexa::Memory::MemAllocator* allocator) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    return nodeInterface != nullptr ? nodeInterface->createCpuNode(id, alignment, allocator) : nullptr;
}

bool NodePluginInterfaceConfigured::hasGpuImplementation(const std::string& type) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    return nodeInterface != nullptr && nodeInterface->hasGpuImplementation();
}

bool NodePluginInterfaceConfigured::hasCpuImplementation(const std::string& type) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    return nodeInterface != nullptr && nodeInterface->hasCpuImplementation();
}

void NodePluginInterfaceConfigured::getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) {
    if (NodeInterfaceConfigured* nodeInterface = findInterface(type)) {
        nodeInterface->getMessageDescriptors(descriptors);
    }
}

const char* NodePluginInterfaceConfigured::getParameterDescription(const std::string& type,
                                                                   const std::string& parameter) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    return nodeInterface != nullptr ? nodeInterface->getParameterDescription(parameter) : nullptr;
}

const char* NodePluginInterfaceConfigured::getParameterDefault(const std::string& type, const std::string& parameter) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    return nodeInterface != nullptr ? nodeInterface->getParameterDefault(parameter) : nullptr;
}

std::vector<std::string> NodePluginInterfaceConfigured::getParameterValues(const std::string& type,
                                                                           const std::string& parameter) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    return nodeInterface != nullptr ? nodeInterface->getParameterValues(parameter) : std::vector<std::string>();
}

// An unregistered type leaves both lists as the caller passed them, without clearing them.
void NodePluginInterfaceConfigured::getPortNames(const std::string& type, std::vector<std::string>& inNames,
                                                 std::vector<std::string>& outNames) {
    if (NodeInterfaceConfigured* nodeInterface = findInterface(type)) {
        nodeInterface->getPortNames(inNames, outNames);
    }
}

void NodePluginInterfaceConfigured::getVersion(const std::string& type, int& major, int& minor, int& patch,
                                               int& build) {
    if (NodeInterfaceConfigured* nodeInterface = findInterface(type)) {
        nodeInterface->getVersion(major, minor, patch, build);
        return;
    }
    // The outputs are set for an unregistered type too, as the caller may pass uninitialised
    // variables.
    major = 0;
    minor = 0;
    patch = 0;
    build = 0;
}

std::vector<std::string> NodePluginInterfaceConfigured::getCategories(const std::string& type) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    if (nodeInterface == nullptr) {
        return std::vector<std::string>();
    }
    std::vector<std::string> categories = nodeInterface->getCategories();
    // The default category only fills a gap: an interface with the category "Color" returns just
    // that, one without categories returns the default if it is set. An unregistered type has
    // already left with an empty list above.
    if (categories.empty() && !mDefaultCategory.empty()) {
        categories.push_back(mDefaultCategory);
    }
    return categories;
}

bool NodePluginInterfaceConfigured::getTypeFlag(const std::string& type) {
    NodeInterfaceConfigured* nodeInterface = findInterface(type);
    return nodeInterface != nullptr && nodeInterface->getTypeFlag();
}

// Takes ownership whatever the outcome: a refused interface is destroyed with the parameter, so
// the caller must not use a raw pointer to it after false.
bool NodePluginInterfaceConfigured::registerInterface(std::unique_ptr<NodeInterfaceConfigured> nodeInterface) {
    if (!nodeInterface) {
        return false;
    }
    std::string type = nodeInterface->getTypeName();
    // The name becomes the key of every lookup, so it must be non-empty and unique; the first
    // interface registered under a name stays.
    if (type.empty() || mInterfaces.count(type) != 0) {
        return false;
    }
    mInterfaces.emplace(std::move(type), std::move(nodeInterface));
    return true;
}
