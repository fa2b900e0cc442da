#pragma once
// A node that only holds out ports, and an out port for the value types that have no port class of
// their own, for building render outputs without a graph.

#include <memory>
#include <string>
#include <vector>

#include "nodegraph/Node.h"
#include "nodegraph/NodePort.h"

namespace outputtest {

class PortHolderNode : public Node {
public:
    explicit PortHolderNode(const ElementIdHashedString& id) : Node(id) {}
    PortDependencyList getPortDependencies() override { return {}; }
    NodePortOut* getOutPort(const std::string&) override { return nullptr; }
    NodePortIn* getInPort(const std::string&) override { return nullptr; }
    void setDirty() override {}
    NodeMsgResponse receiveMsg(const NodeMessage&) override { return NodeMsgResponse(); }
    void reparentPorts(Node*) override {}
};

// An out port of any DataType holding a T.
template <typename T>
class RawPort : public NodePortOut {
public:
    RawPort(Node* owner, const std::string& name, const DataType& type, const T& initial = T())
        : NodePortOut(owner, name, type), value(initial) {
        setDataAddress(&value);
    }
    bool freeData() override { return false; }
    T value;
};

}  // namespace outputtest
