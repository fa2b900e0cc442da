#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/thread/mutex.hpp>

#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "imagelib/ImgAlignment.h"
#include "nodegraph/PluginInterface.h"

class GlContextSource;
class Node;
class PluginManager;

// One parameter of a node type as getNodeInfo describes it.
struct ParameterInfo {
    std::string name;
    // Empty when the plug-in has none.
    std::string description;
    // The message value type code: 0 int, 1 double, 2 bool, 3 string, 4 lumalu, 5 16-bit LUT,
    // 100 custom.
    int32_t valueType = 0;
    // The default value text, owned by the plug-in (or a literal); may be null.
    const char* defaultValue = nullptr;
    // Only asked of plug-ins of feature level 7 or more; empty otherwise.
    std::vector<std::string> allowedValues;
};

// Full description of a node type, answered by NodeFactory::getNodeInfo.
struct NodeTypeInfo {
    std::string typeName;
    std::vector<std::string> inPortNames;
    std::vector<std::string> outPortNames;
    std::vector<ParameterInfo> parameters;
    // Only asked of plug-ins of feature level 5 or more; empty otherwise.
    std::vector<std::string> categories;
    bool hasCpuImplementation = false;
    bool hasGpuImplementation = false;
    // Whether the type understands "disable"; only asked of plug-ins of feature level 6 or more.
    bool typeFlag = false;
    // major, minor, patch, build
    int32_t version[4] = {0, 0, 0, 0};
    // True when a plug-in provides the type; everything but the type name is empty otherwise.
    bool known = false;
};

// Turns a node type name and a node name into a node, through the plug-in that provides the type,
// and keeps per type the table parameter name -> message descriptor that the parameter store and
// the graph reader translate and check parameters with.
//
// The factory itself is used during set-up and node creation, which the render manager serialises.
// The descriptor table alone has a lock of its own: the parameter store reads it on whatever thread
// stores a message while a processor may be creating nodes.
class NodeFactory : public ErrorObject {
public:
    // The plug-in manager is not owned.
    explicit NodeFactory(PluginManager* pluginManager);
    ~NodeFactory() override;

    // A CPU node of the type with the id (type, name). A type without a CPU implementation is no
    // error: the node stays null. When the node's ports disagree with the plug-in's port names the
    // error is returned and the node is left in `node` for the caller to delete. Whatever the plug-in
    // throws comes back as the error (see currentExceptionAsError).
    ErrorValue createNode(const std::string& type, const std::string& name, Orvik::ImgAlignment alignment,
                          Vexa::Memory::MemAllocator* allocator, Node*& node);

    // A MetaNode holding the type's CPU node and, while the GPU is in use, its GPU node. On any error
    // `node` is null and nothing created on the way is left over.
    ErrorValue createNode(const std::string& type, const std::string& name, GlContextSource* contextSource,
                          Orvik::ImgAlignment alignment, Vexa::Memory::MemAllocator* allocator, Node*& node);

    // The type's description; a type whose plug-in throws while answering counts as unknown (the
    // failure is logged).
    NodeTypeInfo getNodeInfo(const std::string& type);

    // Renames the node's ports that answer only under their default names ("in", "in0", ...) to the
    // names the plug-in declares.
    ErrorValue fixNodePortNames(const std::string& type, NodePluginInterface* plugin, Node* node);

    // From now on only CPU implementations are created.
    void disableGpu();
    bool isGpuEnabled() const { return mUseGpu; }

    // A copy of the type's descriptor table; none until a node of the type has been created.
    boost::optional<MessageDescriptorMap> getParameterDescriptors(const std::string& type) const;

private:
    NodeFactory(const NodeFactory&) = delete;
    NodeFactory& operator=(const NodeFactory&) = delete;

    ErrorValue createCpuNode(const std::string& type, const std::string& name, Orvik::ImgAlignment alignment,
                             Vexa::Memory::MemAllocator* allocator, Node*& node);
    NodeTypeInfo askNodeInfo(const std::string& type);
    // Adds the plug-in's descriptors of the type (and "rendermode", "disable" as asked) to its table.
    void registerDescriptors(const std::string& type, NodePluginInterface* plugin, bool addRenderMode);
    ErrorValue fixPorts(const std::string& type, Node* node, const std::vector<std::string>& names, bool in);

    PluginManager* mPluginManager;
    mutable boost::mutex mDescriptorLock;
    std::map<std::string, MessageDescriptorMap> mDescriptors;
    bool mUseGpu;
};
