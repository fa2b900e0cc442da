#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "nodegraph/Node.h"

class RootInputSource;

// A node that owns a CPU and a GPU implementation of the same node type (either may be absent) and
// forwards every operation to the one its render mode selects, so a graph can be rendered on the CPU
// or on the GPU node by node. The implementations' ports name the MetaNode as their owner, so the
// graph sees only the MetaNode. Both implementations receive every parameter message, so either can
// take over at any time; the render mode changes only through the "rendermode" message.
class MetaNode : public Node {
public:
    enum RenderMode : int32_t { RenderNone = 0, RenderCpu = 1, RenderGpu = 2 };

    // Takes ownership of both implementations and reparents their ports to this node. Starts on the
    // CPU when there is a CPU implementation, else on the GPU when there is a GPU one, else in mode 0.
    MetaNode(ElementIdHashedString id, Node* cpuImplementation, Node* gpuImplementation);
    // Deletes both implementations.
    ~MetaNode() override;

    // The active implementation's; empty when it is absent.
    PortDependencyList getPortDependencies() override;
    // Forwarded to the active implementation (the CPU one in mode 1, the GPU one otherwise). An
    // absent active implementation is an internal error, thrown.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    ErrorValue executeAction(const std::string& action) override;
    NodePortOut* getOutPort(const std::string& name) override;
    NodePortIn* getInPort(const std::string& name) override;
    // Both implementations, CPU first.
    void setDirty() override;
    // "rendermode" ("cpu" or "gpu") is handled here; every other message goes to the CPU and then to
    // the GPU implementation, and the active one's reply is returned. Problems with "rendermode" are
    // answered with code 2, never thrown.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Does nothing: the implementations' ports already name this node.
    void reparentPorts(Node* newOwner) override;
    // The CPU implementation's row stage while rendering on the CPU; null otherwise.
    RowStage* asRowStage() override;

    // Hands the file output manager to each present implementation; this node's own field stays null.
    virtual void setFileOutputManager(FileOutputManager* manager);
    // The same for the performance monitor and the hub link.
    void setPerformanceMonitor(PerformanceMonitor* monitor);
    void setComHubLink(NodeComHub* link);

    bool isRenderingOnCpu() const { return mRenderMode == RenderCpu; }
    bool isRenderingOnGpu() const { return mRenderMode == RenderGpu; }
    int32_t getRenderMode() const { return mRenderMode; }
    bool hasCpuImplementation() const { return mCpu != nullptr; }
    bool hasGpuImplementation() const { return mGpu != nullptr; }
    Node* getCpuImplementation() const { return mCpu.get(); }
    Node* getGpuImplementation() const { return mGpu.get(); }

    // The port of that name of the CPU implementation for mode 1, else of the GPU implementation;
    // null when that implementation is absent.
    NodePortIn* getInPortOf(const std::string& name, int32_t renderMode);
    NodePortOut* getOutPortOf(const std::string& name, int32_t renderMode);

    // Switches to mode 1 or 2; a side without implementation switches to the other side. The newly
    // active implementation and the producers of its inputs are marked dirty. True when the mode
    // asked for differs from the current one (and is 1 or 2), even when the switch fell back to the
    // side that was already active.
    bool setRenderMode(int32_t mode);

    // Stores the input manager in the root part of each implementation that is a root node (CPU:
    // NodeImgProcRoot, GPU: NodeGpuProcRoot) and tells it; true when at least one was a root.
    bool setRootNodeSource(RootInputSource* inputManager);
    // RootNode::hasNewInput of the active implementation; throws "Can haz no RootNode" when that is
    // no root node.
    bool getRootNode();

private:
    Node* active() const { return mRenderMode == RenderCpu ? mCpu.get() : mGpu.get(); }
    // The active implementation; throws the process-side internal error when it is absent.
    Node& activeForProcess() const;
    void markInputsDirty(Node& implementation);

    std::unique_ptr<Node> mCpu;
    std::unique_ptr<Node> mGpu;
    int32_t mRenderMode;
};
