#pragma once

#include "nodegraph/PluginInterface.h"

// Plug-in of the node type "ImageInput" (category "Image file data"), CPU only. Its one plug-in-wide
// attribute, "sampleFlag" (bool, false until configured), is kept for whoever asks for it.
class ImageInputPlugin : public NodePluginInterface {
public:
    static const char* const kTypeName;
    static const char* const kCategory;
    static const char* const kSampleFlagAttribute;

    ImageInputPlugin();
    ~ImageInputPlugin() override;

    // 6
    int getFeatureLevel() override;
    std::vector<const char*> getNodeTypes() override;
    // Always null: there is no GPU implementation.
    Node* createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* contextSource) override;
    // An ImageInputCpuNode for "ImageInput", null for any other type.
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
    bool hasGpuImplementation(const std::string& type) override;
    // True for any type name.
    bool hasCpuImplementation(const std::string& type) override;
    // "InputImage", "Width", "Height", "ColorPlanes" for "ImageInput".
    void getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) override;
    // Appends the out port "out" for any type; no in ports.
    void getPortNames(const std::string& type, std::vector<std::string>& inNames,
                      std::vector<std::string>& outNames) override;
    // 1.0.0.1 for "ImageInput", 0.0.0.0 otherwise.
    void getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) override;
    // "sampleFlag": a bool; anything else: empty.
    boost::any getAuxObject(const std::string& attribute) override;
    // "sampleFlag" takes a bool value; other values and attributes are ignored. Always succeeds.
    ErrorValue configure(const std::string& attribute, boost::any value) override;
    std::vector<std::string> getCategories(const std::string& type) override;
    bool getTypeFlag(const std::string& type) override;

private:
    bool mSampleFlag;
};
