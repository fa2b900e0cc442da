#pragma once

class NodeComStorage;

// Where the nodes of every processor reach the storage that writes values back into the parameter
// store (the render manager's storage dispatcher). Each processor builds its hub link from the hub's
// address and hands the link to its nodes.
class NodeComHub {
public:
    // The storage is not owned.
    explicit NodeComHub(NodeComStorage* storage);
    virtual ~NodeComHub();

    NodeComStorage* getStorage() const { return mStorage; }

private:
    NodeComHub(const NodeComHub&) = delete;
    NodeComHub& operator=(const NodeComHub&) = delete;

    NodeComStorage* mStorage;
};
