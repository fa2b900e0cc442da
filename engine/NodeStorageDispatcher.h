#pragma once

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/NodeComStorage.h"
#include "nodegraph/NodeMessage.h"

class NodeParameterStore;

// Writes values back into messages that the parameter store already holds: a save changes the
// value of a message stored under the node with the same name (no name translation) and stores
// nothing new.
class NodeStorageDispatcher : public NodeComStorage, public ErrorObject {
public:
    // The store is not owned.
    explicit NodeStorageDispatcher(NodeParameterStore* store);
    ~NodeStorageDispatcher() override;

    // Always answers success: a name never stored for the node changes nothing and logs nothing.
    ErrorValue save(const ElementIdHashedString& node, NodeMessage message) override;

private:
    NodeStorageDispatcher(const NodeStorageDispatcher&) = delete;
    NodeStorageDispatcher& operator=(const NodeStorageDispatcher&) = delete;

    NodeParameterStore* mStore;
};
