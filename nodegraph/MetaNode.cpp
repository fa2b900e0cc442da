/*
 * Routes node operations to a CPU or a GPU implementation according to mRenderMode and keeps the
 * idle one ready for a switch. Work and port lookups reach the active side, while dirty marks,
 * managers, links and ordinary messages reach both. A "rendermode" message goes through
 * setRenderMode, which changes the mode and then marks the new side and its producers dirty. As
 * long as one implementation exists, the mode settles on a side that is present, so the internal
 * errors thrown here arise only when both are absent.
 */
#include "nodegraph/MetaNode.h"

#include <typeinfo>

#include "nodegraph/NodeGpuProcRoot.h"
#include "nodegraph/NodeImgProcRoot.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "nodegraph/NodePort.h"

MetaNode::MetaNode(ElementIdHashedString id, Node* cpuImplementation, Node* gpuImplementation)
    : Node(id), mCpu(cpuImplementation), mGpu(gpuImplementation), mRenderMode(RenderNone) {
    // The ports are handed over here because the graph identifies a port's owner through the port
    // itself; either pointer may be null.
    if (mCpu)
        mCpu->reparentPorts(this);
    if (mGpu)
        mGpu->reparentPorts(this);
    // With neither implementation the mode is 0, which the tests against RenderCpu below treat
    // like the GPU side, so such a node reports the missing GPU implementation.
    mRenderMode = mCpu ? RenderCpu : mGpu ? RenderGpu : RenderNone;
}

MetaNode::~MetaNode() {
    // Explicit resets delete the CPU side first; implicit member destruction would run in reverse
    // declaration order and delete the GPU side first.
    mCpu.reset();
    mGpu.reset();
}

// Shared by the port lookups, which need a node to ask and so throw where getPortDependencies
// settles for an empty list.
Node& MetaNode::activeForProcess() const {
    Node* node = active();
    if (node == nullptr) {
        if (mRenderMode == RenderCpu)
            throw ErrorValue("internal error: Rendering on CPU requested without CPU implementation for node %s",
                             getId().toString().c_str());
        throw ErrorValue("internal error: Rendering on GPU requested without GPU implementation for node %s",
                         getId().toString().c_str());
    }
    return *node;
}

PortDependencyList MetaNode::getPortDependencies() {
    Node* node = active();
    return node != nullptr ? node->getPortDependencies() : PortDependencyList();
}

// The port is passed on unchanged, so it should be one obtained from the active implementation, as
// getOutPort returns.
void MetaNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    if (mRenderMode != RenderCpu) {
        logDebug("process: processing on GPU");
        if (!mGpu)
            throw ErrorValue("internal error: Rendering on GPU requested without GPU implementation for node %s",
                             getId().toString().c_str());
        mGpu->process(port, frameInfo);
    } else {
        logDebug("process: processing on CPU");
        if (!mCpu)
            throw ErrorValue("internal error: Rendering on CPU requested without CPU implementation for node %s",
                             getId().toString().c_str());
        mCpu->process(port, frameInfo);
    }
}

// Unlike a missing implementation, which throws, a failure of the action itself comes back in the
// ErrorValue of the implementation.
ErrorValue MetaNode::executeAction(const std::string& action) {
    if (mRenderMode != RenderCpu) {
        logDebug("executeAction: executing action on GPU");
        if (!mGpu)
            throw ErrorValue("internal error: Node action on GPU requested without GPU implementation for node %s",
                             getId().toString().c_str());
        return mGpu->executeAction(action);
    }
    logDebug("executeAction: executing action on CPU");
    if (!mCpu)
        throw ErrorValue("internal error: Node action on CPU requested without CPU implementation for node %s",
                         getId().toString().c_str());
    return mCpu->executeAction(action);
}

NodePortOut* MetaNode::getOutPort(const std::string& name) {
    return activeForProcess().getOutPort(name);
}

NodePortIn* MetaNode::getInPort(const std::string& name) {
    return activeForProcess().getInPort(name);
}

// The idle side is marked too, since it may be switched in later and must not count as up to date.
void MetaNode::setDirty() {
    if (mCpu)
        mCpu->setDirty();
    if (mGpu)
        mGpu->setDirty();
}

NodeMsgResponse MetaNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    reply.set(MsgHandled);
    if (msg.first == "rendermode") {
        try {
            // The any must hold exactly a std::string; a const char* literal does not match and
            // throws boost::bad_any_cast, which derives from std::bad_cast and lands in the first
            // handler.
            const std::string mode = boost::any_cast<std::string>(msg.second);
            if (mode == "gpu") {
                // Going from mode 1 to "gpu" with a GPU implementation present returns true and
                // reports changed data; sending "gpu" again finds mode 2 already set and reports
                // false.
                reply.setDataChanged(setRenderMode(RenderGpu));
            } else if (mode == "cpu") {
                reply.setDataChanged(setRenderMode(RenderCpu));
            } else {
                reply.set(MsgInvalidData, "%s: Unknown render mode '%s'", getId().toString().c_str(), mode.c_str());
            }
        } catch (const std::bad_cast& e) {
            // A fresh response drops the handled code and any change flags, which set with a new
            // code would not clear.
            reply = NodeMsgResponse();
            reply.set(MsgInvalidData, "%s: invalid data type %s in message '%s' (%s).", getId().toString().c_str(),
                      NodeMsgHandlers::heldTypeName(msg.second).c_str(), msg.first.c_str(), e.what());
        } catch (...) {
            reply = NodeMsgResponse();
            reply.set(MsgInvalidData, "%s: unknown data type %s in message '%s'.", getId().toString().c_str(),
                      NodeMsgHandlers::heldTypeName(msg.second).c_str(), msg.first.c_str());
        }
        return reply;
    }
    // Both implementations hear every message, the CPU one first; the reply is the one of the
    // implementation in use, or the handled reply when that one does not exist.
    if (mRenderMode == RenderCpu) {
        if (mCpu) reply = mCpu->receiveMsg(msg);
        if (mGpu) mGpu->receiveMsg(msg);
    } else {
        if (mCpu) mCpu->receiveMsg(msg);
        if (mGpu) reply = mGpu->receiveMsg(msg);
    }
    return reply;
}

void MetaNode::reparentPorts(Node*) {}

// Node::asRowStage would cast this wrapper rather than the implementation inside it, hence the
// forwarding.
RowStage* MetaNode::asRowStage() {
    return mRenderMode == RenderCpu && mCpu ? mCpu->asRowStage() : nullptr;
}

// The idle side needs the manager as well, because setRenderMode hands nothing over when it
// switches.
void MetaNode::setFileOutputManager(FileOutputManager* manager) {
    if (mCpu)
        mCpu->setFileOutputManager(manager);
    if (mGpu)
        mGpu->setFileOutputManager(manager);
}

void MetaNode::setPerformanceMonitor(PerformanceMonitor* monitor) {
    if (mCpu)
        mCpu->setPerformanceMonitor(monitor);
    if (mGpu)
        mGpu->setPerformanceMonitor(monitor);
}

void MetaNode::setComHubLink(NodeComHub* link) {
    if (mCpu)
        mCpu->setComHubLink(link);
    if (mGpu)
        mGpu->setComHubLink(link);
}

// Picks the side from the argument and not from mRenderMode, so ports of the idle implementation
// can be reached without switching.
NodePortIn* MetaNode::getInPortOf(const std::string& name, int32_t renderMode) {
    Node* node = renderMode == RenderCpu ? mCpu.get() : mGpu.get();
    return node != nullptr ? node->getInPort(name) : nullptr;
}

NodePortOut* MetaNode::getOutPortOf(const std::string& name, int32_t renderMode) {
    Node* node = renderMode == RenderCpu ? mCpu.get() : mGpu.get();
    return node != nullptr ? node->getOutPort(name) : nullptr;
}

void MetaNode::markInputsDirty(Node& implementation) {
    implementation.setDirty();
    // Marking the implementation alone would leave its producers as they were, so the output port
    // feeding each connected input is marked dirty too; unconnected inputs are skipped.
    for (const PortDependency& dependency : implementation.getPortDependencies()) {
        NodePortIn* in = implementation.getInPort(dependency.first.getName());
        if (in != nullptr && in->getConnectedPort() != nullptr)
            in->getConnectedPort()->setDirty(true);
    }
}

bool MetaNode::setRenderMode(int32_t mode) {
    // Asking for the current mode must cost nothing, so this returns before anything is marked
    // dirty.
    if (mode == mRenderMode)
        return false;
    if (mode == RenderCpu) {
        if (!mCpu) {
            // If a GPU implementation exists, mode 2 was active already, so nothing new takes over
            // and no inputs are marked.
            mRenderMode = RenderGpu;
            return true;
        }
        mRenderMode = RenderCpu;
        markInputsDirty(*mCpu);
        return true;
    }
    if (mode == RenderGpu) {
        if (!mGpu) {
            mRenderMode = RenderCpu;
            return true;
        }
        mRenderMode = RenderGpu;
        markInputsDirty(*mGpu);
        return true;
    }
    // Other values, 0 included, leave the mode alone, so RenderNone can only be the starting
    // state.
    return false;
}

bool MetaNode::setRootNodeSource(RootInputSource* inputManager) {
    bool root = false;
    // The cast yields null for an absent implementation as well as for one that is no root, so
    // both cases are skipped. Both sides are served whatever the mode, and the manager is stored
    // before onInputManagerSet runs so that the callback can use it.
    if (auto* cpuRoot = dynamic_cast<NodeImgProcRoot*>(mCpu.get())) {
        cpuRoot->setInputManager(inputManager);
        cpuRoot->onInputManagerSet();
        root = true;
    }
    if (auto* gpuRoot = dynamic_cast<NodeGpuProcRoot*>(mGpu.get())) {
        gpuRoot->setInputManager(inputManager);
        gpuRoot->onInputManagerSet();
        root = true;
    }
    return root;
}

bool MetaNode::getRootNode() {
    // An absent active implementation also gives null here and throws the same error. The result
    // tells whether the root has new input; no node is returned.
    auto* root = dynamic_cast<RootNode*>(active());
    if (root == nullptr)
        throw ErrorValue("Can haz no RootNode");
    return root->hasNewInput();
}
