#pragma once

#include <memory>
#include <vector>

#include "gl/CtxThread.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodePortTexture.h"

// Base of the GPU nodes: the context source handed to every texture the node's out ports create
// (not owned). GPU nodes run only on a thread with a current OpenGL context. Overrides nothing of
// Node.
class NodeGpuProc : public Node {
public:
    NodeGpuProc(ElementIdHashedString id, GlContextSource* source);
    ~NodeGpuProc() override;

    GlContextSource* getContextSource() const { return mContextSource; }

private:
    GlContextSource* mContextSource;
};

// GPU node with k texture in ports and m texture out ports, named as the CPU k-input node names
// them ("in" / "out" for a single one, else "in0", "in1", ... and "out0", ...). The concrete class
// gives the port dependencies.
class NodeGpuProcKadic : public NodeGpuProc {
public:
    NodeGpuProcKadic(int k, int m, ElementIdHashedString id, GlContextSource* source);
    // Deletes the in ports, then the out ports.
    ~NodeGpuProcKadic() override;

    // Node::init, then loads the GL entry points for the context current on the calling thread; a
    // failure there is left to the subclass's shader build to report.
    void init() override;
    // By name over the out ports; no match is logged and thrown
    // ("Out port with ID '%s' not found in node %s").
    NodePortOut* getOutPort(const std::string& name) override;
    // By name over the in ports; no match is logged and thrown ("In port with ID '%s' not found").
    NodePortIn* getInPort(const std::string& name) override;
    void setDirty() override;
    // Knows no message: code 1 for every one.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    void reparentPorts(Node* newOwner) override;

    int getNumInPorts() const { return static_cast<int>(mInPorts.size()); }
    int getNumOutPorts() const { return static_cast<int>(mOutPorts.size()); }
    NodePortInTexture* getInPortAt(int i) const { return mInPorts.at(static_cast<size_t>(i)).get(); }
    NodePortOutTexture* getOutPortAt(int i) const { return mOutPorts.at(static_cast<size_t>(i)).get(); }

private:
    std::vector<std::unique_ptr<NodePortInTexture>> mInPorts;
    std::vector<std::unique_ptr<NodePortOutTexture>> mOutPorts;
};

// GPU node with the texture ports "in" and "out", which can be disabled when the concrete class
// allows it ("disable" message).
//
// Contract of a concrete node: its constructor sets can-disable and the in port's policy
// (DataAccessPropagate while disabled, else DataAccessReadOnly), which getDataAccessPolicy returns
// too. Its init calls the base init first, then builds its shader. Its process calls
// processIfDisabled and stops when disabled; else it runs the base process (so init has run), renders
// from the input texture into a texture of its own of the input's size and hands that to "out" with
// the input's metadata.
class NodeGpuProcMonadic : public NodeGpuProcKadic {
public:
    NodeGpuProcMonadic(ElementIdHashedString id, GlContextSource* source);
    ~NodeGpuProcMonadic() override;

    // [("in" id, "out" id)]
    PortDependencyList getPortDependencies() override;
    // Knows "disable" (bool); every other message is unknown (code 1).
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    // The in port's policy while the node is enabled.
    virtual DataAccessPolicy getDataAccessPolicy() = 0;

    bool isDisabled() const { return mDisabled; }
    bool canDisable() const { return mCanDisable; }

    // The pass-through of a disabled node: the out texture becomes a handle to the input's texture
    // (no GPU copy), its dirty flag is cleared and its metadata becomes a copy of the input's. Throws
    // when the node is not disabled or the in port's policy is not DataAccessPropagate.
    void processIfDisabled();

    NodePortInTexture& inPort() { return *mInPort; }
    NodePortOutTexture& outPort() { return *mOutPort; }

protected:
    void setCanDisable(bool canDisable) { mCanDisable = canDisable; }
    void setDisabled(bool disabled) { mDisabled = disabled; }

private:
    NodePortInTexture* mInPort;
    NodePortOutTexture* mOutPort;
    bool mDisabled;
    bool mCanDisable;
};
