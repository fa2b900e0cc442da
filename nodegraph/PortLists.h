#pragma once

#include <memory>
#include <string>
#include <vector>

class Node;

// Walks over a node's own list of ports (k-input nodes keep their ports as owned pointers).
namespace PortLists {

// The first port with the name, or nullptr.
template <class Port>
Port* findByName(const std::vector<std::unique_ptr<Port>>& ports, const std::string& name) {
    for (const auto& port : ports) {
        if (port->getName() == name)
            return port.get();
    }
    return nullptr;
}

template <class Port>
void setAllDirty(const std::vector<std::unique_ptr<Port>>& ports) {
    for (const auto& port : ports)
        port->setDirty(true);
}

template <class Port>
void setOwner(const std::vector<std::unique_ptr<Port>>& ports, Node* newOwner) {
    for (const auto& port : ports)
        port->setOwner(newOwner);
}

} // namespace PortLists
