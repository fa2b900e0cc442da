#pragma once

// Small nodes for graph tests: ports by name and type, port dependencies by name, a shared journal of
// calls and a scripted message reply.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ErrorValue.h"
#include "foundation/LogCapture.h"
#include "nodegraph/DataAccessPolicy.h"
#include "nodegraph/DataType.h"
#include "nodegraph/Graph.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodePort.h"

namespace graphtest {

typedef std::vector<std::string> Journal;

// An out port holding one int. freeData reports what the test asks (an image port reports true).
class TestPortOut : public NodePortOut {
public:
    TestPortOut(Node* owner, const std::string& name, const DataType& type, Journal* journal)
        : NodePortOut(owner, name, type), mJournal(journal) {
        setDataAddress(&mValue);
    }
    bool freeData() override {
        mJournal->push_back("free " + getId().getPrefix() + "." + getName());
        mValue = 0;
        ++mFreed;
        return mFreeAnswer;
    }

    int mValue = 0;
    int mFreed = 0;
    bool mFreeAnswer = true;

private:
    Journal* mJournal;
};

// A node with named in and out ports. process reads every linked input, records
// "<name>.process(<port>)" in the journal and computes the requested port, or all its out ports when
// mComputesAll is set. Unknown port names throw as the node bases do.
class TestNode : public Node {
public:
    TestNode(const std::string& type, const std::string& name, Journal* journal)
        : Node(ElementIdHashedString(type, name)), mJournal(journal) {}

    TestNode& in(const std::string& name, DataAccessPolicy policy = DataAccessReadOnly,
                 DataType type = DataType(DataType::Image)) {
        mIns.emplace_back(new NodePortIn(this, name, type));
        mIns.back()->setDataAccessPolicy(policy);
        return *this;
    }
    TestNode& out(const std::string& name, DataType type = DataType(DataType::Image)) {
        mOuts.emplace_back(new TestPortOut(this, name, type, mJournal));
        return *this;
    }
    TestNode& dep(const std::string& inName, const std::string& outName) {
        mDeps.emplace_back(inName, outName);
        return *this;
    }
    // Every in port feeds every out port.
    TestNode& allDeps() {
        for (auto& i : mIns) {
            for (auto& o : mOuts) {
                dep(i->getName(), o->getName());
            }
        }
        return *this;
    }

    PortDependencyList getPortDependencies() override {
        PortDependencyList list;
        for (const auto& d : mDeps) {
            // A name without a port (a dependency added to show an inconsistent node) keeps its name.
            NodePortIn* in = portByName(mIns, d.first);
            NodePortOut* out = portByName(mOuts, d.second);
            list.emplace_back(in != nullptr ? in->getId() : ElementIdHashedString(getId().getName(), d.first),
                              out != nullptr ? out->getId() : ElementIdHashedString(getId().getName(), d.second));
        }
        return list;
    }
    void process(NodePortOut* port, FrameInfo* frameInfo) override {
        Node::process(port, frameInfo);
        mFrames.push_back(frameInfo);
        mJournal->push_back(getId().getName() + ".process(" + port->getName() + ")");
        if (mThrow.isError()) {
            throw mThrow;
        }
        for (auto& i : mIns) {
            if (i->getConnectedPort() != nullptr) {
                i->getData();
            }
        }
        for (auto& o : mOuts) {
            if (mComputesAll || o.get() == port) {
                o->mValue = 1;
                o->setDirty(false);
            }
        }
    }
    NodePortOut* getOutPort(const std::string& name) override {
        for (auto& o : mOuts) {
            if (o->getName() == name) {
                return o.get();
            }
        }
        throw ErrorValue("Out port with ID '%s' not found in node %s", name.c_str(), getId().toString().c_str());
    }
    NodePortIn* getInPort(const std::string& name) override {
        for (auto& i : mIns) {
            if (i->getName() == name) {
                return i.get();
            }
        }
        throw ErrorValue("In port with ID '%s' not found", name.c_str());
    }
    void setDirty() override {
        mJournal->push_back(getId().getName() + ".setDirty");
        for (auto& o : mOuts) {
            o->setDirty(true);
        }
    }
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override {
        mJournal->push_back(getId().getName() + ".receiveMsg(" + msg.first + ")");
        if (mReply) {
            return mReply(msg);
        }
        NodeMsgResponse reply;
        reply.set(Node::MsgHandled);
        return reply;
    }
    void reparentPorts(Node* newOwner) override {
        for (auto& i : mIns) {
            i->setOwner(newOwner);
        }
        for (auto& o : mOuts) {
            o->setOwner(newOwner);
        }
    }

    NodePortIn* inPort(const std::string& name) { return portByName(mIns, name); }
    TestPortOut* outPort(const std::string& name = "out") { return portByName(mOuts, name); }
    void setAllClean() {
        for (auto& o : mOuts) {
            o->setDirty(false);
        }
    }
    void clearDeps() { mDeps.clear(); }

    bool mComputesAll = true;
    ErrorValue mThrow;
    std::function<NodeMsgResponse(const NodeMessage&)> mReply;
    std::vector<FrameInfo*> mFrames;

private:
    template <typename P>
    static P* portByName(std::vector<std::unique_ptr<P>>& ports, const std::string& name) {
        for (auto& p : ports) {
            if (p->getName() == name) {
                return p.get();
            }
        }
        return nullptr;
    }

    Journal* mJournal;
    std::vector<std::unique_ptr<NodePortIn>> mIns;
    std::vector<std::unique_ptr<TestPortOut>> mOuts;
    std::vector<std::pair<std::string, std::string>> mDeps;
};

// A set of nodes sharing one journal, owned by the test.
class Nodes {
public:
    // A root: no in ports, out port "out".
    TestNode& root(const std::string& name) { return add(name).out("out"); }
    // One in port "in" with the given policy feeding "out".
    TestNode& monadic(const std::string& name, DataAccessPolicy policy = DataAccessReadOnly) {
        return add(name).in("in", policy).out("out").dep("in", "out");
    }
    // "in0" and "in1" feeding "out".
    TestNode& dyadic(const std::string& name, DataAccessPolicy policy = DataAccessReadOnly) {
        return add(name).in("in0", policy).in("in1", policy).out("out").allDeps();
    }
    TestNode& add(const std::string& name, const std::string& type = "T") {
        mNodes.emplace_back(new TestNode(type, name, &journal));
        return *mNodes.back();
    }

    Journal journal;

private:
    std::vector<std::unique_ptr<TestNode>> mNodes;
};

inline bool logged(const testutil::CaptureOutput& capture, const std::string& text) {
    for (const std::string& body : capture.bodies()) {
        if (body.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The journal entries that begin with the prefix, in order.
inline Journal entries(const Journal& journal, const std::string& prefix = "") {
    Journal out;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(out),
                 [&prefix](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
    return out;
}

}  // namespace graphtest
