#pragma once

#include <string>
#include <vector>

#include "foundation/ElementIdHashedString.h"

// The queries a root node makes of the engine's input manager (InputManager implements them). The
// node model knows the manager only through this interface, so it does not depend on the processing
// library.
class RootInputSource {
public:
    virtual ~RootInputSource();
    // Whether input is registered for the root node.
    virtual bool hasInput(const ElementIdHashedString& rootId) const = 0;
    // The names of the root's input items, in name order; empty when the root is not registered.
    virtual std::vector<std::string> getInput(const ElementIdHashedString& rootId) const = 0;
    // The text of an item (the name of the out port that serves it); empty when root or item is
    // missing.
    virtual std::string getPortData(const ElementIdHashedString& rootId, const std::string& item) const = 0;
};
