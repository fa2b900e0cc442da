/*
 * Exercises InputManager, a registry that maps a root identifier to named items, each with a port
 * name, and tracks which roots are active. Items enter and leave through addInput and removeInput,
 * which fire signals on real changes. Building a RootNodeActivator from a list of roots makes
 * exactly the registered ones among them active and reports the items of each root that changed;
 * the fixture records these reports. Further tests cover calls from inside a signal handler, the
 * exclusive SequenceLocker and use from several threads.
 */
#include "engine/InputManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/PerformanceMonitor.h"
#include "engine/PerformanceSensor.h"

namespace {

typedef std::vector<ElementIdHashedString> Ids;
typedef std::vector<std::string> Names;
// (root name, item, active) as the activation signal reports them.
typedef std::tuple<std::string, std::string, bool> Activation;

class InputManagerTest : public ::testing::Test {
protected:
    InputManagerTest() : manager(monitor) {
        manager.connectActivationSignal(
            [this](const ElementIdHashedString& root, const std::string& item, bool active) {
                activations.emplace_back(root.getName(), item, active);
            });
    }

    // The activator lives only within this call, and the log is cleared first, so afterwards it
    // holds the reports of this one change.
    void activate(const Ids& roots) {
        activations.clear();
        InputManager::RootNodeActivator activator(manager, roots);
    }

    // Members are built in this order and destroyed in reverse: the monitor exists before the
    // manager puts its sensor there and is still alive when the manager takes it away.
    PerformanceMonitor monitor;
    InputManager manager;
    std::vector<Activation> activations;
};

const ElementIdHashedString kCamera("ImageInput", "camera");
const ElementIdHashedString kPlate("SequenceInput", "plate");

TEST_F(InputManagerTest, FreshManagerHasNoInputs) {
    EXPECT_EQ(manager.getErrorObjectName(), "InputManager");
    const Ids ids = {ElementIdHashedString(), kCamera, ElementIdHashedString("ImageInput", "ImageInput"),
                     ElementIdHashedString("*", "*")};
    // Looking up an unknown identifier or an empty item name is no error; it yields an empty list
    // or an empty string.
    for (const ElementIdHashedString& id : ids) {
        EXPECT_FALSE(manager.hasInput(id)) << id.toString();
        EXPECT_TRUE(manager.getInput(id).empty()) << id.toString();
        EXPECT_EQ(manager.getPortData(id, "frame"), "") << id.toString();
        EXPECT_EQ(manager.getPortData(id, ""), "") << id.toString();
    }
}

TEST_F(InputManagerTest, OwnsTheFpsSensorOnItsMonitor) {
    PerformanceSensor& sensor = manager.getFpsSensor();
    EXPECT_EQ(sensor.getName(), "Image processing fps");
    EXPECT_FALSE(sensor.isNotifying());
    EXPECT_EQ(sensor.getMonitor(), &monitor);
    EXPECT_EQ(monitor.getSensors(), std::vector<PerformanceSensor*>{&sensor});

    // The sensor leaves the monitor together with its manager; otherwise the monitor would keep a
    // pointer to a dead object.
    PerformanceMonitor other;
    { InputManager second(other); EXPECT_EQ(other.getSensors().size(), 1u); }
    EXPECT_TRUE(other.getSensors().empty());
}

TEST_F(InputManagerTest, ActivatorOverEmptyRegistryChangesNothing) {
    activate({kCamera, kPlate});
    EXPECT_TRUE(activations.empty());
    // Requested roots that are not registered do not count as active, so two requests still give
    // 0.
    EXPECT_EQ(manager.getActiveRootNodeCount(), 0);
    EXPECT_EQ(manager.getNewInputCount(), 0);
    EXPECT_FALSE(manager.hasInput(kCamera));
}

TEST_F(InputManagerTest, RegisteredItemsAreListedInNameOrderAndFoundByHash) {
    manager.addInput(kCamera, "right", "out1");
    manager.addInput(kCamera, "left", "out0");
    manager.addInput(kCamera, "right", "out2");  // re-registered: new port name
    EXPECT_TRUE(manager.hasInput(kCamera));
    EXPECT_FALSE(manager.hasInput(kPlate));
    // "right" was added first and three calls were made, yet each name appears once and in sorted
    // order.
    EXPECT_EQ(manager.getInput(kCamera), (Names{"left", "right"}));
    EXPECT_EQ(manager.getPortData(kCamera, "left"), "out0");
    EXPECT_EQ(manager.getPortData(kCamera, "right"), "out2");
    EXPECT_EQ(manager.getPortData(kCamera, "middle"), "");
    EXPECT_EQ(manager.getPortData(kPlate, "left"), "");

    // Identifiers are one key when their scope and name hash alike.
    const ElementIdHashedString sameHash("ImageInputc", "amera");
    // Both pairs join to "ImageInputcamera", which is why they share a hash. The assertion guards
    // the premise of the two checks below.
    ASSERT_EQ(sameHash.getHash(), kCamera.getHash());
    EXPECT_TRUE(manager.hasInput(sameHash));
    EXPECT_EQ(manager.getPortData(sameHash, "left"), "out0");

    EXPECT_TRUE(manager.removeInput(kCamera, "left"));
    EXPECT_FALSE(manager.removeInput(kCamera, "left"));
    EXPECT_EQ(manager.getInput(kCamera), (Names{"right"}));
    // Taking away the last item also drops the root, so hasInput turns false without a separate
    // call.
    EXPECT_TRUE(manager.removeInput(kCamera, "right"));
    EXPECT_FALSE(manager.hasInput(kCamera));
}

TEST_F(InputManagerTest, RegistrationSignals) {
    std::vector<std::string> events;
    manager.connectRootAddedSignal([&](const ElementIdHashedString& r) { events.push_back("root " + r.getName()); });
    manager.connectItemAddedSignal(
        [&](const ElementIdHashedString& r, const std::string& i) { events.push_back("add " + r.getName() + "." + i); });
    manager.connectItemChangedSignal([&](const ElementIdHashedString& r, const std::string& i) {
        events.push_back("change " + r.getName() + "." + i);
    });
    manager.connectItemRemovedSignal([&](const ElementIdHashedString& r, const std::string& i) {
        events.push_back("remove " + r.getName() + "." + i);
    });
    // The first item of a root announces the root and then itself; the second announces only
    // itself.
    manager.addInput(kCamera, "a", "out");
    manager.addInput(kCamera, "b", "out");
    manager.addInput(kCamera, "b", "out");  // unchanged: no signal
    manager.addInput(kCamera, "b", "out1");
    manager.removeInput(kCamera, "a");
    manager.removeInput(kPlate, "a");  // not there: no signal
    EXPECT_EQ(events, (std::vector<std::string>{"root camera", "add camera.a", "add camera.b",
                                                 "change camera.b", "remove camera.a"}));
}

TEST_F(InputManagerTest, ActivatorFlipsItemsOfRootsThatChangeState) {
    manager.addInput(kCamera, "left", "out0");
    manager.addInput(kCamera, "right", "out1");
    manager.addInput(kPlate, "frame", "out");
    // Registry order is hash order.
    const bool cameraFirst = kCamera.getHash() < kPlate.getHash();
    // Joins the two groups in the order the hashes dictate, so the expectation needs no fixed hash
    // values. Only the case that switches both roots on at once depends on it.
    auto ordered = [&](std::vector<Activation> camera, std::vector<Activation> plate) {
        std::vector<Activation> all = cameraFirst ? camera : plate;
        const std::vector<Activation>& rest = cameraFirst ? plate : camera;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };

    struct Case {
        Ids roots;
        std::vector<Activation> expected;
        int activeRoots;
    };
    // The cases run in sequence on one manager, so each starts from the state the previous one
    // left. Going from {camera} to {plate, camera} reports only the plate, and going on to {plate}
    // reports both camera items as inactive. The last case names the camera twice, which still
    // counts as one active root. Reordering the rows would change the expected reports.
    const std::vector<Case> cases = {
        {{kCamera}, {Activation{"camera", "left", true}, Activation{"camera", "right", true}}, 1},
        {{kCamera, ElementIdHashedString("Other", "x")}, {}, 1},  // unchanged state: no signal
        {{kPlate, kCamera}, {Activation{"plate", "frame", true}}, 2},
        {{kPlate}, {Activation{"camera", "left", false}, Activation{"camera", "right", false}}, 1},
        {{}, {Activation{"plate", "frame", false}}, 0},
        {{kCamera, kPlate, kCamera},
         ordered({Activation{"camera", "left", true}, Activation{"camera", "right", true}},
                 {Activation{"plate", "frame", true}}),
         2},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        activate(cases[i].roots);
        EXPECT_EQ(activations, cases[i].expected) << "case " << i;
        EXPECT_EQ(manager.getActiveRootNodeCount(), cases[i].activeRoots) << "case " << i;
        EXPECT_EQ(manager.getNewInputCount(), 0) << "case " << i;
    }
    // Both roots are active after the last case, but a name that is not registered under an active
    // root is still inactive.
    EXPECT_TRUE(manager.isInputActive(kCamera, "left"));
    EXPECT_FALSE(manager.isInputActive(kCamera, "none"));
}

// A handler of the activation signal runs under the manager's lock and may call it again, even to
// change the registry that is being walked.
TEST_F(InputManagerTest, ActivationHandlerMayCallTheManagerAgain) {
    manager.addInput(kCamera, "left", "out0");
    manager.addInput(kCamera, "right", "out1");
    manager.addInput(kPlate, "frame", "out");
    std::vector<Names> seen;
    // Runs in addition to the fixture's handler. If the camera comes first in hash order, its
    // first report already removes the plate's item, and that item must still be reported. The
    // walk therefore cannot depend on entries staying in the registry, and the lock has to let the
    // same thread in again.
    manager.connectActivationSignal([&](const ElementIdHashedString& root, const std::string& item, bool) {
        seen.push_back(manager.getInput(root));
        manager.removeInput(root, item);
        manager.removeInput(kPlate, "frame");
    });
    activate({kCamera, kPlate});
    EXPECT_EQ(activations.size(), 3u);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(manager.hasInput(kCamera));
    EXPECT_FALSE(manager.hasInput(kPlate));
}

TEST_F(InputManagerTest, SecondSequenceLockerWaitsForTheFirst) {
    std::atomic<bool> started(false);
    std::atomic<bool> acquired(false);
    std::thread other;
    {
        // The inner scope releases this locker before the join; joining while holding it would
        // wait forever for a thread that waits for the lock.
        InputManager::SequenceLocker first(manager);
        other = std::thread([&] {
            started = true;
            InputManager::SequenceLocker second(manager);
            acquired = true;
        });
        while (!started.load()) {
            std::this_thread::yield();
        }
        // Give the other thread time to reach the lock; it must still be waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A slow second thread can make this check pass too easily but cannot make it fail
        // wrongly.
        EXPECT_FALSE(acquired.load());
    }
    other.join();
    EXPECT_TRUE(acquired.load());
}

TEST_F(InputManagerTest, RegistryAccessFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread has a root of its own, so its items are predictable while the registry
        // around them is shared.
        threads.emplace_back([this, t] {
            const ElementIdHashedString root("Input", "root" + std::to_string(t));
            for (int i = 0; i < 200; ++i) {
                manager.addInput(root, "item" + std::to_string(i % 7), "out");
                manager.getInput(root);
                manager.hasInput(kCamera);
                if (i % 3 == 0) {
                    // Built directly rather than through activate(), which would clear the shared
                    // log outside the manager's lock. The handler's appends to that log are
                    // covered, as it runs under the lock. Each activation also switches off the
                    // roots of the other threads.
                    InputManager::RootNodeActivator activator(manager, {root});
                }
                // Removes the item added four rounds earlier: round 4 removes item 0. In the first
                // four rounds there is nothing to remove, which is allowed.
                manager.removeInput(root, "item" + std::to_string((i + 3) % 7));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // The last round is 199, so the items of rounds 196 to 199 remain, item0 to item3 under each
    // root, and their port names must be intact.
    for (int t = 0; t < 4; ++t) {
        const ElementIdHashedString root("Input", "root" + std::to_string(t));
        for (const std::string& item : manager.getInput(root)) {
            EXPECT_EQ(manager.getPortData(root, item), "out");
        }
    }
}

}  // namespace
