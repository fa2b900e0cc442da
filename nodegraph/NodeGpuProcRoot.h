#pragma once

#include "nodegraph/NodeGpuProc.h"
#include "nodegraph/RootNode.h"

// GPU root node: m texture out ports and no in port. The concrete class provides process and the
// two RootNode operations onInputManagerSet and hasNewInput.
class NodeGpuProcRoot : public NodeGpuProcKadic, public RootNode {
public:
    NodeGpuProcRoot(int m, ElementIdHashedString id, GlContextSource* source);
    ~NodeGpuProcRoot() override;

    // Empty: a root has no in port to depend on.
    PortDependencyList getPortDependencies() override;
    // Always throws "root nodes do not have input ports", without logging.
    NodePortIn* getInPort(const std::string& name) override;
    // "mode" goes to RootNode::receiveModeMsg, everything else is unknown (code 1).
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
};
