/*
 * Implements the link between nodes: an out port keeps metadata and the address of its data, and
 * an in port reads both through the out port it is connected to. The data address comes straight
 * from that port, the metadata from the port its owner returns under the same name, so the two may
 * belong to different port objects. Reading the data clears the new-data flag, reading the
 * metadata does not.
 */
#include "nodegraph/NodePort.h"

#include "foundation/ErrorValue.h"
#include "nodegraph/Node.h"

namespace {

// The owner is dereferenced here, so it must not be null and must already have its id. Port "out"
// of node "blur" in scope "g" gets the prefix "g:blur" and the name "out".
ElementIdHashedString portId(const Node* owner, const std::string& name) {
    const ElementIdHashedString nodeId = owner->getId();
    return ElementIdHashedString(nodeId.getPrefix() + ":" + nodeId.getName(), name);
}

} // namespace

NodePort::NodePort(Node* owner, const std::string& name)
    : mOwner(owner), mId(portId(owner, name)), mName(name), mDirty(true) {}

NodePort::~NodePort() {}

// The data address stays null until the subclass constructor calls setDataAddress, as the
// subclass's data member does not exist yet at this point.
NodePortOut::NodePortOut(Node* owner, const std::string& name, const DataType& type)
    : NodePort(owner, name), mMetaData(), mDataType(type), mData(nullptr) {}

NodePortOut::~NodePortOut() {}

void NodePortOut::setMetaData(const MetaDataMap& metaData) {
    mMetaData = metaData;
}

NodePortIn::NodePortIn(Node* owner, const std::string& name, const DataType& type)
    : NodePort(owner, name),
      mConnected(nullptr),
      mNewData(false),
      mPolicy(DataAccessUnspecified),
      mCopyMark(false),
      mDataType(type) {}

NodePortIn::~NodePortIn() {}

void NodePortIn::connect(NodePortOut* out) {
    if (out == nullptr) {
        mConnected = nullptr;
        return;
    }
    // Compared before mConnected changes, so a refused port leaves the old link in place. Typed in
    // ports cast the data address on the strength of this match.
    const DataType outType = out->getDataType();
    if (outType != mDataType)
        throw ErrorValue("%s input port cannot be connected with %s output port", mDataType.toString().c_str(),
                         outType.toString().c_str());
    mConnected = out;
}

void* NodePortIn::getData() {
    if (mConnected == nullptr)
        throw ErrorValue("Node port %s is not connected", getName().c_str());
    mNewData = false;
    return mConnected->getData();
}

NodePortOut* NodePortIn::lookUpConnectedOutPort() const {
    NodePortOut* port = nullptr;
    if (mConnected != nullptr && mConnected->getOwner() != nullptr)
        port = mConnected->getOwner()->getOutPort(mConnected->getName());
    // An owner that answers no port, or one of another type, would leave the caller reading memory of
    // the wrong kind.
    if (port == nullptr || port->getDataType() != mDataType)
        throw ErrorValue("Port '%s' is not connected to an out port.", getId().toString().c_str());
    return port;
}

MetaDataMap& NodePortIn::getMetaData() {
    return lookUpConnectedOutPort()->getMetaData();
}

DataAccessPolicy NodePortIn::getDataAccessPolicy() const {
    if (mPolicy == DataAccessUnspecified)
        throw ErrorValue("Dear hacker, please specify a DataAccessPolicy for your node %s", getId().toString().c_str());
    return mPolicy;
}
