#include "nodegraph/NodeGpuProc.h"

#include "gl/GlLoader.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "nodegraph/PortLists.h"
#include "nodegraph/PortNaming.h"

NodeGpuProc::NodeGpuProc(ElementIdHashedString id, GlContextSource* source) : Node(id), mContextSource(source) {}

NodeGpuProc::~NodeGpuProc() {}

NodeGpuProcKadic::NodeGpuProcKadic(int k, int m, ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProc(id, source) {
    for (int i = 0; i < k; ++i)
        mInPorts.emplace_back(new NodePortInTexture(this, PortNaming::portName("in", i, k)));
    for (int i = 0; i < m; ++i)
        mOutPorts.emplace_back(new NodePortOutTexture(this, PortNaming::portName("out", i, m), source));
}

NodeGpuProcKadic::~NodeGpuProcKadic() {
    mInPorts.clear();
    mOutPorts.clear();
}

void NodeGpuProcKadic::init() {
    Node::init();
    // Without entry points the subclass's shader build fails and says so.
    (void)kelmo::initGlew();
}

NodePortOut* NodeGpuProcKadic::getOutPort(const std::string& name) {
    if (NodePortOut* port = PortLists::findByName(mOutPorts, name))
        return port;
    const ErrorValue err("Out port with ID '%s' not found in node %s", name.c_str(), getId().toString().c_str());
    logError(err.getMsg());
    throw err;
}

NodePortIn* NodeGpuProcKadic::getInPort(const std::string& name) {
    if (NodePortIn* port = PortLists::findByName(mInPorts, name))
        return port;
    const ErrorValue err("In port with ID '%s' not found", name.c_str());
    logError(err.getMsg());
    throw err;
}

void NodeGpuProcKadic::setDirty() {
    PortLists::setAllDirty(mOutPorts);
}

NodeMsgResponse NodeGpuProcKadic::receiveMsg(const NodeMessage& msg) {
    return NodeMsgHandlers::unknownMessage(*this, msg);
}

void NodeGpuProcKadic::reparentPorts(Node* newOwner) {
    PortLists::setOwner(mInPorts, newOwner);
    PortLists::setOwner(mOutPorts, newOwner);
}

NodeGpuProcMonadic::NodeGpuProcMonadic(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcKadic(1, 1, id, source),
      mInPort(getInPortAt(0)),
      mOutPort(getOutPortAt(0)),
      mDisabled(false),
      mCanDisable(false) {}

NodeGpuProcMonadic::~NodeGpuProcMonadic() {}

PortDependencyList NodeGpuProcMonadic::getPortDependencies() {
    return PortDependencyList{PortDependency(mInPort->getId(), mOutPort->getId())};
}

NodeMsgResponse NodeGpuProcMonadic::receiveMsg(const NodeMessage& msg) {
    return NodeMsgHandlers::disableMessage(
        *this, msg, {mDisabled, mCanDisable, *mInPort, *mOutPort, [this] { return getDataAccessPolicy(); }});
}

void NodeGpuProcMonadic::processIfDisabled() {
    if (!mDisabled)
        throw ErrorValue("NodeGpuProcMonadic: internal error: processIfDisabled() called but node is not disabled.");
    const DataAccessPolicy policy = mInPort->getDataAccessPolicy();
    if (policy != DataAccessPropagate)
        throw ErrorValue("NodeGpuProcMonadic::processIfDisabled() internal error: in port data access policy is %d != "
                         "DataAccessPropagate",
                         static_cast<int>(policy));
    mOutPort->setTexture(mInPort->getTexture());
    mOutPort->setMetaData(mInPort->getMetaData());
}
