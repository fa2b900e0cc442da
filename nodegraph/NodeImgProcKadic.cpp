#include "nodegraph/NodeImgProcKadic.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "nodegraph/PortLists.h"
#include "nodegraph/PortNaming.h"

NodeImgProcKadic::NodeImgProcKadic(int k, int m, ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                   const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProc(id, alignment, allocator) {
    for (int i = 0; i < k; ++i)
        mInPorts.emplace_back(new NodePortInImg(this, PortNaming::portName("in", i, k)));
    for (int i = 0; i < m; ++i)
        mOutPorts.emplace_back(new NodePortOutImg(this, PortNaming::portName("out", i, m)));
}

NodeImgProcKadic::~NodeImgProcKadic() {
    mInPorts.clear();
    mOutPorts.clear();
}

NodePortOut* NodeImgProcKadic::getOutPort(const std::string& name) {
    if (NodePortOut* port = PortLists::findByName(mOutPorts, name))
        return port;
    const ErrorValue err("Out port with ID '%s' not found", name.c_str());
    logError(err.getMsg());
    throw err;
}

NodePortIn* NodeImgProcKadic::getInPort(const std::string& name) {
    if (NodePortIn* port = PortLists::findByName(mInPorts, name))
        return port;
    const ErrorValue err("In port with ID '%s' not found", name.c_str());
    logError(err.getMsg());
    throw err;
}

void NodeImgProcKadic::setDirty() {
    PortLists::setAllDirty(mOutPorts);
}

NodeMsgResponse NodeImgProcKadic::receiveMsg(const NodeMessage& msg) {
    return NodeMsgHandlers::unknownMessage(*this, msg);
}

void NodeImgProcKadic::reparentPorts(Node* newOwner) {
    PortLists::setOwner(mInPorts, newOwner);
    PortLists::setOwner(mOutPorts, newOwner);
}

NodeImgProcDyadic::NodeImgProcDyadic(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProc(id, alignment, allocator), mIn0(this, "in0"), mIn1(this, "in1"), mOut(this, "out") {}

NodeImgProcDyadic::~NodeImgProcDyadic() {}

PortDependencyList NodeImgProcDyadic::getPortDependencies() {
    return PortDependencyList{PortDependency(mIn0.getId(), mOut.getId()), PortDependency(mIn1.getId(), mOut.getId())};
}

NodePortOut* NodeImgProcDyadic::getOutPort(const std::string& name) {
    if (name == mOut.getName())
        return &mOut;
    const ErrorValue err("Out port with ID '%s' not found in node %s", name.c_str(), getId().toString().c_str());
    logError(err.getMsg());
    throw err;
}

NodePortIn* NodeImgProcDyadic::getInPort(const std::string& name) {
    if (name == mIn0.getName())
        return &mIn0;
    if (name == mIn1.getName())
        return &mIn1;
    const ErrorValue err("In port with ID '%s' not found", name.c_str());
    logError(err.getMsg());
    throw err;
}

void NodeImgProcDyadic::setDirty() {
    mOut.setDirty(true);
}

NodeMsgResponse NodeImgProcDyadic::receiveMsg(const NodeMessage& msg) {
    return NodeMsgHandlers::unknownMessage(*this, msg);
}

void NodeImgProcDyadic::reparentPorts(Node* newOwner) {
    mIn0.setOwner(newOwner);
    mIn1.setOwner(newOwner);
    mOut.setOwner(newOwner);
}
