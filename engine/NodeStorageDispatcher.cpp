/*
 * Forwards each save to the store's replaceStored, which does the locking; a message is logged
 * when a value was replaced, and a null store turns saves into successful no-ops.
 */
#include "engine/NodeStorageDispatcher.h"

#include "engine/NodeParameterStore.h"

NodeStorageDispatcher::NodeStorageDispatcher(NodeParameterStore* store)
    : NodeComStorage(), ErrorObject(KindObject, "NodeStorageDispatcher"), mStore(store) {}

NodeStorageDispatcher::~NodeStorageDispatcher() {}

ErrorValue NodeStorageDispatcher::save(const ElementIdHashedString& node, NodeMessage message) {
    if (mStore != nullptr && mStore->replaceStored(node, message)) {
        logDebug("save: Saving '%s' to node parameter store", message.first.c_str());
    }
    return ErrorValue();
}
