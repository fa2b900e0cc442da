#pragma once

#include "nodegraph/NodeImgProc.h"
#include "nodegraph/NodePortImg.h"

// CPU node with the image in port "in" and the image out port "out", which can be disabled when the
// concrete class allows it ("disable" message).
//
// Contract of a concrete node: its constructor sets can-disable when it supports disabling and sets
// the in port's policy (DataAccessPropagate while disabled, else its working policy, which
// getDataAccessPolicy returns too). Its process calls processIfDisabled and stops when disabled;
// otherwise it runs the base process first when it has an init of its own, reads the input, writes
// into the input's planes when the in port's copy mark is clear and its policy is not
// DataAccessReadOnly (else into an image of its own, adjusted with the node's alignment and
// allocator), then sets the out port's metadata from the input's and clears its dirty flag.
class NodeImgProcMonadic : public NodeImgProc {
public:
    NodeImgProcMonadic(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                       const Vexa::Memory::MemAllocator* allocator);
    ~NodeImgProcMonadic() override;

    // [("in" id, "out" id)]
    PortDependencyList getPortDependencies() override;
    // "out"; any other name is logged and thrown ("Out port with ID '%s' not found in node %s").
    NodePortOut* getOutPort(const std::string& name) override;
    // "in"; any other name is logged and thrown ("In port with ID '%s' not found").
    NodePortIn* getInPort(const std::string& name) override;
    void setDirty() override;
    // Knows "disable" (bool); every other message is unknown (code 1).
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    void reparentPorts(Node* newOwner) override;

    // The in port's policy while the node is enabled.
    virtual DataAccessPolicy getDataAccessPolicy() = 0;

    bool isDisabled() const { return mDisabled; }
    bool canDisable() const { return mCanDisable; }

    // The pass-through of a disabled node: the out image shares the input's planes (no pixels are
    // copied), its dirty flag is cleared and its metadata becomes a copy of the input's. Throws when
    // the node is not disabled or the in port's policy is not DataAccessPropagate.
    void processIfDisabled();
    // What a row stage's endRows does with a failed frame (see RowStage): the out port is dirty
    // again, and the failure is logged ("process failed: ...") and thrown with "Processing failed in
    // node <id>" in front, as process throws it.
    [[noreturn]] void failRows(ErrorValue failure);

    NodePortInImg& inPort() { return mInPort; }
    NodePortOutImg& outPort() { return mOutPort; }

protected:
    void setCanDisable(bool canDisable) { mCanDisable = canDisable; }
    void setDisabled(bool disabled) { mDisabled = disabled; }

private:
    NodePortInImg mInPort;
    NodePortOutImg mOutPort;
    bool mDisabled;
    bool mCanDisable;
};
