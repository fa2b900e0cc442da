#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/FrameInfo.h"
#include "nodegraph/NodeMessage.h"

class NodePortIn;
class NodePortOut;
class NodeMsgResponse;
class PerformanceMonitor;
class RowStage;
class FileOutputManager;
class NodeComHub;

// One internal edge of a node: the in port (first) feeds the out port (second); full port ids.
typedef std::pair<ElementIdHashedString, ElementIdHashedString> PortDependency;
typedef std::vector<PortDependency> PortDependencyList;

// A processing step of the graph: a hashed id (scope = node type, name = id in the graph
// description), named in and out ports, and the operations through which the graph initialises it,
// asks for its ports, runs it, marks it dirty and sends it messages. Its ErrorObject name is the id's
// text form, "ElementID(type:name)".
class Node : public ErrorObject {
public:
    // Result code of a message reply.
    enum MsgReturnType : int32_t {
        MsgHandled = 0,
        // The receiver does not know the message name.
        MsgUnknown = 1,
        // The receiver knows the name but the value has the wrong type (or handling failed).
        MsgInvalidData = 2
    };

    // Not initialised, the three outside pointers null.
    explicit Node(ElementIdHashedString id);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() override;

    // True when the 32-bit hashes of the two ids are equal; nothing else is compared.
    virtual bool operator==(const Node& other) const;
    // Which in port feeds which out port inside the node.
    virtual PortDependencyList getPortDependencies() = 0;
    // Logs "Initializing" (debug). Overrides call it first.
    virtual void init();
    // Runs init once, on the first call of process or executeAction. Concrete nodes compute their
    // output here; failures are thrown as ErrorValue.
    virtual void process(NodePortOut* port, FrameInfo* frameInfo);
    virtual ElementIdHashedString getId() const;
    // Lookup by port name, exact and case-sensitive.
    virtual NodePortOut* getOutPort(const std::string& name) = 0;
    virtual NodePortIn* getInPort(const std::string& name) = 0;
    // Marks every out port dirty.
    virtual void setDirty() = 0;
    virtual NodeMsgResponse receiveMsg(const NodeMessage& msg) = 0;
    // Runs init once, like process; the action text is ignored. Returns success.
    virtual ErrorValue executeAction(const std::string& action);
    // Sets the owner of every port of the node. A class that adds ports must override it, set its
    // own ports' owner and call its base class's reparentPorts.
    virtual void reparentPorts(Node* newOwner) = 0;
    // The row stage that process runs (see RowStage), or null: the node itself when it is one.
    virtual RowStage* asRowStage();

    // Set by the graph processor right after creating the node, before it is connected or run.
    void setPerformanceMonitor(PerformanceMonitor* monitor) { mPerformanceMonitor = monitor; }
    void setFileOutputManager(FileOutputManager* manager) { mFileOutputManager = manager; }
    void setComHubLink(NodeComHub* link) { mComHubLink = link; }
    PerformanceMonitor* getPerformanceMonitor() const { return mPerformanceMonitor; }
    FileOutputManager* getFileOutputManager() const { return mFileOutputManager; }
    NodeComHub* getComHubLink() const { return mComHubLink; }

    bool isInitialized() const { return mInitialized; }

protected:
    // Sets the flag and runs init when it was not set; what process and executeAction start with.
    void ensureInitialized();

private:
    bool mInitialized;
    ElementIdHashedString mId;
    PerformanceMonitor* mPerformanceMonitor;
    FileOutputManager* mFileOutputManager;
    NodeComHub* mComHubLink;
};

// The reply to a node message: a result code (Node::MsgReturnType) with a text, and what the change
// means for the graph. A default reply has code 0, no text, no error flag and no flag set. Handlers
// start their reply with set(Node::MsgHandled), which also raises the ErrorValue flag: receivers go by
// the result code alone, never by the error flag.
class NodeMsgResponse : public ErrorValueTyped<Node::MsgReturnType> {
public:
    NodeMsgResponse();
    NodeMsgResponse(const NodeMsgResponse& other);
    // Takes code, text and error flag of a typed value; the three flags are cleared.
    explicit NodeMsgResponse(const ErrorValueTyped<Node::MsgReturnType>& value);
    NodeMsgResponse& operator=(const NodeMsgResponse& other);
    ~NodeMsgResponse() override;

    // As ErrorValueTyped::set (stores the code, raises the error flag, formats the text), but the
    // copy it returns keeps the three flags.
    NodeMsgResponse set(Node::MsgReturnType code, const char* fmt = nullptr, ...) VEXA_PRINTF_FORMAT(3, 4);

    Node::MsgReturnType getResult() const { return getTypedCode(); }

    // The node's output must be recomputed: the graph marks everything downstream of its dirty out
    // ports dirty.
    bool isDataChanged() const { return mDataChanged; }
    void setDataChanged(bool changed) { mDataChanged = changed; }
    // The node's ports or internal dependencies changed: the graph rebuilds its internal edges.
    bool isPortDependenciesChanged() const { return mPortDependenciesChanged; }
    void setPortDependenciesChanged(bool changed) { mPortDependenciesChanged = changed; }
    // The policy of one of the node's in ports changed: the graph reruns its data-access pass.
    bool isDataAccessPolicyChanged() const { return mDataAccessPolicyChanged; }
    void setDataAccessPolicyChanged(bool changed) { mDataAccessPolicyChanged = changed; }

private:
    bool mDataChanged;
    bool mPortDependenciesChanged;
    bool mDataAccessPolicyChanged;
};
