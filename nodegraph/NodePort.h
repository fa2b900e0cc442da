#pragma once

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "foundation/MetaDataMap.h"
#include "nodegraph/DataAccessPolicy.h"
#include "nodegraph/DataType.h"

class Node;

// A named connection point of a node. Its id has the owner's id ("scope:name") as scope and the port
// name as name; the id is fixed at construction, only the owner changes (Node::reparentPorts).
class NodePort {
public:
    NodePort(Node* owner, const std::string& name);
    NodePort(const NodePort&) = delete;
    NodePort& operator=(const NodePort&) = delete;
    virtual ~NodePort();

    ElementIdHashedString getId() const { return mId; }
    // The port name: the name part of the id.
    const std::string& getName() const { return mName; }
    // Gives the port another name: the id keeps its scope and takes the new name (and its hash).
    // Used by the node factory to make a node's ports agree with the names its plug-in declares.
    void rename(const std::string& name) {
        mName = name;
        mId = ElementIdHashedString(mId.getPrefix(), name);
    }

    Node* getOwner() const { return mOwner; }
    void setOwner(Node* owner) { mOwner = owner; }

    // True: the port's data is out of date and must be computed again.
    bool isDirty() const { return mDirty; }
    void setDirty(bool dirty = true) { mDirty = dirty; }

private:
    Node* mOwner;
    ElementIdHashedString mId;
    std::string mName;
    bool mDirty;
};

// A port that holds the data its node produced for the current frame, with the metadata that travels
// with it. Subclasses declare the data and hand its address to the constructor.
class NodePortOut : public NodePort {
public:
    NodePortOut(Node* owner, const std::string& name, const DataType& type);
    ~NodePortOut() override;

    // Releases the data after its last consumer has run; true when the data is gone (the graph then
    // marks the port dirty).
    virtual bool freeData() = 0;

    // Address of the port's data (the subclass's image, texture or value).
    void* getData() const { return mData; }

    // Replaces the metadata by a copy of the map (MetaDataMap assignment).
    void setMetaData(const MetaDataMap& metaData);
    MetaDataMap& getMetaData() { return mMetaData; }
    DataType getDataType() const { return mDataType; }

protected:
    // Called by each subclass constructor with the address of its data member.
    void setDataAddress(void* data) { mData = data; }

private:
    MetaDataMap mMetaData;
    DataType mDataType;
    void* mData;
};

// A port that reads, in place, the data of the out port it is connected to.
class NodePortIn : public NodePort {
public:
    // Unconnected, no new data, policy unspecified, no copy mark.
    NodePortIn(Node* owner, const std::string& name, const DataType& type);
    ~NodePortIn() override;

    // Null disconnects. An out port of another DataType throws ErrorValue
    // "<this type> input port cannot be connected with <out type> output port" and leaves the
    // connection as it was.
    void connect(NodePortOut* out);
    NodePortOut* getConnectedPort() const { return mConnected; }

    // The connected out port's data address; clears the new-data flag. Throws when unconnected.
    void* getData();
    // The metadata of the out port of the connected port's name, asked of that port's owner (which
    // may present another side of itself, see the transition node). Throws when unconnected.
    MetaDataMap& getMetaData();

    // Throws when the owner never set a policy.
    DataAccessPolicy getDataAccessPolicy() const;
    // Written by the owning node only.
    void setDataAccessPolicy(DataAccessPolicy policy) { mPolicy = policy; }

    // Written by the graph only: true when the node must not write into this input's memory.
    bool getCopyMark() const { return mCopyMark; }
    void setCopyMark(bool copy) { mCopyMark = copy; }

    // Written by the graph once the producing node has run; cleared by getData.
    bool hasNewData() const { return mNewData; }
    void setNewData(bool newData) { mNewData = newData; }

    DataType getDataType() const { return mDataType; }

protected:
    // The owner's out port of the connected port's name, checked to be of this port's DataType.
    // Throws "Port '%s' is not connected to an out port." (id text) when there is none.
    NodePortOut* lookUpConnectedOutPort() const;

private:
    NodePortOut* mConnected;
    bool mNewData;
    DataAccessPolicy mPolicy;
    bool mCopyMark;
    DataType mDataType;
};
