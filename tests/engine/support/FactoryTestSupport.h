/*
 * Supplies nodes and a plug-in that are driven by tables instead of real image processing. A test
 * fills in a TypeSpec through SpecPlugin::type, and the plug-in's queries then answer from that
 * entry, while its create methods turn the entry into a PortNode. Declared port names and the
 * ports a node really has are separate lists, so a test can make them disagree. Public counters
 * and the last allocator show how the plug-in was used. A type never set up gets null, false,
 * empty or zero answers.
 */
#pragma once
// Small fixtures of the factory and parameter-store tests: a node whose port names are chosen per
// test, and a plug-in whose answers are set per node type.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/LogCapture.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodePortImg.h"
#include "nodegraph/PluginInterface.h"

namespace factorytest {

// A node with image ports of the given names. Names in `nullNames` are answered with null instead
// of a port; unknown names throw, as the node bases do.
class PortNode : public Node {
public:
    // The ports are created with this node as owner and stay in its unique_ptr lists, so they are
    // deleted with it.
    PortNode(ElementIdHashedString id, const std::vector<std::string>& inNames,
             const std::vector<std::string>& outNames, std::set<std::string> nullNames = {})
        : Node(id), mNullNames(std::move(nullNames)) {
        for (const std::string& name : inNames) {
            mIn.emplace_back(new NodePortInImg(this, name));
        }
        for (const std::string& name : outNames) {
            mOut.emplace_back(new NodePortOutImg(this, name));
        }
    }

    PortDependencyList getPortDependencies() override { return PortDependencyList(); }
    NodePortOut* getOutPort(const std::string& name) override { return find(mOut, name, "Out"); }
    NodePortIn* getInPort(const std::string& name) override { return find(mIn, name, "In"); }
    void setDirty() override {}
    NodeMsgResponse receiveMsg(const NodeMessage&) override { return NodeMsgResponse(); }
    // Changes only the owner the ports report. Their lifetime remains tied to this node, which
    // must outlive any use of them by the new owner.
    void reparentPorts(Node* owner) override {
        for (auto& port : mIn) port->setOwner(owner);
        for (auto& port : mOut) port->setOwner(owner);
    }

    std::vector<std::string> inNames() const { return names(mIn); }
    std::vector<std::string> outNames() const { return names(mOut); }
    // Port ids, to check that a renamed port's id follows its name.
    std::vector<ElementIdHashedString> inIds() const {
        std::vector<ElementIdHashedString> ids;
        for (const auto& port : mIn) ids.push_back(port->getId());
        return ids;
    }

private:
    template <typename Port>
    Port* find(std::vector<std::unique_ptr<Port>>& ports, const std::string& name, const char* kind) {
        // Tested before the port lists, so a listed name gives null even when a port of that name
        // exists. The set is shared by both directions.
        if (mNullNames.count(name) != 0) return nullptr;
        for (auto& port : ports) {
            if (port->getName() == name) return port.get();
        }
        throw ErrorValue("%s port '%s' not found", kind, name.c_str());
    }
    template <typename Port>
    static std::vector<std::string> names(const std::vector<std::unique_ptr<Port>>& ports) {
        std::vector<std::string> out;
        for (const auto& port : ports) out.push_back(port->getName());
        return out;
    }

    std::set<std::string> mNullNames;
    std::vector<std::unique_ptr<NodePortInImg>> mIn;
    std::vector<std::unique_ptr<NodePortOutImg>> mOut;
};

// What the plug-in answers for one node type.
struct TypeSpec {
    // By default a type has a CPU implementation only, with one port "in" and one port "out",
    // declared and real alike.
    bool cpu = true;
    bool gpu = false;
    // Port names the plug-in declares.
    std::vector<std::string> declaredIn{"in"};
    std::vector<std::string> declaredOut{"out"};
    // Port names the created nodes really have.
    std::vector<std::string> nodeIn{"in"};
    std::vector<std::string> nodeOut{"out"};
    // Handed to the created PortNode as the names it answers with null.
    std::set<std::string> nullPorts;
    // Whether createCpuNode / createGpuNode answer null although the type has the implementation.
    bool cpuNull = false;
    bool gpuNull = false;
    MessageDescriptorMap descriptors;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> descriptions;
    std::map<std::string, std::vector<std::string>> values;
    std::vector<std::string> categories;
    bool typeFlag = false;
    // Major, minor, patch and build, in that order.
    int version[4] = {0, 0, 0, 0};
};

// A plug-in of a chosen feature level; the answers per type come from its TypeSpec table. Records
// the nodes it creates (the caller owns them) and the allocator it was handed.
class SpecPlugin : public NodePluginInterface {
public:
    explicit SpecPlugin(int level = 7) : mLevel(level) {}

    // Creates the entry on first use and returns it for editing. The reference stays valid as more
    // types are added, because a map does not move its elements. The count must be tested before
    // the indexing, which inserts the name; otherwise the name would never reach mOrder.
    TypeSpec& type(const std::string& name) {
        if (mTypes.count(name) == 0) mOrder.push_back(name);
        return mTypes[name];
    }

    int getFeatureLevel() override { return mLevel; }
    // Types are listed in the order they were first set up: type("b") followed by type("a") gives
    // b, a, where the map alone would give a, b. The pointers refer to strings in mOrder, so
    // adding another type can invalidate them.
    std::vector<const char*> getNodeTypes() override {
        std::vector<const char*> out;
        for (const std::string& name : mOrder) out.push_back(name.c_str());
        return out;
    }
    Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource*) override {
        const TypeSpec* typeSpec = find(type);
        // Three cases give null: an unknown type, one without the implementation, and one that
        // claims it but is set to fail. The counter rises only when a node is really made.
        if (typeSpec == nullptr || !typeSpec->gpu || typeSpec->gpuNull) return nullptr;
        ++gpuCreated;
        return new PortNode(id, typeSpec->nodeIn, typeSpec->nodeOut, typeSpec->nullPorts);
    }
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment,
                        Vexa::Memory::MemAllocator* allocator) override {
        // Stored before any check, so the allocator is recorded even when the answer is null.
        lastAllocator = allocator;
        const TypeSpec* typeSpec = find(type);
        if (typeSpec == nullptr || !typeSpec->cpu || typeSpec->cpuNull) return nullptr;
        ++cpuCreated;
        return new PortNode(id, typeSpec->nodeIn, typeSpec->nodeOut, typeSpec->nullPorts);
    }
    bool hasGpuImplementation(const std::string& type) override { return find(type) && find(type)->gpu; }
    bool hasCpuImplementation(const std::string& type) override { return find(type) && find(type)->cpu; }
    void getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) override {
        if (const TypeSpec* typeSpec = find(type)) {
            // Entries are merged into the caller's map: a name already there is overwritten, other
            // names are kept.
            for (const auto& d : typeSpec->descriptors) descriptors[d.first] = d.second;
        }
    }
    const char* getParameterDescription(const std::string& type, const std::string& parameter) override {
        return text(find(type), &TypeSpec::descriptions, parameter);
    }
    const char* getParameterDefault(const std::string& type, const std::string& parameter) override {
        return text(find(type), &TypeSpec::defaults, parameter);
    }
    std::vector<std::string> getParameterValues(const std::string& type, const std::string& parameter) override {
        // Counted before the lookup, so questions about unknown types or parameters count too, and
        // a test can tell whether the plug-in was asked at all.
        ++valuesAsked;
        const TypeSpec* typeSpec = find(type);
        if (typeSpec == nullptr || typeSpec->values.count(parameter) == 0) return {};
        return typeSpec->values.at(parameter);
    }
    void getPortNames(const std::string& type, std::vector<std::string>& in, std::vector<std::string>& out) override {
        if (const TypeSpec* typeSpec = find(type)) {
            // Names are appended, so whatever the caller's lists already hold stays in front.
            in.insert(in.end(), typeSpec->declaredIn.begin(), typeSpec->declaredIn.end());
            out.insert(out.end(), typeSpec->declaredOut.begin(), typeSpec->declaredOut.end());
        }
    }
    void getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) override {
        const TypeSpec* typeSpec = find(type);
        major = typeSpec ? typeSpec->version[0] : 0;
        minor = typeSpec ? typeSpec->version[1] : 0;
        patch = typeSpec ? typeSpec->version[2] : 0;
        build = typeSpec ? typeSpec->version[3] : 0;
    }
    std::vector<std::string> getCategories(const std::string& type) override {
        ++categoriesAsked;
        const TypeSpec* typeSpec = find(type);
        return typeSpec ? typeSpec->categories : std::vector<std::string>();
    }
    bool getTypeFlag(const std::string& type) override {
        ++typeFlagAsked;
        const TypeSpec* typeSpec = find(type);
        return typeSpec != nullptr && typeSpec->typeFlag;
    }

    int cpuCreated = 0;
    int gpuCreated = 0;
    int valuesAsked = 0;
    int categoriesAsked = 0;
    int typeFlagAsked = 0;
    Vexa::Memory::MemAllocator* lastAllocator = nullptr;

private:
    // Looks up without inserting; indexing the map here would turn each question about an unknown
    // type into a new default entry.
    const TypeSpec* find(const std::string& type) const {
        auto it = mTypes.find(type);
        return it == mTypes.end() ? nullptr : &it->second;
    }
    // The member pointer selects which table to search, so defaults and descriptions share one
    // lookup. Null means that the type or the parameter has no entry, while an entry with an empty
    // text gives a non-null pointer. The result points into the table and lasts until that entry
    // is changed or removed.
    static const char* text(const TypeSpec* typeSpec, std::map<std::string, std::string> TypeSpec::*table,
                            const std::string& parameter) {
        if (typeSpec == nullptr) return nullptr;
        auto it = (typeSpec->*table).find(parameter);
        return it == (typeSpec->*table).end() ? nullptr : it->second.c_str();
    }

    int mLevel;
    std::map<std::string, TypeSpec> mTypes;
    std::vector<std::string> mOrder;
};

// Whether a captured line body (" DBG: ...") equals the level word and text.
inline bool hasLine(const testutil::CaptureOutput& capture, const std::string& body) {
    const std::vector<std::string> bodies = capture.bodies();
    return std::find(bodies.begin(), bodies.end(), body + "\n") != bodies.end();
}

}  // namespace factorytest
