#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "engine/ProcessorIpGraph.h"
#include "gl/CtxThread.h"

class MetaNode;
class TransitionNode;

// The graph processor whose nodes are all MetaNodes: each node runs its CPU or GPU implementation,
// as its render mode says. On top of ProcessorIpGraph it
// - may own an OpenGL context (through its kelmoCtxThread base and the context source it is given),
//   requested at construction, made current at every frame and released at destruction;
// - puts a TransitionNode between a producer and a consumer of which one works on textures and the
//   other on images, and removes it again on disconnection;
// - dispatches image ports of nodes that render on the CPU and texture ports (read back into a
//   16-bit image) of nodes that render on the GPU;
// - waits after each frame while its pause counter is above 0.
//
// Without a context source no context is requested, made current or released and no GL function is
// called.
class ProcessorMetaGraph : public ProcessorIpGraph, public kelmoCtxThread {
public:
    // The arguments of ProcessorIpGraph, then the context source (not owned; null for none).
    ProcessorMetaGraph(NodeFactory* nodeFactory, DataSourceFactory* dataSourceFactory,
                       ImageLuMaLuFactory* luMaLuFactory, NodeParameterStore* parameterStore,
                       DataSourceParameterTable* dataSourceParameters, ScriptManager* scriptManager,
                       InputManager* inputManager, PerformanceMonitor* performanceMonitor,
                       FileOutputManager* fileOutputManager, NodeComHub* hub, Orvik::ImgAlignment alignment,
                       const Vexa::Memory::MemAllocator* allocator, GlContextSource* contextSource);
    ~ProcessorMetaGraph() override;

    ErrorValue process(const ImageDefinition& request) override;
    ErrorValue createNode(const std::string& type, const std::string& id, bool& isRoot, Node*& node) override;
    ErrorValue dispatchOutput(const ImageDefinition& request, const ErrorValue& runResult,
                              const GraphRunStatistics& statistics) override;
    void clear() override;
    // Both throw ErrorValue on failure.
    ErrorValue connectNodes(Node* child, ConnectionRecord record) override;
    ErrorValue disconnectNodes(Node* child, ConnectionRecord record) override;
    bool getRootNode(Node* node) override;

    // The processor never runs a thread loop of its own; only its context requests are used.
    void work() override {}

    // While above 0, process waits after the frame. Nothing in the engine changes it.
    void setPauseCounter(int32_t count) { mPauseCounter = count; }
    int32_t getPauseCounter() const { return mPauseCounter; }

    // The transition nodes in insertion order (owned by the processor).
    const std::list<TransitionNode*>& getTransitionNodes() const { return mTransitionNodes; }

    // Identifier of the transition node in front of the child's in port:
    // ("Transition", child type "_" child id "_" in port).
    static ElementIdHashedString transitionId(const Node* child, const std::string& inPort);

private:
    // The node as a MetaNode; throws the not-a-meta-node error otherwise.
    static MetaNode* requireMetaNode(Node* node);
    GlContextManager* contextManager() const;
    void deleteTransitionNodes();

    std::atomic<int32_t> mPauseCounter;
    std::list<TransitionNode*> mTransitionNodes;
};
