#include "engine/InputManager.h"

#include <boost/thread/locks.hpp>

#include "engine/PerformanceMonitor.h"
#include "engine/PerformanceSensor.h"
#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

typedef boost::lock_guard<boost::recursive_mutex> RecursiveGuard;

}  // namespace

InputManager::InputManager(PerformanceMonitor& monitor)
    : ErrorObject(0, "InputManager"),
      mMonitor(&monitor),
      mActiveRootNodes(0),
      mNewInputs(0),
      mFpsSensor(new PerformanceSensor("Image processing fps", &monitor, false)) {}

InputManager::~InputManager() {
    {
        RecursiveGuard guard(mLock);
        for (Registry::value_type& root : mRegistry) {
            for (Items::value_type& item : root.second) {
                item.second.auxiliary[0].reset();
                item.second.auxiliary[1].reset();
            }
        }
        mRegistry.clear();
    }
    mFpsSensor.reset();
}

bool InputManager::hasInput(const ElementIdHashedString& root) const {
    RecursiveGuard guard(mLock);
    return mRegistry.find(root) != mRegistry.end();
}

std::vector<std::string> InputManager::getInput(const ElementIdHashedString& root) const {
    RecursiveGuard guard(mLock);
    std::vector<std::string> names;
    const Registry::const_iterator found = mRegistry.find(root);
    if (found != mRegistry.end()) {
        names.reserve(found->second.size());
        for (const Items::value_type& item : found->second) {
            names.push_back(item.first);
        }
    }
    return names;
}

std::string InputManager::getPortData(const ElementIdHashedString& root, const std::string& item) const {
    RecursiveGuard guard(mLock);
    const Registry::const_iterator found = mRegistry.find(root);
    if (found == mRegistry.end()) {
        return std::string();
    }
    const Items::const_iterator entry = found->second.find(item);
    return entry != found->second.end() ? entry->second.portData : std::string();
}

void InputManager::addInput(const ElementIdHashedString& root, const std::string& item,
                            const std::string& portData) {
    RecursiveGuard guard(mLock);
    Registry::iterator found = mRegistry.find(root);
    const bool newRoot = found == mRegistry.end();
    if (newRoot) {
        found = mRegistry.insert(Registry::value_type(root, Items())).first;
    }
    // The registry's key keeps the identifier the root was first registered with.
    const ElementIdHashedString key = found->first;
    Items::iterator entry = found->second.find(item);
    if (entry == found->second.end()) {
        InputItem record;
        record.portData = portData;
        found->second.insert(Items::value_type(item, record));
        if (newRoot) {
            mRootAdded(key);
        }
        mItemAdded(key, item);
    } else if (entry->second.portData != portData) {
        entry->second.portData = portData;
        mItemChanged(key, item);
    }
}

bool InputManager::removeInput(const ElementIdHashedString& root, const std::string& item) {
    RecursiveGuard guard(mLock);
    Registry::iterator found = mRegistry.find(root);
    if (found == mRegistry.end()) {
        return false;
    }
    Items::iterator entry = found->second.find(item);
    if (entry == found->second.end()) {
        return false;
    }
    const ElementIdHashedString key = found->first;
    found->second.erase(entry);
    if (found->second.empty()) {
        mRegistry.erase(found);
    }
    mItemRemoved(key, item);
    return true;
}

bool InputManager::isInputActive(const ElementIdHashedString& root, const std::string& item) const {
    RecursiveGuard guard(mLock);
    const Registry::const_iterator found = mRegistry.find(root);
    if (found == mRegistry.end()) {
        return false;
    }
    const Items::const_iterator entry = found->second.find(item);
    return entry != found->second.end() && entry->second.active;
}

int32_t InputManager::getActiveRootNodeCount() const {
    RecursiveGuard guard(mLock);
    return mActiveRootNodes;
}

int32_t InputManager::getNewInputCount() const {
    RecursiveGuard guard(mLock);
    return mNewInputs;
}

void InputManager::activate(const std::vector<ElementIdHashedString>& activeRoots) {
    struct Change {
        ElementIdHashedString root;
        std::string item;
        bool active;
    };
    RecursiveGuard guard(mLock);
    mActiveRootNodes = 0;
    mNewInputs = 0;
    std::vector<Change> changes;
    for (Registry::iterator root = mRegistry.begin(); root != mRegistry.end(); ++root) {
        bool active = false;
        for (const ElementIdHashedString& id : activeRoots) {
            if (id.getHash() == root->first.getHash()) {
                active = true;
                break;
            }
        }
        if (active) {
            ++mActiveRootNodes;
        }
        for (Items::iterator item = root->second.begin(); item != root->second.end(); ++item) {
            if (item->second.active != active) {
                item->second.active = active;
                changes.push_back(Change{root->first, item->first, active});
            }
        }
    }
    // The signals fire once the walk is over (still under the lock, in registry order): a handler
    // may then call the manager again, even to change the registry, without breaking the walk.
    for (const Change& change : changes) {
        mActivation(change.root, change.item, change.active);
    }
}

InputManager::RootNodeActivator::RootNodeActivator(InputManager& manager,
                                                   const std::vector<ElementIdHashedString>& activeRoots) {
    manager.activate(activeRoots);
}

InputManager::RootNodeActivator::~RootNodeActivator() {}

InputManager::SequenceLocker::SequenceLocker(InputManager& manager) : mManager(manager) {
    mManager.mSequenceLock.lock();
}

InputManager::SequenceLocker::~SequenceLocker() {
    mManager.mSequenceLock.unlock();
}

boost::signals2::connection InputManager::connectRootAddedSignal(const RootSignal::slot_type& slot) {
    return mRootAdded.connect(slot);
}

boost::signals2::connection InputManager::connectItemAddedSignal(const ItemSignal::slot_type& slot) {
    return mItemAdded.connect(slot);
}

boost::signals2::connection InputManager::connectItemChangedSignal(const ItemSignal::slot_type& slot) {
    return mItemChanged.connect(slot);
}

boost::signals2::connection InputManager::connectItemRemovedSignal(const ItemSignal::slot_type& slot) {
    return mItemRemoved.connect(slot);
}

boost::signals2::connection InputManager::connectActivationSignal(const ActivationSignal::slot_type& slot) {
    return mActivation.connect(slot);
}
