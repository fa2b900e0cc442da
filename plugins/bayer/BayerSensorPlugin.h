#pragma once
// The "Bayer Sensor" plug-in: node types "debayering", "BayerPatternColors", "Bayering", "BayerProxy"
// and "BayerDeadPixel", each described and created by its own node interface.

#include <string>
#include <vector>

#include "nodegraph/PluginConfigured.h"

// What distinguishes the five interfaces: their type name, ports, version, which nodes exist and the
// allowed values of their parameters. Parameter maps are filled by the subclasses' constructors.
class BayerNodeInterface : public NodeInterfaceConfigured {
public:
    typedef Node* (*CpuFactory)(ElementIdHashedString, const Orvik::ImgAlignment&, Vexa::Memory::MemAllocator*);
    typedef Node* (*GpuFactory)(ElementIdHashedString, GlContextSource*);
    struct AllowedValues {
        std::string parameter;
        std::vector<std::string> values;
    };
    struct Description {
        std::string typeName;
        std::vector<std::string> inPorts;
        std::vector<std::string> outPorts;
        int version[4];
        CpuFactory cpu;
        GpuFactory gpu; // null: no GPU node
        std::vector<AllowedValues> allowed;
    };

    explicit BayerNodeInterface(Description description);
    ~BayerNodeInterface() override;

    std::string getTypeName() override;
    bool hasCpuImplementation() override;
    bool hasGpuImplementation() override;
    void getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames) override;
    Node* createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) override;
    // The alignment copy checks the record (an invalid one throws) before the node is allocated.
    Node* createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
    // Exact, case-sensitive name; empty for free parameters and unknown names.
    std::vector<std::string> getParameterValues(const std::string& parameter) override;
    const char* getParameterDescription(const std::string& parameter) override;
    void getVersion(int& major, int& minor, int& patch, int& build) override;
    std::vector<std::string> getCategories() override;
    // Every Bayer node type can be disabled.
    bool getTypeFlag() override;

private:
    Description mDescription;
};

class DeBayeringNodeInterface : public BayerNodeInterface {
public:
    DeBayeringNodeInterface();
};

class BayerPatternColorsNodeInterface : public BayerNodeInterface {
public:
    BayerPatternColorsNodeInterface();
};

class BayeringNodeInterface : public BayerNodeInterface {
public:
    BayeringNodeInterface();
};

class BayerProxyNodeInterface : public BayerNodeInterface {
public:
    BayerProxyNodeInterface();
};

class BayerDeadPixelNodeInterface : public BayerNodeInterface {
public:
    BayerDeadPixelNodeInterface();
};

class BayerSensorPlugin : public NodePluginInterfaceConfigured {
public:
    BayerSensorPlugin();
};
