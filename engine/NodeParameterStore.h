#pragma once

#include <map>
#include <vector>

#include <boost/thread/mutex.hpp>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/NodeComStorage.h"
#include "nodegraph/NodeMessage.h"

class NodeFactory;

typedef std::vector<NodeMessage> NodeMessageList;

// Per node identifier, the messages the node is to receive before every run, in the order their
// names were first stored, each name at most once. Everything outside a graph run sets node
// parameters through it.
//
// Identifiers are (node type, node name); the graph processor also asks for (type, "*"),
// ("*", type) and ("*", "*"), so callers may store under those. Entries are keyed by the
// identifier's hash alone: two identifiers with equal hashes share one entry. Entries are never
// removed, values only replaced.
//
// One mutex guards all entries and is held only inside one store, get or dispatcher save.
class NodeParameterStore : public NodeComStorage {
public:
    // The factory's descriptor table translates parameter names into message names; not owned,
    // may be null (no translation).
    explicit NodeParameterStore(NodeFactory* factory);
    ~NodeParameterStore() override;

    // Stores the message for the node. When the node's type has a parameter of the message's name
    // (in the factory's descriptor table), the message is stored under that parameter's message name
    // ("brightness" becomes "setBrightness"). A name already stored for the node gets the new value
    // in place; a new name is appended.
    void store(ElementIdHashedString node, NodeMessage message);

    // A copy of the node's messages; empty when none were stored.
    NodeMessageList get(const ElementIdHashedString& node);

    // Stores nothing and answers success.
    ErrorValue save(const ElementIdHashedString& node, NodeMessage message) override;

private:
    friend class NodeStorageDispatcher;

    NodeParameterStore(const NodeParameterStore&) = delete;
    NodeParameterStore& operator=(const NodeParameterStore&) = delete;

    // Under the mutex: gives a message already stored under the node and the name the new value.
    // False, with nothing changed, when there is none.
    bool replaceStored(const ElementIdHashedString& node, const NodeMessage& message);

    boost::mutex mMutex;
    NodeFactory* mFactory;
    std::map<ElementIdHashedString, NodeMessageList> mEntries;
};
