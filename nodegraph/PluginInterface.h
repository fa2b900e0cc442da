#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "imagelib/ImgAlignment.h"

class Node;
class GlContextSource;

namespace Vexa {
namespace Memory {
class MemAllocator;
}
}  // namespace Vexa

// One message of a node type: the name its receiveMsg understands ("setGamma") and the code of the
// value type the message carries (0 int, 1 double, 2 bool, 3 string, 4 lumalu, 5 lut16int,
// 100 custom).
struct MessageDescriptor {
    MessageDescriptor() : valueType(0) {}
    MessageDescriptor(std::string messageName, int32_t valueTypeCode)
        : name(std::move(messageName)), valueType(valueTypeCode) {}

    bool operator==(const MessageDescriptor& other) const {
        return name == other.name && valueType == other.valueType;
    }
    bool operator!=(const MessageDescriptor& other) const { return !(*this == other); }

    std::string name;
    int32_t valueType;
};

// Parameter name ("gamma") -> the message that sets it.
typedef std::map<std::string, MessageDescriptor> MessageDescriptorMap;

// What a plug-in provides: the node types it knows, the creation of their CPU and GPU nodes and the
// description of each type. The operations are declared in the order every plug-in implements them.
//
// Strings handed out as const char* (type names, descriptions, defaults) stay valid as long as the
// plug-in lives. Questions about a type the plug-in does not provide never fail: they give a neutral
// answer (null, false, an empty list, version 0.0.0.0).
class NodePluginInterface {
public:
    virtual ~NodePluginInterface();

    // Interface level the plug-in implements. Callers ask getCategories only from level 5, getTypeFlag
    // only from level 6 and getParameterValues only from level 7.
    virtual int getFeatureLevel() = 0;
    virtual std::vector<const char*> getNodeTypes() = 0;

    // New nodes owned by the caller; null when the type has no such implementation.
    virtual Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* contextSource) = 0;
    virtual Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                Vexa::Memory::MemAllocator* allocator) = 0;
    virtual bool hasGpuImplementation(const std::string& type) = 0;
    virtual bool hasCpuImplementation(const std::string& type) = 0;

    // Adds the type's messages to the map, keyed by parameter name.
    virtual void getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) = 0;
    // Null when there is none.
    virtual const char* getParameterDescription(const std::string& type, const std::string& parameter);
    // The default value as text; null when there is none.
    virtual const char* getParameterDefault(const std::string& type, const std::string& parameter);
    // Allowed values of a parameter with a fixed set of values; empty otherwise.
    virtual std::vector<std::string> getParameterValues(const std::string& type, const std::string& parameter);
    // Appends the type's in-port and out-port names.
    virtual void getPortNames(const std::string& type, std::vector<std::string>& inNames,
                              std::vector<std::string>& outNames) = 0;
    virtual void getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) = 0;

    // A plug-in-wide setting; empty when the plug-in has no such attribute.
    virtual boost::any getAuxObject(const std::string& attribute);
    // Changes a plug-in-wide setting. The base ignores the attribute and succeeds.
    virtual ErrorValue configure(const std::string& attribute, boost::any value);

    virtual std::vector<std::string> getCategories(const std::string& type);
    // Whether nodes of the type understand the "disable" message.
    virtual bool getTypeFlag(const std::string& type);
};
