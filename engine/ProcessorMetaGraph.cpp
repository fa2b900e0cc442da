/*
 * Runs a graph of MetaNodes frame by frame, with an OpenGL context where one is available.
 * createNode and connectNodes build the graph. connectNodes also decides where a TransitionNode
 * must stand between an image side and a texture side, and disconnectNodes looks that node up
 * again through the same derived identifier. process makes the context current, leaves the frame
 * to ProcessorIpGraph and then honours the pause counter. dispatchOutput collects the render
 * targets from CPU images or GPU textures and hands them to finishDispatch. The transition nodes
 * are owned here, in mTransitionNodes, while mGraph refers to them too, so both must be updated
 * together.
 */
#include "engine/ProcessorMetaGraph.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/InputManager.h"
#include "engine/NodeFactory.h"
#include "engine/OutImages.h"
#include "engine/OutputObserver.h"
#include "engine/RenderOutput.h"
#include "engine/RenderOutputSet.h"
#include "engine/RenderOutputSink.h"
#include "engine/ScriptManager.h"
#include "foundation/HighPerfTimer.h"
#include "gl/GlHeaders.h"
#include "imagelib/IlvanImgWriteFileOpJpeg.h"
#include "imagelib/Img.h"
#include "imagelib/Thumbnail.h"
#include "nodegraph/MetaNode.h"
#include "nodegraph/NodePortImg.h"
#include "nodegraph/NodePortTexture.h"
#include "nodegraph/TransitionNode.h"

namespace {

// Stops the timer as a side effect, so a timer gives one reading per start().
double milliseconds(Vexa::HighPerfTimer& timer) { return timer.stop() * 1000.0; }

// Returns the error instead of throwing it, because createNode reports it as a result while
// requireMetaNode throws it.
ErrorValue notAMetaNode(const std::string& type) {
    return ErrorValue(
        "Internal error: Node of type '%s' is not of type MetaNode. If you have more in or out ports in your node "
        "than the base class provides, you have to reimplement Node::reparentPorts() and reparent your own ports and "
        "call reparentPorts() of your base class.",
        type.c_str());
}

// The node's type name as its identifier carries it.
std::string typeOf(const Node* node) { return node == nullptr ? std::string() : node->getId().getPrefix(); }

}  // namespace

// Construction succeeds with or without a context. A missing source, a missing manager and a
// refused request all leave a usable object, and at most a debug message tells them apart.
ProcessorMetaGraph::ProcessorMetaGraph(NodeFactory* nodeFactory, DataSourceFactory* dataSourceFactory,
                                       ImageLuMaLuFactory* luMaLuFactory, NodeParameterStore* parameterStore,
                                       DataSourceParameterTable* dataSourceParameters, ScriptManager* scriptManager,
                                       InputManager* inputManager, PerformanceMonitor* performanceMonitor,
                                       FileOutputManager* fileOutputManager, NodeComHub* hub,
                                       Orvik::ImgAlignment alignment, const Vexa::Memory::MemAllocator* allocator,
                                       GlContextSource* contextSource)
    : ProcessorIpGraph(nodeFactory, dataSourceFactory, luMaLuFactory, parameterStore, dataSourceParameters,
                       scriptManager, inputManager, performanceMonitor, fileOutputManager, hub, alignment, allocator),
      kelmoCtxThread(contextSource),
      mPauseCounter(0),
      mTransitionNodes() {
    if (getContextSource() == nullptr) {
        return;
    }
    logDebug("ctor: (MetaGraph) Requesting OpenGL context");
    GlContextManager* manager = contextManager();
    if (manager == nullptr) {
        logDebug("ctor: (MetaGraph) The OpenGL context source has no context manager");
        return;
    }
    // The processor is built without a context when none can be had.
    const ErrorValue err = manager->requestContext(this);
    // A refused request is not remembered. process calls makeCurrent for every frame and returns
    // its error, so a context that is still unusable shows up there.
    if (err.isError()) {
        logDebug(err.getMsg());
    }
}

ProcessorMetaGraph::~ProcessorMetaGraph() {
    if (GlContextManager* manager = contextManager()) {
        logDebug("dtor: (MetaGraph) Releasing OpenGL context");
        const ErrorValue err = manager->releaseContext(this);
        if (err.isError()) {
            logError(err.getMsg());
        }
    }
    // Inside a destructor this call resolves to this class's clear(). The base destructor could no
    // longer reach it, so without this line the transition nodes would leak.
    clear();
}

// Null means either that there is no context source or that the source has no manager. Callers
// treat both alike and use the result as their test for whether any context work is to be done.
GlContextManager* ProcessorMetaGraph::contextManager() const {
    GlContextSource* source = getContextSource();
    return source == nullptr ? nullptr : source->getContextManager();
}

// Built from the consumer's side only, since an in port is fed by one producer. For a child of
// type "Blur" with id "b1" and in port "in" the result is ("Transition", "Blur_b1_in").
// connectNodes and disconnectNodes must derive the same value, otherwise the node would not be
// found for removal.
ElementIdHashedString ProcessorMetaGraph::transitionId(const Node* child, const std::string& inPort) {
    return ElementIdHashedString("Transition", child->getId().getPrefix() + "_" + child->getId().getName() + "_" + inPort);
}

// A null node takes the same path as one of the wrong type: dynamic_cast yields null, typeOf gives
// an empty string, and the error names the type ''.
MetaNode* ProcessorMetaGraph::requireMetaNode(Node* node) {
    MetaNode* meta = dynamic_cast<MetaNode*>(node);
    if (meta == nullptr) {
        throw notAMetaNode(typeOf(node));
    }
    return meta;
}

ErrorValue ProcessorMetaGraph::process(const ImageDefinition& request) {
    logDebug("process: (MetaGraph) Processing image number %d", request.getImageNumber());
    if (GlContextManager* manager = contextManager()) {
        logDebug("process: (MetaGraph) Using OpenGL context");
        // The context must be current on the calling thread before any node runs. On failure the
        // frame is not processed at all and the pause below is not reached.
        const ErrorValue err = manager->makeCurrent(this);
        if (err.isError()) {
            return err;
        }
    }
    logDebug("process: (MetaGraph) Calling ProcessorIpGraph::process");
    const ErrorValue result = ProcessorIpGraph::process(request);
    logDebug("process: (MetaGraph) Let's see if i should pause...");
    // Polls once per millisecond, after the frame's work is done but before its result is
    // returned, so a pause also delays the caller. The counter is atomic because another thread
    // has to lower it while this one waits here. Zero and negative values do not wait.
    while (mPauseCounter > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    logDebug("process: (MetaGraph) Happily resuming processing...");
    return result;
}

// Creates the node, checks it, and only then enters it into the records. Every refusal happens
// before addRecord, so a failed call leaves no trace in the graph, with isRoot false and node
// null.
ErrorValue ProcessorMetaGraph::createNode(const std::string& type, const std::string& id, bool& isRoot, Node*& node) {
    isRoot = false;
    node = nullptr;
    if (mNodeFactory == nullptr) {
        return ErrorValue("No node factory");
    }
    Node* created = nullptr;
    const ErrorValue err = mNodeFactory->createNode(type, id, getContextSource(), mAlignment, mAllocator.get(), created);
    // Takes ownership before the error is looked at, so a node that was created is deleted on each
    // early return below, even when the factory reports an error along with it.
    std::unique_ptr<Node> owned(created);
    if (err.isError()) {
        return err;
    }
    MetaNode* meta = dynamic_cast<MetaNode*>(owned.get());
    if (meta == nullptr) {
        return notAMetaNode(type);
    }

    // A port the meta node hands out must be its own: the graph keys ports by their owner.
    const NodeTypeInfo info = mNodeFactory->getNodeInfo(type);
    // The type's declared port names are the checklist. A lookup that throws counts the same as
    // one that returns null, so a missing port and a port with another owner end in the same
    // message.
    for (const std::string& name : info.inPortNames) {
        NodePortIn* port = nullptr;
        try {
            port = meta->getInPort(name);
        } catch (const ErrorValue&) {
            port = nullptr;
        }
        if (port == nullptr || port->getOwner() != meta) {
            return ErrorValue(
                "Inport '%s' of node type '%s' has not been reparented. Implement Node::reparentPorts().",
                name.c_str(), type.c_str());
        }
    }
    for (const std::string& name : info.outPortNames) {
        NodePortOut* port = nullptr;
        try {
            port = meta->getOutPort(name);
        } catch (const ErrorValue&) {
            port = nullptr;
        }
        if (port == nullptr || port->getOwner() != meta) {
            return ErrorValue(
                "Outport '%s' of node type '%s' has not been reparented. Implement Node::reparentPorts().",
                name.c_str(), type.c_str());
        }
    }

    // The key uses the requested type and id. Creating ("Blur", "b1") twice fails the second time:
    // the first record stays as it is and the new node is freed by owned.
    const ElementIdHashedString key(type, id);
    if (NodeRecord* existing = findRecord(key)) {
        // One node per identifier hash; a second one would replace (and delete) the first.
        return ErrorValue("Node %s has the same identifier hash as node %s", key.toString().c_str(),
                          existing->node ? existing->node->getId().toString().c_str() : "");
    }

    meta->setPerformanceMonitor(mPerformanceMonitor);
    meta->setFileOutputManager(mFileOutputManager);
    meta->setComHubLink(mHubLink.hub);
    // The answer decides whether the node counts as a root. It goes both into the record and to
    // the caller, so the two cannot differ.
    const bool root = meta->setRootNodeSource(mInputManager);

    std::unique_ptr<NodeRecord> record(new NodeRecord());
    record->type = type;
    // Ownership moves to the record here. The raw pointer meta stays valid, since the node itself
    // does not move.
    record->node = std::move(owned);
    record->isRoot = root;
    addRecord(key, std::move(record));
    applyDefaultParameters(meta->getId());

    isRoot = root;
    node = meta;
    return ErrorValue();
}

// Connects in two layers: the meta nodes in mGraph, and below them the ports of their CPU and GPU
// implementations. Failures are thrown; a returned value always means success.
ErrorValue ProcessorMetaGraph::connectNodes(Node* child, ConnectionRecord record) {
    logDebug("connectNodes: Node '%s' inport '%s' is connected to node '%s' outport '%s'",
             child->getId().toString().c_str(), record.inPort.c_str(), record.parent.toString().c_str(),
             record.outPort.c_str());
    const ElementIdHashedString id = transitionId(child, record.inPort);
    // An in port must be disconnected before it is connected again. A transition node still
    // registered under this identifier would otherwise be joined by a second one with the same
    // key.
    if (TransitionNode* leftover = dynamic_cast<TransitionNode*>(mGraph.findNode(id))) {
        throw ErrorValue("internal error: Found leftover TransitionNode '%s'", leftover->getId().toString().c_str());
    }
    MetaNode* childMeta = requireMetaNode(child);
    NodeRecord* parentRecord = findRecord(record.parent);
    if (parentRecord == nullptr || !parentRecord->node) {
        throw ErrorValue("Node %s not found", record.parent.toString().c_str());
    }
    MetaNode* parentMeta = requireMetaNode(parentRecord->node.get());

    // The first test wins when both match. A CPU-only parent with a GPU-only child takes the first
    // branch and needs a transition if its CPU port delivers an image. If both nodes have both
    // implementations, the first branch is taken as well and the second is not considered. Two
    // CPU-only nodes match neither and are connected directly. A port that carries neither image
    // nor texture, or that is not found, gets no transition.
    bool transition = false;
    if (parentMeta->hasCpuImplementation() && childMeta->hasGpuImplementation()) {
        NodePortOut* out = parentMeta->getOutPortOf(record.outPort, MetaNode::RenderCpu);
        transition = out != nullptr && out->getDataType().getKind() == DataType::Image;
    } else if (parentMeta->hasGpuImplementation() && childMeta->hasCpuImplementation()) {
        NodePortOut* out = parentMeta->getOutPortOf(record.outPort, MetaNode::RenderGpu);
        transition = out != nullptr && out->getDataType().getKind() == DataType::Texture;
    }

    if (!transition) {
        mGraph.connect(parentMeta, record.outPort, childMeta, record.inPort);
        // With GPU code on both sides and no transition, the texture consumer is linked straight
        // to the producer's GPU port, in addition to the link between the meta nodes.
        if (parentMeta->hasGpuImplementation() && childMeta->hasGpuImplementation()) {
            NodePortIn* in = childMeta->getInPortOf(record.inPort, MetaNode::RenderGpu);
            NodePortOut* out = parentMeta->getOutPortOf(record.outPort, MetaNode::RenderGpu);
            if (in != nullptr && out != nullptr) {
                in->connect(out);
            }
        }
        return ErrorValue();
    }

    logDebug("connectNode: Inserting transition node in between");
    TransitionNode* node =
        new TransitionNode(id, getContextSource(), childMeta, parentMeta, mAlignment, mAllocator.get());
    // Listed before the graph connects it, so that clear() still frees the node if one of the
    // connect calls throws.
    mTransitionNodes.push_back(node);
    mGraph.connect(parentMeta, record.outPort, node, "in");
    mGraph.connect(node, "out", childMeta, record.inPort);

    // The implementations talk to the transition directly, whichever of them runs.
    const int32_t modes[] = {MetaNode::RenderGpu, MetaNode::RenderCpu};
    // Producer side: each implementation the parent has feeds the transition's in port of the same
    // mode. A CPU-only parent therefore fills just the CPU in port.
    for (int32_t mode : modes) {
        const bool parentHas =
            mode == MetaNode::RenderGpu ? parentMeta->hasGpuImplementation() : parentMeta->hasCpuImplementation();
        if (parentHas) {
            NodePortIn* in = node->getInPortFor(mode);
            NodePortOut* out = parentMeta->getOutPortOf(record.outPort, mode);
            if (in != nullptr && out != nullptr) {
                in->connect(out);
            }
        }
    }
    // Consumer side, the mirror image: each implementation the child has reads from the
    // transition's out port of its own mode. With a CPU-only parent and a GPU-only child, data
    // enters by the CPU in port and leaves by the GPU out port.
    for (int32_t mode : modes) {
        const bool childHas =
            mode == MetaNode::RenderGpu ? childMeta->hasGpuImplementation() : childMeta->hasCpuImplementation();
        if (childHas) {
            NodePortIn* in = childMeta->getInPortOf(record.inPort, mode);
            NodePortOut* out = node->getOutPortFor(mode);
            if (in != nullptr && out != nullptr) {
                in->connect(out);
            }
        }
    }
    return ErrorValue();
}

ErrorValue ProcessorMetaGraph::disconnectNodes(Node* child, ConnectionRecord record) {
    logDebug("disconnectNodes: Node '%s' inport '%s' gets disconnected from node '%s' outport '%s'",
             child->getId().toString().c_str(), record.inPort.c_str(), record.parent.toString().c_str(),
             record.outPort.c_str());
    logDebug("disconnectNode: Removing transition node in between");
    MetaNode* childMeta = requireMetaNode(child);
    NodeRecord* parentRecord = findRecord(record.parent);
    if (parentRecord == nullptr || !parentRecord->node) {
        throw ErrorValue("Node %s not found", record.parent.toString().c_str());
    }
    Node* parent = parentRecord->node.get();
    // Whether a transition exists is found by identifier, not by repeating the CPU and GPU test of
    // connectNodes. The answer thus depends on what was really inserted.
    TransitionNode* transition = dynamic_cast<TransitionNode*>(mGraph.findNode(transitionId(child, record.inPort)));
    if (transition == nullptr) {
        mGraph.disconnect(parent, record.outPort, childMeta, record.inPort);
        return ErrorValue();
    }
    mGraph.disconnect(parent, record.outPort, transition, "in");
    mGraph.disconnect(transition, "out", childMeta, record.inPort);
    // The child's implementation ports were linked to the transition itself. They are detached
    // first, so that none of them keeps a pointer to the node deleted below.
    if (childMeta->hasCpuImplementation()) {
        if (NodePortIn* in = childMeta->getInPortOf(record.inPort, MetaNode::RenderCpu)) {
            in->connect(nullptr);
        }
    }
    if (childMeta->hasGpuImplementation()) {
        if (NodePortIn* in = childMeta->getInPortOf(record.inPort, MetaNode::RenderGpu)) {
            in->connect(nullptr);
        }
    }
    // The graph entry and the list entry both go before the delete. A pointer left in the list
    // would be deleted a second time by deleteTransitionNodes.
    mGraph.deleteNode(transition);
    mTransitionNodes.remove(transition);
    delete transition;
    return ErrorValue();
}

// Throws when the node is null or not a MetaNode, so false always comes from the node itself.
bool ProcessorMetaGraph::getRootNode(Node* node) { return requireMetaNode(node)->getRootNode(); }

void ProcessorMetaGraph::deleteTransitionNodes() {
    for (TransitionNode* node : mTransitionNodes) {
        delete node;
    }
    // The pointers are dangling after the loop. Emptying the list makes a repeated clear(), such
    // as the one in the destructor, harmless here.
    mTransitionNodes.clear();
}

void ProcessorMetaGraph::clear() {
    // The graph forgets the transition nodes before they go, so it never holds a deleted node.
    mGraph.clear();
    deleteTransitionNodes();
    ProcessorIpGraph::clear();
}

// Visits the render targets once and picks the port type by where the node rendered. A preflight
// request records sizes only and touches no pixels for the observer. The error returns inside the
// loop leave before finishDispatch, so nothing collected up to then is passed on.
ErrorValue ProcessorMetaGraph::dispatchOutput(const ImageDefinition& request, const ErrorValue& runResult,
                                              const GraphRunStatistics& statistics) {
    // Only a processor that can own a context finishes GL work; without one no GL function is called.
    if (contextManager() != nullptr) {
        glFinish();
    }
    RenderOutputSet outputs(static_cast<uint32_t>(request.getImageNumber()), runResult, statistics);
    OutImages images;
    ErrorValue accumulated;
    bool deliver = false;

    for (const auto& target : mRenderTargets) {
        MetaNode* meta = dynamic_cast<MetaNode*>(target.first);
        if (meta == nullptr) {
            return ErrorValue(request.getImageNumber(), "internal error: Expected a MetaNode for generating output from");
        }
        NodePortOut* outPort = nullptr;
        try {
            outPort = meta->getOutPort(target.second);
        } catch (const ErrorValue&) {
            outPort = nullptr;
        }
        // A target whose port cannot be found is skipped, and the remaining targets are still
        // dispatched.
        if (outPort == nullptr) {
            continue;
        }
        if (mRenderOutputSink != nullptr) {
            Vexa::HighPerfTimer timer;
            timer.start();
            outputs.addRenderOutput(createRenderOutput(outPort));
            logDebug("dispatchOutput: BENCH factory creating output %.2f ms", milliseconds(timer));
        }
        // Joins node name and port name, for example "blur1.out". The preflight table and the
        // image set use the same key, so sizes and images can be matched.
        const std::string name = meta->getId().getName() + "." + outPort->getId().getName();

        if (meta->isRenderingOnCpu()) {
            NodePortOutImg* port = dynamic_cast<NodePortOutImg*>(outPort);
            if (port == nullptr) {
                continue;
            }
            Orvik::img<unsigned short>& image = port->getImage();
            if (request.isPreflight()) {
                const PreflightResult size{image.width(), image.height(), image.numPlanes()};
                mPreflightTable.insert(std::make_pair(name, size));
                continue;
            }
            if (mOutputObserver && image.numPlanes() > 0 && image.width() > 0) {
                // Becomes true only if at least one image was collected and the run succeeded.
                // runResult does not change in the loop, so it makes no difference which target
                // sets the flag last.
                deliver = !runResult.isError();
                images.setImg(name, image, port->getMetaData());
            }
            if (request.getThumbnailSize() > 0) {
                accumulated = writeThumbnail(request, image);
            }
        } else if (meta->isRenderingOnGpu()) {
            NodePortOutTexture* port = dynamic_cast<NodePortOutTexture*>(outPort);
            if (port == nullptr) {
                continue;
            }
            kelmo::Texture& texture = port->getTexture();
            if (request.isPreflight()) {
                const PreflightResult size{texture.getWidth(), texture.getHeight(), texture.getPlanes()};
                mPreflightTable.insert(std::make_pair(name, size));
                continue;
            }
            if (mOutputObserver) {
                // The image gets at most three planes: a texture with four yields three, a texture
                // with one yields one. Note the argument order of planes, height, width, unlike
                // the width-first order of PreflightResult.
                Orvik::img<unsigned short> image(std::min<int32_t>(texture.getPlanes(), 3), texture.getHeight(),
                                                 texture.getWidth(), mAlignment, *mAllocator);
                // Reading the texture back needs the context that process made current, and it is
                // done only when an observer wants the image.
                ErrorValue err = TransitionNode::transitionGpuCpu(texture, image);
                if (err.isError()) {
                    err.prependMsg("Error in transition from GPU to CPU");
                    return err;
                }
                deliver = !runResult.isError();
                images.setImg(name, image, port->getMetaData());
            }
        }
    }

    return finishDispatch(request, outputs, images, deliver, accumulated);
}
