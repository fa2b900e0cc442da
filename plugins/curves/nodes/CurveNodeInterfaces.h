#pragma once
// The node interfaces of the camera-curve types: each names its type, creates its CPU and GPU node,
// publishes its version, ports ("in", "out") and parameter definitions, and the allowed values of
// its "preset" or "colorSpace" parameter. The definition map is filled once by the constructor.

#include <array>
#include <string>
#include <vector>

#include "nodegraph/PluginConfigured.h"

class CurveNodeInterface : public NodeInterfaceConfigured {
public:
    typedef Node* (*CpuFactory)(ElementIdHashedString, const Orvik::ImgAlignment&, Vexa::Memory::MemAllocator*);
    typedef Node* (*GpuFactory)(ElementIdHashedString, GlContextSource*);

    std::string getTypeName() override { return mTypeName; }
    bool hasCpuImplementation() override { return true; }
    bool hasGpuImplementation() override { return true; }
    void getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames) override;
    // Null when the node cannot be allocated.
    Node* createGpuNode(ElementIdHashedString id, GlContextSource* contextSource) override;
    // The alignment record is checked (an invalid one throws its ErrorValue) before the node is made.
    Node* createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override;
    std::vector<std::string> getParameterValues(const std::string& parameter) override;
    const char* getParameterDescription(const std::string&) override { return nullptr; }
    void getVersion(int& major, int& minor, int& patch, int& build) override;
    std::vector<std::string> getCategories() override { return {}; }
    bool getTypeFlag() override { return true; }

protected:
    // valuesParameter: the one parameter with allowed values ("" for none).
    CurveNodeInterface(std::string typeName, std::array<int, 4> version,
                       std::initializer_list<const MessageParameter*> definitions, std::string valuesParameter,
                       std::vector<std::string> values, CpuFactory cpu, GpuFactory gpu);

private:
    std::string mTypeName;
    std::array<int, 4> mVersion;
    std::string mValuesParameter;
    std::vector<std::string> mValues;
    CpuFactory mCpu;
    GpuFactory mGpu;
};

class CevraNodeInterface : public CurveNodeInterface {
public:
    CevraNodeInterface();
};

class Cevrav3NodeInterface : public CurveNodeInterface {
public:
    Cevrav3NodeInterface();
};

class ToneMapCurveNodeInterface : public CurveNodeInterface {
public:
    ToneMapCurveNodeInterface();
};

class ToneMapCurveV3NodeInterface : public CurveNodeInterface {
public:
    ToneMapCurveV3NodeInterface();
};

class Camera2VideoCurveNodeInterface : public CurveNodeInterface {
public:
    Camera2VideoCurveNodeInterface();
};

// Publishes the version-3 parameter list, but creates the camera-to-video nodes of the version-1
// model: a message only this list names gets the node's "unknown message" reply.
class Camera2VideoCurveV3NodeInterface : public CurveNodeInterface {
public:
    Camera2VideoCurveV3NodeInterface();
};

class GammaCurveV3NodeInterface : public CurveNodeInterface {
public:
    GammaCurveV3NodeInterface();
};

// The two quantisation types share their parameters; they differ in name and direction.
class QLutNodeInterfaceBase : public CurveNodeInterface {
protected:
    QLutNodeInterfaceBase(std::string typeName, CpuFactory cpu, GpuFactory gpu);
};

class QLut16to12NodeInterface : public QLutNodeInterfaceBase {
public:
    QLut16to12NodeInterface();
};

class QLut12to16NodeInterface : public QLutNodeInterfaceBase {
public:
    QLut12to16NodeInterface();
};
