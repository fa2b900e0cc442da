#include "nodegraph/NodeGpuProcRoot.h"

NodeGpuProcRoot::NodeGpuProcRoot(int m, ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcKadic(0, m, id, source), RootNode() {}

NodeGpuProcRoot::~NodeGpuProcRoot() {}

PortDependencyList NodeGpuProcRoot::getPortDependencies() {
    return PortDependencyList();
}

NodePortIn* NodeGpuProcRoot::getInPort(const std::string&) {
    throw ErrorValue("root nodes do not have input ports");
}

NodeMsgResponse NodeGpuProcRoot::receiveMsg(const NodeMessage& msg) {
    if (msg.first == "mode") {
        NodeMsgResponse reply;
        return receiveModeMsg(reply, msg);
    }
    return NodeGpuProcKadic::receiveMsg(msg);
}
