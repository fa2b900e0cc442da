/*
 * Keeps a list of messages per node, which store fills and get copies out. Names are translated
 * through the factory on the way in only; get and replaceStored work with the names as stored.
 */
#include "engine/NodeParameterStore.h"

#include <utility>

#include "engine/NodeFactory.h"

NodeParameterStore::NodeParameterStore(NodeFactory* factory) : mFactory(factory) {}

NodeParameterStore::~NodeParameterStore() {}

void NodeParameterStore::store(ElementIdHashedString node, NodeMessage message) {
    boost::mutex::scoped_lock lock(mMutex);
    if (mFactory != nullptr) {
        // Takes the factory's descriptor lock while mMutex is held. Code that holds the descriptor
        // lock must therefore not call into this store, or the two could deadlock.
        const boost::optional<MessageDescriptorMap> descriptors = mFactory->getParameterDescriptors(node.getPrefix());
        if (descriptors) {
            auto parameter = descriptors->find(message.first);
            if (parameter != descriptors->end()) {
                // Translation comes before the search for an existing name. With "brightness"
                // mapped to "setBrightness", storing first one and then the other leaves a single
                // message with the second value.
                message.first = parameter->second.name;
            }
        }
    }
    auto entry = mEntries.find(node);
    if (entry == mEntries.end()) {
        mEntries.emplace(std::move(node), NodeMessageList{std::move(message)});
        return;
    }
    for (NodeMessage& stored : entry->second) {
        if (stored.first == message.first) {
            stored.second = std::move(message.second);
            return;
        }
    }
    entry->second.push_back(std::move(message));
}

NodeMessageList NodeParameterStore::get(const ElementIdHashedString& node) {
    boost::mutex::scoped_lock lock(mMutex);
    auto entry = mEntries.find(node);
    if (entry == mEntries.end()) {
        return NodeMessageList();
    }
    return entry->second;
}

ErrorValue NodeParameterStore::save(const ElementIdHashedString&, NodeMessage) {
    return ErrorValue();
}

bool NodeParameterStore::replaceStored(const ElementIdHashedString& node, const NodeMessage& message) {
    boost::mutex::scoped_lock lock(mMutex);
    auto entry = mEntries.find(node);
    if (entry == mEntries.end()) {
        return false;
    }
    // The first match is enough, since store keeps each name once per node.
    for (NodeMessage& stored : entry->second) {
        if (stored.first == message.first) {
            stored.second = message.second;
            return true;
        }
    }
    return false;
}
