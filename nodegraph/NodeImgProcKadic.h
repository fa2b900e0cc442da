#pragma once

#include <memory>
#include <vector>

#include "nodegraph/NodeImgProc.h"
#include "nodegraph/NodePortImg.h"

// CPU node with k image in ports and m image out ports, named "in" / "out" when there is one,
// else "in0", "in1", ... / "out0", "out1", ... in creation order. The concrete class gives the port
// dependencies.
class NodeImgProcKadic : public NodeImgProc {
public:
    NodeImgProcKadic(int k, int m, ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                     const Vexa::Memory::MemAllocator* allocator);
    // Deletes the in ports, then the out ports.
    ~NodeImgProcKadic() override;

    // By name over the out ports; no match is logged and thrown ("Out port with ID '%s' not found").
    NodePortOut* getOutPort(const std::string& name) override;
    // By name over the in ports; no match is logged and thrown ("In port with ID '%s' not found").
    NodePortIn* getInPort(const std::string& name) override;
    void setDirty() override;
    // Knows no message: code 1 for every one.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    void reparentPorts(Node* newOwner) override;

    int getNumInPorts() const { return static_cast<int>(mInPorts.size()); }
    int getNumOutPorts() const { return static_cast<int>(mOutPorts.size()); }
    NodePortInImg* getInPortAt(int i) const { return mInPorts.at(static_cast<size_t>(i)).get(); }
    NodePortOutImg* getOutPortAt(int i) const { return mOutPorts.at(static_cast<size_t>(i)).get(); }

private:
    std::vector<std::unique_ptr<NodePortInImg>> mInPorts;
    std::vector<std::unique_ptr<NodePortOutImg>> mOutPorts;
};

// CPU node with the image in ports "in0" and "in1" and the image out port "out". The concrete class
// sets its in ports' policies.
class NodeImgProcDyadic : public NodeImgProc {
public:
    NodeImgProcDyadic(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                      const Vexa::Memory::MemAllocator* allocator);
    ~NodeImgProcDyadic() override;

    // [("in0" id, "out" id), ("in1" id, "out" id)]
    PortDependencyList getPortDependencies() override;
    // "out"; any other name is logged and thrown ("Out port with ID '%s' not found in node %s").
    NodePortOut* getOutPort(const std::string& name) override;
    // "in0", "in1"; any other name is logged and thrown ("In port with ID '%s' not found").
    NodePortIn* getInPort(const std::string& name) override;
    void setDirty() override;
    // Knows no message: code 1 for every one.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    void reparentPorts(Node* newOwner) override;

    NodePortInImg& inPort0() { return mIn0; }
    NodePortInImg& inPort1() { return mIn1; }
    NodePortOutImg& outPort() { return mOut; }

private:
    NodePortInImg mIn0;
    NodePortInImg mIn1;
    NodePortOutImg mOut;
};
