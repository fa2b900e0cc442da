#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorObject.h"
#include "nodegraph/RootInputSource.h"

class PerformanceMonitor;
class PerformanceSensor;

// The engine's registry of frame inputs for root nodes. A root node asks, when it initialises,
// whether input is registered for it, the names of its input items and, per item, the name of the
// out port that serves it. The graph processor tells the manager which root nodes feed the current
// render targets (RootNodeActivator) and holds the sequence lock while its graph runs
// (SequenceLocker). One manager is shared by every processor and every root node of a render
// manager.
//
// The registry is guarded by a recursive lock: a thread that already holds it (an activation signal
// handler, for example) may call the manager again. Roots are kept and found by their identifier's
// hash.
class InputManager : public ErrorObject, public RootInputSource {
public:
    // One input item of a root node.
    struct InputItem {
        // Name of the out port that serves the item.
        std::string portData;
        // Whether the item's root feeds a current render target.
        bool active = false;
        // Objects that travel with the item; released when the manager is destroyed.
        boost::shared_ptr<void> auxiliary[2];
    };

    typedef boost::signals2::signal<void(const ElementIdHashedString&)> RootSignal;
    typedef boost::signals2::signal<void(const ElementIdHashedString&, const std::string&)> ItemSignal;
    typedef boost::signals2::signal<void(const ElementIdHashedString&, const std::string&, bool)>
        ActivationSignal;

    // Marks the registered roots found among the given identifiers (by hash) as active and every
    // other root as inactive, in registry order, firing the activation signal for each item whose
    // flag changes. Acts in its constructor.
    class RootNodeActivator {
    public:
        RootNodeActivator(InputManager& manager, const std::vector<ElementIdHashedString>& activeRoots);
        virtual ~RootNodeActivator();

        RootNodeActivator(const RootNodeActivator&) = delete;
        RootNodeActivator& operator=(const RootNodeActivator&) = delete;
    };

    // Holds the sequence lock exclusively for its lifetime; waits without time limit for it.
    class SequenceLocker {
    public:
        explicit SequenceLocker(InputManager& manager);
        virtual ~SequenceLocker();

        SequenceLocker(const SequenceLocker&) = delete;
        SequenceLocker& operator=(const SequenceLocker&) = delete;

    private:
        InputManager& mManager;
    };

    // Creates the sensor "Image processing fps" on the monitor (notification off).
    explicit InputManager(PerformanceMonitor& monitor);
    ~InputManager() override;

    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Whether the registry has the root.
    bool hasInput(const ElementIdHashedString& root) const override;
    // The root's item names in name order; empty when the root is not registered.
    std::vector<std::string> getInput(const ElementIdHashedString& root) const override;
    // The item's port name; empty when the root or the item is missing.
    std::string getPortData(const ElementIdHashedString& root, const std::string& item) const override;

    // Registers an item of a root (the root is added when it is new; a new item starts inactive).
    // Re-registering an item replaces its port name and keeps its active flag. Fires the root-added
    // signal for a new root, the item-added signal for a new item, the item-changed signal when an
    // existing item's port name changes.
    void addInput(const ElementIdHashedString& root, const std::string& item, const std::string& portData);
    // Removes an item; a root left without items is removed too. False when there was no such item.
    // Fires the item-removed signal.
    bool removeInput(const ElementIdHashedString& root, const std::string& item);
    // The item's active flag; false when the root or the item is missing.
    bool isInputActive(const ElementIdHashedString& root, const std::string& item) const;

    // Registered roots found active by the last activation.
    int32_t getActiveRootNodeCount() const;
    // The counter of new inputs since the last activation (the activation resets it to 0).
    int32_t getNewInputCount() const;

    PerformanceSensor& getFpsSensor() { return *mFpsSensor; }
    PerformanceMonitor& getPerformanceMonitor() { return *mMonitor; }

    boost::signals2::connection connectRootAddedSignal(const RootSignal::slot_type& slot);
    boost::signals2::connection connectItemAddedSignal(const ItemSignal::slot_type& slot);
    boost::signals2::connection connectItemChangedSignal(const ItemSignal::slot_type& slot);
    boost::signals2::connection connectItemRemovedSignal(const ItemSignal::slot_type& slot);
    // Fired with (root, item name, new active flag).
    boost::signals2::connection connectActivationSignal(const ActivationSignal::slot_type& slot);

private:
    typedef std::map<std::string, InputItem> Items;
    typedef std::map<ElementIdHashedString, Items> Registry;

    void activate(const std::vector<ElementIdHashedString>& activeRoots);

    PerformanceMonitor* mMonitor;
    mutable boost::recursive_mutex mLock;
    Registry mRegistry;
    int32_t mActiveRootNodes;
    int32_t mNewInputs;
    boost::shared_mutex mSequenceLock;
    std::unique_ptr<PerformanceSensor> mFpsSensor;
    RootSignal mRootAdded;
    ItemSignal mItemAdded;
    ItemSignal mItemChanged;
    ItemSignal mItemRemoved;
    ActivationSignal mActivation;
};
