#pragma once
// Implementation nodes for the meta and transition node tests: recording CPU and GPU nodes with the
// ports "in" and "out", a GPU root that hands on an uploaded texture, and a GPU node that passes its
// input texture on.

#include <cstdint>
#include <string>
#include <vector>

#include "nodegraph/NodeGpuProc.h"
#include "nodegraph/NodeGpuProcRoot.h"
#include "nodegraph/NodeImgProcMonadic.h"

namespace metatest {

// What an implementation saw; outlives the node, so a test can see its deletion too.
struct Calls {
    int process = 0;
    int actions = 0;
    std::vector<std::string> messages;
    bool deleted = false;
};

// Answers "setGain" with code 0, the given tag as text and data changed; every other message goes to
// its base. process and executeAction only count (no GL call, no shader).
class RecordingCpuNode : public NodeImgProcMonadic {
public:
    RecordingCpuNode(const std::string& type, const std::string& name, Calls& calls, const char* tag = "cpu");
    ~RecordingCpuNode() override;
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    ErrorValue executeAction(const std::string& action) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

private:
    Calls& mCalls;
    const char* mTag;
};

class RecordingGpuNode : public NodeGpuProcMonadic {
public:
    RecordingGpuNode(const std::string& type, const std::string& name, GlContextSource* source, Calls& calls,
                     const char* tag = "gpu");
    ~RecordingGpuNode() override;
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    ErrorValue executeAction(const std::string& action) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

private:
    Calls& mCalls;
    const char* mTag;
};

// GPU root with the out port "out": process uploads the samples given last (packed texels of the
// given plane count) into its own texture, made once per size.
class GpuSourceNode : public NodeGpuProcRoot {
public:
    GpuSourceNode(const std::string& type, const std::string& name, GlContextSource* source);
    void setSamples(int width, int height, int planes, const std::vector<uint16_t>& samples);
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    void onInputManagerSet() override { ++managerSetCount; }
    bool hasNewInput() override { return newInput; }

    int managerSetCount = 0;
    bool newInput = true;

private:
    int mWidth = 0;
    int mHeight = 0;
    int mPlanes = 0;
    std::vector<uint16_t> mSamples;
    kelmo::Texture mTexture;
};

// GPU node that hands its input texture and metadata on.
class PassGpuNode : public NodeGpuProcMonadic {
public:
    PassGpuNode(const std::string& type, const std::string& name, GlContextSource* source);
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessPropagate; }
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
};

// Samples spread over the whole 16-bit range, 0 first and 65535 last.
std::vector<uint16_t> spread(size_t count);

} // namespace metatest
