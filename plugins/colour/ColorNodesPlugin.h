#pragma once

#include <string>
#include <vector>

#include "nodegraph/PluginInterface.h"

// The colour plug-in: creates the colour correction nodes by type name and describes their
// parameters, ports, versions and category ("Colors"). Stateless; every answer comes from one static
// table of node types, searched in order by exact, case-sensitive name. Unknown types and parameters
// get the neutral answers (null, false, empty, 0.0.0.0).
class ColorNodesPlugin : public NodePluginInterface {
public:
    ColorNodesPlugin();
    ~ColorNodesPlugin() override;

    int getFeatureLevel() override;
    std::vector<const char*> getNodeTypes() override;
    Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* contextSource) override;
    // The alignment record is checked (an invalid one throws its ErrorValue) before any node is made.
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
    std::vector<std::string> getCategories(const std::string& type) override;
    // True for every type the plug-in provides: all its nodes understand "disable".
    bool getTypeFlag(const std::string& type) override;
};
