/*
 * Builds nodes by asking the plug-in that provides a type, then brings the node's port names in
 * line with the names the plug-in declares. The GPU-aware createNode runs the CPU one first, adds
 * a GPU node if allowed, and wraps what it got in a MetaNode. Both paths end by merging the
 * plug-in's message descriptors into a table per type, which getParameterDescriptors hands out as
 * copies under its own lock. getNodeInfo is separate: it asks the plug-in afresh and neither
 * creates a node nor touches that table. Exceptions from plug-ins are turned into error values, or
 * into an unknown type for getNodeInfo.
 */
#include "engine/NodeFactory.h"

#include <exception>
#include <memory>

#include "foundation/MemoryManager.h"
#include "nodegraph/ForeignException.h"
#include "nodegraph/MetaNode.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodePort.h"
#include "nodegraph/PluginManager.h"
#include "nodegraph/PortNaming.h"

namespace {

const int kCategoriesLevel = 5;
const int kTypeFlagLevel = 6;
const int kParameterValuesLevel = 7;

// The node's in or out port of the name, or null with the reason in `error`: the node's own error
// text when it throws, or the "plugin return NULL" text when it answers null.
NodePort* lookUpPort(Node* node, bool in, const std::string& name, std::string& error) {
    error.clear();
    NodePort* port = nullptr;
    try {
        // The casts give both branches of the conditional the one type NodePort*. Exceptions other
        // than the two kinds caught below leave this function and reach the catch-all in
        // createNode, or the direct caller of fixNodePortNames.
        port = in ? static_cast<NodePort*>(node->getInPort(name)) : static_cast<NodePort*>(node->getOutPort(name));
    } catch (const ErrorValue& err) {
        error = err.getMsg();
        return nullptr;
    } catch (const std::exception& ex) {
        error = ex.what();
        return nullptr;
    }
    if (port == nullptr) {
        error = in ? ErrorValue("plugin return NULL for in port %s", name.c_str()).getMsg()
                   : ErrorValue("plugin return NULL for out port %s", name.c_str()).getMsg();
    }
    return port;
}

std::string pluginOf(const std::string& type) { return "plugin for node type '" + type + "'"; }

}  // namespace

NodeFactory::NodeFactory(PluginManager* pluginManager)
    : ErrorObject(KindObject, "NodeFactory"), mPluginManager(pluginManager), mUseGpu(true) {}

NodeFactory::~NodeFactory() {}

void NodeFactory::disableGpu() {
    mUseGpu = false;
}

boost::optional<MessageDescriptorMap> NodeFactory::getParameterDescriptors(const std::string& type) const {
    boost::mutex::scoped_lock lock(mDescriptorLock);
    auto it = mDescriptors.find(type);
    if (it == mDescriptors.end()) {
        return boost::none;
    }
    // The copy is made before the lock is released, so the caller can search it while another
    // thread merges descriptors for the same type.
    return it->second;
}

void NodeFactory::registerDescriptors(const std::string& type, NodePluginInterface* plugin, bool addRenderMode) {
    // The plug-in is asked outside the lock; only the merge is guarded.
    MessageDescriptorMap descriptors;
    plugin->getMessageDescriptors(type, descriptors);
    if (addRenderMode) {
        descriptors["rendermode"] = MessageDescriptor("rendermode", MsgValueString);
    }
    // The level test comes first, so a plug-in below level 6 is never asked for its type flag
    // here.
    if (plugin->getFeatureLevel() >= kTypeFlagLevel && plugin->getTypeFlag(type)) {
        descriptors["disable"] = MessageDescriptor("disable", MsgValueBool);
    }
    boost::mutex::scoped_lock lock(mDescriptorLock);
    // Creates the entry on first use, even when the plug-in has no descriptors; the type then
    // answers with an empty table instead of none. Later calls overwrite equal names and keep the
    // others, so a "rendermode" added by the GPU-aware path survives a later CPU-only creation.
    MessageDescriptorMap& entry = mDescriptors[type];
    for (const auto& descriptor : descriptors) {
        entry[descriptor.first] = descriptor.second;
    }
}

ErrorValue NodeFactory::createNode(const std::string& type, const std::string& name, Orvik::ImgAlignment alignment,
                                   Vexa::Memory::MemAllocator* allocator, Node*& node) {
    node = nullptr;
    try {
        return createCpuNode(type, name, alignment, allocator, node);
    } catch (...) {
        // A node made before the failure stays in `node` for the caller to delete.
        return currentExceptionAsError(pluginOf(type));
    }
}

// Does the work of the CPU createNode without catching anything, so it must be called from inside
// that method's try block. The node is written to the reference as soon as it exists, which is how
// a later failure still leaves it with the caller.
ErrorValue NodeFactory::createCpuNode(const std::string& type, const std::string& name, Orvik::ImgAlignment alignment,
                                      Vexa::Memory::MemAllocator* allocator, Node*& node) {
    NodePluginInterface* plugin = mPluginManager->getPlugin(type);
    if (plugin == nullptr) {
        return ErrorValue("No plugin for node type '%s' found", type.c_str());
    }
    if (plugin->hasCpuImplementation(type)) {
        // The null test serves the log text; a null allocator is passed on to the plug-in as it
        // is.
        logDebug("createNode: Using %s", allocator != nullptr ? allocator->name().c_str() : "no allocator");
        node = plugin->createCpuNode(type, ElementIdHashedString(type, name), alignment, allocator);
        if (node == nullptr) {
            return ErrorValue("Unknown node type '%s'", type.c_str());
        }
        // A port mismatch returns before the descriptors are registered, so such a failure adds
        // nothing to the type's table.
        ErrorValue err = fixNodePortNames(type, plugin, node);
        if (err.isError()) {
            err.prependMsg("CPU implementation:");
            return err;
        }
    }
    registerDescriptors(type, plugin, false);
    return ErrorValue();
}

ErrorValue NodeFactory::createNode(const std::string& type, const std::string& name, GlContextSource* contextSource,
                                   Orvik::ImgAlignment alignment, Vexa::Memory::MemAllocator* allocator, Node*& node) {
    node = nullptr;
    // Whatever is made on the way belongs to this call until the MetaNode takes it.
    Node* cpuRaw = nullptr;
    ErrorValue err = createNode(type, name, alignment, allocator, cpuRaw);
    // Takes ownership before the error is looked at, because the call above can fail and still
    // leave a node behind; returning first would leak it.
    std::unique_ptr<Node> cpuNode(cpuRaw);
    if (err.isError()) {
        return err;
    }
    NodePluginInterface* plugin = mPluginManager->getPlugin(type);
    if (plugin == nullptr) {
        return ErrorValue("No plugin for node type '%s' found", type.c_str());
    }
    std::unique_ptr<Node> gpuNode;
    try {
        // Once disableGpu has been called, the plug-in is not even asked here. No GPU node is then
        // made, and the MetaNode gets null in its place.
        if (mUseGpu && plugin->hasGpuImplementation(type)) {
            gpuNode.reset(plugin->createGpuNode(type, ElementIdHashedString(type, name), contextSource));
            if (!gpuNode) {
                return ErrorValue("Unknown node type '%s'", type.c_str());
            }
            err = fixNodePortNames(type, plugin, gpuNode.get());
            if (err.isError()) {
                err.prependMsg("GPU implementation:");
                return err;
            }
        }
        // Runs again after the CPU path has registered the same descriptors, this time adding
        // "rendermode", which only nodes wrapped in a MetaNode get.
        registerDescriptors(type, plugin, true);
        // A missing CPU implementation was no error so far, so this is where a type with nothing
        // to run is turned away. A type with only a GPU implementation also ends here while the
        // GPU is disabled.
        if (!cpuNode && !gpuNode) {
            return ErrorValue("Plugin for node type '%s' has neither a CPU nor a GPU implementation", type.c_str());
        }
        // The smart pointers keep ownership while the MetaNode is being built: if its construction
        // throws, both nodes are deleted and `node` is still null. They are released only after
        // the try block, when the MetaNode exists; releasing them earlier would leak on a throw,
        // and not releasing them would delete nodes in use.
        node = new MetaNode(ElementIdHashedString(type, name), cpuNode.get(), gpuNode.get());
    } catch (...) {
        return currentExceptionAsError(pluginOf(type));
    }
    cpuNode.release();
    gpuNode.release();
    return ErrorValue();
}

// Walks the declared names in order and stops at the first one that cannot be matched. Ports
// renamed before that point keep their new names, so after an error the node should be discarded,
// not used.
ErrorValue NodeFactory::fixPorts(const std::string& type, Node* node, const std::vector<std::string>& names, bool in) {
    const int count = static_cast<int>(names.size());
    for (int i = 0; i < count; ++i) {
        const std::string& declared = names[i];
        std::string error;
        // A declared name the node answers with a port is right as it is; a null answer counts as
        // missing, since the graph would otherwise hold a null port.
        NodePort* port = lookUpPort(node, in, declared, error);
        if (port != nullptr) {
            continue;
        }
        // The default name depends on the position and on how many names are declared. If a
        // plug-in declares the single name "image" and the node does not know it, the port is
        // looked up as portName("in", 0, 1) and then renamed to "image".
        const std::string fallback = PortNaming::portName(in ? "in" : "out", i, count);
        port = lookUpPort(node, in, fallback, error);
        // By now `error` holds the reason from the second lookup, since lookUpPort clears it on
        // entry; the message therefore pairs the declared name with the node's answer for the
        // default name.
        if (port == nullptr) {
            return ErrorValue(in ? "Error in implementation of node plugin '%s': in port name mismatch between plugin "
                                   "and node. Plugin returns '%s', node says '%s'"
                                 : "Error in implementation of node plugin '%s': out port name mismatch between plugin "
                                   "and node. Plugin returns '%s', node says '%s'",
                              type.c_str(), declared.c_str(), error.c_str());
        }
        logDebug(in ? "fixNodePortNames: Renamed inport '%s' of node type '%s' to '%s'."
                    : "fixNodePortNames: Renamed outport '%s' of node type '%s' to '%s'.",
                 fallback.c_str(), type.c_str(), declared.c_str());
        port->rename(declared);
    }
    return ErrorValue();
}

ErrorValue NodeFactory::fixNodePortNames(const std::string& type, NodePluginInterface* plugin, Node* node) {
    std::vector<std::string> inNames;
    std::vector<std::string> outNames;
    plugin->getPortNames(type, inNames, outNames);
    // Out ports are left untouched when the in ports already fail.
    ErrorValue err = fixPorts(type, node, inNames, true);
    if (err.isError()) {
        return err;
    }
    return fixPorts(type, node, outNames, false);
}

NodeTypeInfo NodeFactory::getNodeInfo(const std::string& type) {
    try {
        return askNodeInfo(type);
    } catch (...) {
        // Without an answer from the plug-in the type counts as unknown.
        logError("getNodeInfo: %s", currentExceptionAsError(pluginOf(type)).getMsg().c_str());
        // Starts from an empty description, so answers gathered before the exception are dropped
        // and `known` stays false.
        NodeTypeInfo info;
        info.typeName = type;
        return info;
    }
}

NodeTypeInfo NodeFactory::askNodeInfo(const std::string& type) {
    NodeTypeInfo info;
    info.typeName = type;
    NodePluginInterface* plugin = mPluginManager->getPlugin(type);
    if (plugin == nullptr) {
        return info;
    }
    const int level = plugin->getFeatureLevel();
    plugin->getPortNames(type, info.inPortNames, info.outPortNames);

    MessageDescriptorMap descriptors;
    // Asked from the plug-in and not read from mDescriptors, so a type can be described before any
    // node of it has been created.
    plugin->getMessageDescriptors(type, descriptors);
    for (const auto& descriptor : descriptors) {
        ParameterInfo parameter;
        parameter.name = descriptor.first;
        const char* description = plugin->getParameterDescription(type, descriptor.first);
        // A std::string must not be assigned from a null pointer; a missing description stays
        // empty.
        if (description != nullptr) {
            parameter.description = description;
        }
        parameter.valueType = descriptor.second.valueType;
        // Unlike the description, the default is kept as the plug-in's own pointer, so the result
        // must not be used after the plug-in's text is gone.
        parameter.defaultValue = plugin->getParameterDefault(type, descriptor.first);
        if (level >= kParameterValuesLevel) {
            parameter.allowedValues = plugin->getParameterValues(type, descriptor.first);
        }
        info.parameters.push_back(parameter);
    }

    info.hasCpuImplementation = plugin->hasCpuImplementation(type);
    info.hasGpuImplementation = plugin->hasGpuImplementation(type);
    info.typeFlag = level >= kTypeFlagLevel && plugin->getTypeFlag(type);

    // Parameters every node has.
    ParameterInfo renderMode;
    renderMode.name = "rendermode";
    renderMode.valueType = MsgValueString;
    // Depends on the plug-in's answer alone, not on whether this factory still uses the GPU.
    renderMode.defaultValue = info.hasGpuImplementation ? "gpu" : "cpu";
    info.parameters.push_back(renderMode);
    if (info.typeFlag) {
        ParameterInfo disable;
        disable.name = "disable";
        disable.valueType = MsgValueBool;
        disable.defaultValue = "false";
        info.parameters.push_back(disable);
    }
    // Types without in ports get one more parameter, "mode".
    if (info.inPortNames.empty()) {
        ParameterInfo mode;
        mode.name = "mode";
        mode.valueType = MsgValueString;
        mode.defaultValue = "None";
        info.parameters.push_back(mode);
    }

    // Zeroed first, so a number the plug-in does not set is reported as 0.
    int major = 0, minor = 0, patch = 0, build = 0;
    plugin->getVersion(type, major, minor, patch, build);
    info.version[0] = major;
    info.version[1] = minor;
    info.version[2] = patch;
    info.version[3] = build;
    if (level >= kCategoriesLevel) {
        info.categories = plugin->getCategories(type);
    }
    // Set last: the early return for a missing plug-in leaves it false, and callers can take true
    // to mean that all questions above were answered.
    info.known = true;
    return info;
}
