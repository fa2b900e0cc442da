#pragma once
// Small fixtures of the node model tests: a capturing log output, concrete nodes built on the CPU
// bases the way the plug-ins build theirs, an input source with a registry, and images.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Logger.h"
#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/NodeImgProcRoot.h"
#include "support/CaptureOutput.h"

namespace nodetest {

using korvanetest::CaptureOutput;
using korvanetest::capture;

inline ElementIdHashedString nodeId(const std::string& type, const std::string& name) {
    return ElementIdHashedString(type, name);
}

// An image whose sample at (plane, row, column) is base + plane * 1000 + row * 100 + column.
Orvik::img<unsigned short> makeImage(int planes, int rows, int cols, unsigned short base = 0);
unsigned short sampleAt(const Orvik::img<unsigned short>& image, int plane, int row, int col);
const unsigned short* planeData(const Orvik::img<unsigned short>& image, int plane);

// A CPU node on the one-input base that writes 65535 - sample, following the contract of the
// concrete nodes: in place when allowed, else into an image of its own.
class InvertCpuNode : public NodeImgProcMonadic {
public:
    InvertCpuNode(const std::string& name, bool canDisable, DataAccessPolicy workingPolicy);

    DataAccessPolicy getDataAccessPolicy() override { return mWorkingPolicy; }
    void init() override;
    void process(NodePortOut* port, FrameInfo* frameInfo) override;

    int initCount() const { return mInitCount; }

private:
    DataAccessPolicy mWorkingPolicy;
    int mInitCount = 0;
};

// A node on the one-input base that never sets its in port's policy.
class NoPolicyCpuNode : public NodeImgProcMonadic {
public:
    explicit NoPolicyCpuNode(const std::string& name);
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }
};

// A CPU root node with one out port "out" that hands on the image it was given.
class SourceCpuNode : public NodeImgProcRootMonadic {
public:
    explicit SourceCpuNode(const std::string& name);

    void setSourceImage(const Orvik::img<unsigned short>& image) { mImage = image; }
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    void onInputManagerSet() override { ++mManagerSetCount; }
    bool hasNewInput() override { return false; }

    int managerSetCount() const { return mManagerSetCount; }

private:
    Orvik::img<unsigned short> mImage;
    int mManagerSetCount = 0;
};

// A registry of root inputs: root id hash -> item name -> port text.
class FakeInputSource : public RootInputSource {
public:
    void add(const ElementIdHashedString& root, const std::string& item, const std::string& port) {
        mRegistry[root.getHash()][item] = port;
    }
    bool hasInput(const ElementIdHashedString& rootId) const override;
    std::vector<std::string> getInput(const ElementIdHashedString& rootId) const override;
    std::string getPortData(const ElementIdHashedString& rootId, const std::string& item) const override;

private:
    std::map<uint32_t, std::map<std::string, std::string>> mRegistry;
};

// The engine's usual alignment and plain heap memory.
inline Orvik::ImgAlignment engineAlignment() { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }
const Vexa::Memory::MemAllocator* heap();

} // namespace nodetest
