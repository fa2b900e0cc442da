#pragma once

#include <string>
#include <vector>

#include "nodegraph/PluginInterface.h"

// The plug-in of the node types that combine images (category "Combine Images"): "Paste" (one image
// onto a canvas) and "Overlay" (a second image blended into a first), each with a CPU and a GPU node.
// Stateless; every message of both types holds an int.
class PasteNodesPlugin : public NodePluginInterface {
public:
    static const char* const kPaste;
    static const char* const kOverlay;
    static const char* const kCategory;

    PasteNodesPlugin();
    ~PasteNodesPlugin() override;

    // 5
    int getFeatureLevel() override;
    // "Paste", "Overlay".
    std::vector<const char*> getNodeTypes() override;
    // Null for any other type.
    Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* contextSource) override;
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
    bool hasGpuImplementation(const std::string& type) override;
    bool hasCpuImplementation(const std::string& type) override;
    // Each message of the type under its own name, value type 0 (int).
    void getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) override;
    // "0", or "50%" for "setBlendfactorAsPercent"; null for a name the type does not have.
    const char* getParameterDefault(const std::string& type, const std::string& parameter) override;
    // "Paste": "in" / "out"; "Overlay": "in0", "in1" / "out".
    void getPortNames(const std::string& type, std::vector<std::string>& inNames,
                      std::vector<std::string>& outNames) override;
    // 1.0.0.1 for both types, 0.0.0.0 otherwise.
    void getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) override;
    std::vector<std::string> getCategories(const std::string& type) override;
    bool getTypeFlag(const std::string& type) override;
};
