#pragma once
// The node interfaces of the downscale plug-in: type name, node creation, parameters (key, message,
// value type, default, allowed values), version and ports "in" / "out".

#include <string>
#include <vector>

#include "nodegraph/PluginConfigured.h"

// One parameter as the graph description names it (key) and as the node receives it (message).
struct DownScaleParameterEntry {
    const char* key;
    const char* message;
    int valueType;
    const char* defaultText;
    std::vector<std::string> allowedValues;
};

// Shared answers of the three interfaces from a table of entries.
class DownScaleInterfaceBase : public NodeInterfaceConfigured {
public:
    DownScaleInterfaceBase(std::string typeName, std::vector<DownScaleParameterEntry> entries, const int version[4],
                           bool hasGpu);

    std::string getTypeName() override;
    bool hasCpuImplementation() override;
    bool hasGpuImplementation() override;
    void getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames) override;
    // Every entry as key -> {message, value type}.
    void getMessageDescriptors(MessageDescriptorMap& descriptors) override;
    // The key's default text; null for a key the interface does not declare.
    const char* getParameterDefault(const std::string& parameter) override;
    // The key's allowed values in table order; empty for keys without a list and unknown keys.
    std::vector<std::string> getParameterValues(const std::string& parameter) override;
    void getVersion(int& major, int& minor, int& patch, int& build) override;
    bool getTypeFlag() override;

protected:
    const DownScaleParameterEntry* find(const std::string& key) const;

    std::string mTypeName;
    std::vector<DownScaleParameterEntry> mEntries;
    int mVersion[4];
    bool mHasGpu;
};

// "DownScale", 1.0.0.13. Besides the key "ThreadingModel" it declares "setThreadingModel", the key
// the graph builders use for every node, both reaching the message "setThreadingModel".
class DownScaleNodeInterface : public DownScaleInterfaceBase {
public:
    DownScaleNodeInterface();
    Node* createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) override;
    Node* createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
};

// "DownScale32", 1.0.0.3: nine coefficients and a scale.
class DownScale32NodeInterface : public DownScaleInterfaceBase {
public:
    DownScale32NodeInterface();
    Node* createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) override;
    Node* createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
};

// "DownScale32Preset", 1.0.0.3: a preset name; CPU only.
class DownScale32PresetNodeInterface : public DownScaleInterfaceBase {
public:
    DownScale32PresetNodeInterface();
    // Null: there is no GPU variant.
    Node* createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) override;
    Node* createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
};
