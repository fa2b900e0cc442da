#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nodegraph/PluginInterface.h"

// Definition of one parameter of a node type: its name (the message name, which is also the
// parameter name), the code of its value type and its default value as text.
struct MessageParameter {
    MessageParameter() : valueType(0) {}
    MessageParameter(std::string parameterName, int32_t valueTypeCode, std::string defaultText)
        : name(std::move(parameterName)), valueType(valueTypeCode), defaultValue(std::move(defaultText)) {}

    // Typed reads of the default text. Each checks the declared value type first: on a mismatch the
    // result becomes an error naming the declared type and the destination is left alone; otherwise
    // the destination (which may be null: type check only) receives the value. Each returns result.
    // getInt and getDouble read the text as the C library does (strtol base 10, strtod); getBool
    // reads "true" and "false" in any case by name, any other text as a number (non-zero is true).
    ErrorValue getInt(ErrorValue& result, int* destination) const;
    ErrorValue getDouble(ErrorValue& result, double* destination) const;
    ErrorValue getString(ErrorValue& result, std::string* destination) const;
    ErrorValue getBool(ErrorValue& result, bool* destination) const;

    std::string name;
    int32_t valueType;
    std::string defaultValue;
};

// Description and factory of one node type. Objects are destroyed through NodeInterfaceConfigured,
// which adds the virtual destructor; the protected destructor keeps anyone from deleting through
// this base.
class NodeInterface {
public:
    virtual std::string getTypeName() = 0;
    virtual bool hasCpuImplementation() = 0;
    virtual bool hasGpuImplementation() = 0;
    virtual void getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames) = 0;
    virtual void getMessageDescriptors(MessageDescriptorMap& descriptors) = 0;
    virtual Node* createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) = 0;
    virtual Node* createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                Vexa::Memory::MemAllocator* allocator) = 0;
    virtual const char* getParameterDefault(const std::string& parameter) = 0;
    virtual std::vector<std::string> getParameterValues(const std::string& parameter) = 0;
    virtual const char* getParameterDescription(const std::string& parameter) = 0;
    virtual void getVersion(int& major, int& minor, int& patch, int& build) = 0;
    virtual std::vector<std::string> getCategories() = 0;
    virtual bool getTypeFlag() = 0;

protected:
    NodeInterface() {}
    NodeInterface(const NodeInterface&) = default;
    NodeInterface& operator=(const NodeInterface&) = default;
    ~NodeInterface() {}
};

// A node interface driven by a parameter table, which the per-type subclasses fill in their
// constructors. Its own answers are neutral (no implementation, no ports, version 0.0.0.0);
// messages and defaults come from the table.
class NodeInterfaceConfigured : public NodeInterface {
public:
    NodeInterfaceConfigured();
    virtual ~NodeInterfaceConfigured();

    std::string getTypeName() override;
    bool hasCpuImplementation() override;
    bool hasGpuImplementation() override;
    void getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames) override;
    // Every table entry as (its name, its value type code), keyed by its name.
    void getMessageDescriptors(MessageDescriptorMap& descriptors) override;
    Node* createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) override;
    Node* createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
    // The default text of the entry of that name (valid while the interface lives); null for an
    // unknown name.
    const char* getParameterDefault(const std::string& parameter) override;
    std::vector<std::string> getParameterValues(const std::string& parameter) override;
    const char* getParameterDescription(const std::string& parameter) override;
    void getVersion(int& major, int& minor, int& patch, int& build) override;
    std::vector<std::string> getCategories() override;
    bool getTypeFlag() override;

protected:
    // Enters a copy of the definition under its name; a later definition of the same name replaces
    // the earlier one.
    void addParameter(const MessageParameter& parameter);

    std::map<std::string, MessageParameter> mParameters;

private:
    NodeInterfaceConfigured(const NodeInterfaceConfigured&) = delete;
    NodeInterfaceConfigured& operator=(const NodeInterfaceConfigured&) = delete;
};

// A plug-in that answers every per-type question through one NodeInterfaceConfigured per type,
// registered by the subclass's constructor. Unknown types get the neutral answers.
class NodePluginInterfaceConfigured : public NodePluginInterface {
public:
    NodePluginInterfaceConfigured();
    // Destroys every registered interface.
    ~NodePluginInterfaceConfigured() override;

    int getFeatureLevel() override;  // 7
    // The registered type names in ascending order.
    std::vector<const char*> getNodeTypes() override;
    Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* contextSource) override;
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
    bool hasGpuImplementation(const std::string& type) override;
    bool hasCpuImplementation(const std::string& type) override;
    void getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) override;
    const char* getParameterDescription(const std::string& type, const std::string& parameter) override;
    const char* getParameterDefault(const std::string& type, const std::string& parameter) override;
    std::vector<std::string> getParameterValues(const std::string& type, const std::string& parameter) override;
    void getPortNames(const std::string& type, std::vector<std::string>& inNames,
                      std::vector<std::string>& outNames) override;
    void getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) override;
    // The interface's categories; when it has none, the default category alone (if that is set).
    std::vector<std::string> getCategories(const std::string& type) override;
    bool getTypeFlag(const std::string& type) override;

protected:
    // Takes the interface and registers it under its getTypeName(). A null interface, an empty
    // type name or a name registered before is refused (false; the refused interface is destroyed).
    bool registerInterface(std::unique_ptr<NodeInterfaceConfigured> nodeInterface);
    void setDefaultCategory(const std::string& category) { mDefaultCategory = category; }

    // The interface of a registered type, else null.
    NodeInterfaceConfigured* findInterface(const std::string& type) const;

    std::map<std::string, std::unique_ptr<NodeInterfaceConfigured>> mInterfaces;
    std::string mDefaultCategory;

private:
    NodePluginInterfaceConfigured(const NodePluginInterfaceConfigured&) = delete;
    NodePluginInterfaceConfigured& operator=(const NodePluginInterfaceConfigured&) = delete;
};
