#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/PerformanceSensor.h"
#include "imagelib/ImgAlignment.h"
#include "nodegraph/NodeImgProc.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "nodegraph/NodePortValue.h"

// What the three value viewers share: the value out port "out" and in port "in" of type V, and a
// run that copies the value of "in" onto "out". They take no message. Base is Node or NodeImgValue.
template <class Base, class V>
class ValueViewerNodeBase : public Base {
public:
    ValueViewerNodeBase(ElementIdHashedString id, DataAccessPolicy inPolicy)
        : Base(id), mOutPort(this, "out"), mInPort(this, "in") {
        mInPort.setDataAccessPolicy(inPolicy);
    }
    ~ValueViewerNodeBase() override {}

    // [("in" id, "out" id)]
    PortDependencyList getPortDependencies() override {
        return PortDependencyList{PortDependency(mInPort.getId(), mOutPort.getId())};
    }
    // Lazy initialisation, then the value is handed on. Failures (an unconnected "in") are logged
    // and thrown with "Processing failed in node <id>" in front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override {
        try {
            Node::process(port, frameInfo);
            passValue();
        } catch (ErrorValue& e) {
            this->logError("process failed: %s", e.getMsg().c_str());
            e.prependMsg("Processing failed in node %s", this->getId().toString().c_str());
            throw;
        }
    }
    // "out"; any other name is logged and thrown.
    NodePortOut* getOutPort(const std::string& name) override {
        if (name == mOutPort.getName())
            return &mOutPort;
        const ErrorValue err("Out port with ID '%s' not found in node %s", name.c_str(),
                             this->getId().toString().c_str());
        this->logError(err.getMsg());
        throw err;
    }
    // "in"; any other name is logged and thrown.
    NodePortIn* getInPort(const std::string& name) override {
        if (name == mInPort.getName())
            return &mInPort;
        const ErrorValue err("In port with ID '%s' not found", name.c_str());
        this->logError(err.getMsg());
        throw err;
    }
    void setDirty() override { mOutPort.setDirty(true); }
    // Code 1 for every message.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override { return NodeMsgHandlers::unknownMessage(*this, msg); }
    void reparentPorts(Node* newOwner) override {
        mOutPort.setOwner(newOwner);
        mInPort.setOwner(newOwner);
    }

    NodePortOutValue<V>& outPort() { return mOutPort; }
    NodePortInValue<V>& inPort() { return mInPort; }

protected:
    virtual void passValue() { mOutPort.setValue(mInPort.getValue()); }

private:
    NodePortOutValue<V> mOutPort;
    NodePortInValue<V> mInPort;
};

// Value viewer of one double, which it also feeds into a performance sensor named by the node id's
// name, created on the first run with the node's performance monitor and notification on.
class ValueViewerCpuNode : public ValueViewerNodeBase<NodeImgValue, double> {
public:
    // The alignment and allocator are not used.
    ValueViewerCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                       const Vexa::Memory::MemAllocator* allocator);
    ~ValueViewerCpuNode() override;

    void init() override;
    // Null until the first run.
    PerformanceSensor* getSensor() const { return mSensor.get(); }

protected:
    void passValue() override;

private:
    std::unique_ptr<PerformanceSensor> mSensor;
};

// Value viewer of a vector of T (instantiated for pairs of doubles).
template <typename T>
class ValueVectorViewerCpuNode : public ValueViewerNodeBase<Node, std::vector<T>> {
public:
    explicit ValueVectorViewerCpuNode(ElementIdHashedString id)
        : ValueViewerNodeBase<Node, std::vector<T>>(id, DataAccessReadOnly) {}
    ~ValueVectorViewerCpuNode() override {}
};

extern template class ValueVectorViewerCpuNode<std::pair<double, double>>;

// Value viewer of a data table.
class ValueDataViewerCpuNode : public ValueViewerNodeBase<Node, VariantValueTableData> {
public:
    explicit ValueDataViewerCpuNode(ElementIdHashedString id);
    ~ValueDataViewerCpuNode() override;
};
