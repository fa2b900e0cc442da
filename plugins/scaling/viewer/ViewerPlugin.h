#pragma once

#include "nodegraph/PluginInterface.h"

// Plug-in of the viewer node types (category "Viewer"): "Viewer" (images, CPU and GPU),
// "ValueViewer" (one double), "ValueVectorViewer" (a vector of pairs of doubles) and
// "ValueDataViewer" (a data table), the last three CPU only. Stateless; no type takes a message.
class ViewerPlugin : public NodePluginInterface {
public:
    static const char* const kViewer;
    static const char* const kValueViewer;
    static const char* const kValueVectorViewer;
    static const char* const kValueDataViewer;
    static const char* const kCategory;

    ViewerPlugin();
    ~ViewerPlugin() override;

    // 5
    int getFeatureLevel() override;
    std::vector<const char*> getNodeTypes() override;
    // A ViewerGpuNode for "Viewer", null otherwise.
    Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* contextSource) override;
    // The viewer of the type; null for any other type.
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
    bool hasGpuImplementation(const std::string& type) override;
    bool hasCpuImplementation(const std::string& type) override;
    // Nothing: viewers take no parameter.
    void getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) override;
    // "in" and "out" for each viewer type; nothing for another type.
    void getPortNames(const std::string& type, std::vector<std::string>& inNames,
                      std::vector<std::string>& outNames) override;
    void getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) override;
    std::vector<std::string> getCategories(const std::string& type) override;
    bool getTypeFlag(const std::string& type) override;
};
