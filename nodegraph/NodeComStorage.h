#pragma once

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/NodeMessage.h"

// Where nodes store parameter values outside a graph run (the node parameter store and the storage
// dispatcher of the engine implement it).
class NodeComStorage {
public:
    virtual ~NodeComStorage() {}
    virtual ErrorValue save(const ElementIdHashedString& node, NodeMessage message) = 0;
};
