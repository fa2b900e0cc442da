/*
 * Supplies the default behaviour of graph nodes, with initialization put off until first use, and
 * the reply type for node messages. The base process and executeAction both pass through
 * ensureInitialized, which runs init once. NodeMsgResponse adds three change flags to a typed
 * error value, and its copies carry code and flags together.
 */
#include "nodegraph/Node.h"

#include <cstdarg>

#include "nodegraph/RowStage.h"

Node::Node(ElementIdHashedString id)
    : ErrorObject(KindObject, id.toString().c_str()),
      mInitialized(false),
      mId(id),
      mPerformanceMonitor(nullptr),
      mFileOutputManager(nullptr),
      mComHubLink(nullptr) {}

Node::~Node() {}

// Compares id hashes only, so two nodes of different classes with the same id are equal.
bool Node::operator==(const Node& other) const {
    return mId.getHash() == other.mId.getHash();
}

// Null unless the concrete class also derives from RowStage.
RowStage* Node::asRowStage() {
    return dynamic_cast<RowStage*>(this);
}

void Node::init() {
    logDebug("Initializing");
}

void Node::ensureInitialized() {
    if (!mInitialized) {
        // Set before init so that an init which calls ensureInitialized again does not recurse; an
        // init that throws is not retried.
        mInitialized = true;
        init();
    }
}

// An override replaces this completely and must call ensureInitialized itself if it relies on
// init.
void Node::process(NodePortOut*, FrameInfo*) {
    ensureInitialized();
}

ElementIdHashedString Node::getId() const {
    return mId;
}

ErrorValue Node::executeAction(const std::string&) {
    ensureInitialized();
    return ErrorValue();
}

NodeMsgResponse::NodeMsgResponse()
    : ErrorValueTyped<Node::MsgReturnType>(),
      mDataChanged(false),
      mPortDependenciesChanged(false),
      mDataAccessPolicyChanged(false) {}

NodeMsgResponse::NodeMsgResponse(const NodeMsgResponse& other)
    : ErrorValueTyped<Node::MsgReturnType>(other),
      mDataChanged(other.mDataChanged),
      mPortDependenciesChanged(other.mPortDependenciesChanged),
      mDataAccessPolicyChanged(other.mDataAccessPolicyChanged) {}

NodeMsgResponse::NodeMsgResponse(const ErrorValueTyped<Node::MsgReturnType>& value)
    : ErrorValueTyped<Node::MsgReturnType>(value),
      mDataChanged(false),
      mPortDependenciesChanged(false),
      mDataAccessPolicyChanged(false) {}

// MetaNode::receiveMsg depends on the flags being copied when it takes over an implementation's
// reply.
NodeMsgResponse& NodeMsgResponse::operator=(const NodeMsgResponse& other) {
    ErrorValueTyped<Node::MsgReturnType>::operator=(other);
    mDataChanged = other.mDataChanged;
    mPortDependenciesChanged = other.mPortDependenciesChanged;
    mDataAccessPolicyChanged = other.mDataAccessPolicyChanged;
    return *this;
}

NodeMsgResponse::~NodeMsgResponse() {}

// Leaves the three flags as they are and returns a copy, so later changes to the returned object
// do not reach this one.
NodeMsgResponse NodeMsgResponse::set(Node::MsgReturnType code, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vset(code, fmt, args);
    va_end(args);
    return *this;
}
