#include "nodegraph/NodeImgProcMonadic.h"

#include "nodegraph/NodeMsgHandlers.h"

NodeImgProcMonadic::NodeImgProcMonadic(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                       const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProc(id, alignment, allocator),
      mInPort(this, "in"),
      mOutPort(this, "out"),
      mDisabled(false),
      mCanDisable(false) {}

NodeImgProcMonadic::~NodeImgProcMonadic() {}

PortDependencyList NodeImgProcMonadic::getPortDependencies() {
    return PortDependencyList{PortDependency(mInPort.getId(), mOutPort.getId())};
}

NodePortOut* NodeImgProcMonadic::getOutPort(const std::string& name) {
    if (name == mOutPort.getName())
        return &mOutPort;
    const ErrorValue err("Out port with ID '%s' not found in node %s", name.c_str(), getId().toString().c_str());
    logError(err.getMsg());
    throw err;
}

NodePortIn* NodeImgProcMonadic::getInPort(const std::string& name) {
    if (name == mInPort.getName())
        return &mInPort;
    const ErrorValue err("In port with ID '%s' not found", name.c_str());
    logError(err.getMsg());
    throw err;
}

void NodeImgProcMonadic::setDirty() {
    mOutPort.setDirty(true);
}

NodeMsgResponse NodeImgProcMonadic::receiveMsg(const NodeMessage& msg) {
    return NodeMsgHandlers::disableMessage(
        *this, msg, {mDisabled, mCanDisable, mInPort, mOutPort, [this] { return getDataAccessPolicy(); }});
}

void NodeImgProcMonadic::reparentPorts(Node* newOwner) {
    mInPort.setOwner(newOwner);
    mOutPort.setOwner(newOwner);
}

void NodeImgProcMonadic::failRows(ErrorValue failure) {
    mOutPort.setDirty(true);
    logError("process failed: %s", failure.getMsg().c_str());
    throw failure.prependMsg("Processing failed in node %s", getId().toString().c_str());
}

void NodeImgProcMonadic::processIfDisabled() {
    if (!mDisabled)
        throw ErrorValue("NodeImgProcMonadic: internal error: processIfDisabled() called but node is not disabled.");
    const DataAccessPolicy policy = mInPort.getDataAccessPolicy();
    if (policy != DataAccessPropagate)
        throw ErrorValue("NodeImgProcMonadic::processIfDisabled() internal error: in port data access policy is %d != "
                         "DataAccessPropagate",
                         static_cast<int>(policy));
    mOutPort.setImage(mInPort.getImage());
    mOutPort.setMetaData(mInPort.getMetaData());
}
