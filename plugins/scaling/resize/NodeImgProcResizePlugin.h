#pragma once

#include "nodegraph/PluginInterface.h"

// Plug-in of the general resampling node, CPU only, under two node types: "resample" (to a given
// output width and height, one of them derivable from the input's aspect) and "ResampleByScale" (both
// sides times numerator / denominator, optionally with the height halved).
class NodeImgProcResizePlugin : public NodePluginInterface {
public:
    static const char* const kResample;         // "resample"
    static const char* const kResampleByScale;  // "ResampleByScale"

    NodeImgProcResizePlugin();
    ~NodeImgProcResizePlugin() override;

    // 3
    int getFeatureLevel() override;
    // "resample", "ResampleByScale"
    std::vector<const char*> getNodeTypes() override;
    // Always null.
    Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* contextSource) override;
    // A NodeImgProcResize in resample mode for "resample", in scale mode for "ResampleByScale", null
    // for any other type.
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
    bool hasGpuImplementation(const std::string& type) override;
    bool hasCpuImplementation(const std::string& type) override;
    void getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) override;
    const char* getParameterDescription(const std::string& type, const std::string& parameter) override;
    const char* getParameterDefault(const std::string& type, const std::string& parameter) override;
    std::vector<std::string> getParameterValues(const std::string& type, const std::string& parameter) override;
    // "in" / "out" for any type.
    void getPortNames(const std::string& type, std::vector<std::string>& inNames,
                      std::vector<std::string>& outNames) override;
    // 1.0.0.5 for "resample", 0.0.0.0 otherwise ("ResampleByScale" included).
    void getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) override;
    boost::any getAuxObject(const std::string& attribute) override;
    // Accepted and ignored.
    ErrorValue configure(const std::string& attribute, boost::any value) override;
    std::vector<std::string> getCategories(const std::string& type) override;
    bool getTypeFlag(const std::string& type) override;
};
