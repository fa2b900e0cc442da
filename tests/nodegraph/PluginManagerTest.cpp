#include "nodegraph/PluginManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PluginTestPlugins.h"
#include "foundation/LogCapture.h"
#include "nodegraph/platform/PluginLibrary.h"

namespace {

using plugintest::CountedPlugin;

// The manager's lines, without time stamps.
std::vector<std::string> managerLines(const testutil::CaptureOutput& capture) {
    std::vector<std::string> lines;
    for (const std::string& body : capture.bodies()) {
        if (body.find("PluginManager::") != std::string::npos) {
            lines.push_back(body);
        }
    }
    return lines;
}

TEST(PluginManager, FeatureLevelBelowThreeIsRefusedAndStaysWithTheCaller) {
    struct Case {
        int level;
        bool accepted;
    };
    const Case cases[] = {{-1, false}, {0, false}, {2, false}, {3, true}, {5, true}, {6, true}, {7, true}};
    for (const Case& c : cases) {
        int destructions = 0;
        auto plugin = std::make_unique<CountedPlugin>(c.level, std::vector<std::string>{"Gamma", "Blur"}, &destructions);
        {
            PluginManager manager;
            const ErrorValue result = manager.loadPlugins(plugin.get());
            if (c.accepted) {
                EXPECT_FALSE(result.isError()) << c.level;
                EXPECT_EQ(manager.getPlugin("Gamma"), plugin.get());
                EXPECT_EQ(manager.getPlugin("Blur"), plugin.get());
                plugin.release();  // the manager owns it now
            } else {
                EXPECT_TRUE(result.isError());
                EXPECT_EQ(result.getMsg(), "Error loading static linked plugin.\n  - Plugin has incompatible feature level " +
                                               std::to_string(c.level) + ". Required level is 3 or higher");
                EXPECT_EQ(manager.getPlugin("Gamma"), nullptr);
                EXPECT_EQ(manager.getPlugin("Blur"), nullptr);
                EXPECT_EQ(manager.size(), 0u);
            }
        }
        EXPECT_EQ(destructions, c.accepted ? 1 : 0) << c.level;
    }
}

TEST(PluginManager, NullPluginIsAnError) {
    PluginManager manager;
    const ErrorValue result = manager.loadPlugins(nullptr);
    EXPECT_TRUE(result.isError());
    EXPECT_EQ(result.getMsg(), "Error loading static linked plugin.\n  - No plugin given");
    EXPECT_EQ(manager.size(), 0u);
}

TEST(PluginManager, FirstRegistrationOfATypeWinsAndEveryRegistrationIsLogged) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    int destructions = 0;
    auto* first = new CountedPlugin(7, {"Gamma", "Gain"}, &destructions);
    auto* second = new CountedPlugin(5, {"Saturation", "Gamma"}, &destructions);
    {
        PluginManager manager;
        EXPECT_FALSE(manager.loadPlugins(first).isError());
        EXPECT_FALSE(manager.loadPlugins(second).isError());
        EXPECT_EQ(manager.getPlugin("Gamma"), first);
        EXPECT_EQ(manager.getPlugin("Gain"), first);
        EXPECT_EQ(manager.getPlugin("Saturation"), second);
        EXPECT_EQ(manager.size(), 3u);
        const std::vector<std::string> expected = {
            " MSG: PluginManager::loadPlugins: Gamma\n",
            " MSG: PluginManager::loadPlugins: Gain\n",
            " MSG: PluginManager::loadPlugins: Saturation\n",
            " MSG: PluginManager::loadPlugins: Gamma\n",
        };
        EXPECT_EQ(managerLines(capture), expected);
    }
    EXPECT_EQ(destructions, 2);
}

TEST(PluginManager, EveryAcceptedPluginIsDestroyedExactlyOnce) {
    // Type lists of plug-ins handed over one after the other, and whether a plug-in is handed over
    // a second time: whatever the overlap, each plug-in dies once, when the manager does.
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> plugins;
        bool handTheFirstOverTwice;
    };
    const Case cases[] = {
        {"three types of one plug-in", {{"A", "B", "C"}}, false},
        {"no types", {{}}, false},
        {"all types taken before", {{"A", "B"}, {"B", "A"}}, false},
        {"first type taken before", {{"A"}, {"A", "B", "C"}}, false},
        {"repeated type inside a plug-in", {{"A", "A", "B"}}, false},
        {"same plug-in twice", {{"A", "B"}}, true},
        {"same plug-in without types twice", {{}}, true},
    };
    for (const Case& c : cases) {
        std::vector<int> destructions(c.plugins.size(), 0);
        {
            PluginManager manager;
            for (size_t i = 0; i < c.plugins.size(); ++i) {
                auto* plugin = new CountedPlugin(7, c.plugins[i], &destructions[i]);
                EXPECT_FALSE(manager.loadPlugins(plugin).isError()) << c.name;
                if (i == 0 && c.handTheFirstOverTwice) {
                    EXPECT_FALSE(manager.loadPlugins(plugin).isError()) << c.name;
                }
            }
            EXPECT_EQ(destructions, std::vector<int>(c.plugins.size(), 0)) << c.name;
        }
        EXPECT_EQ(destructions, std::vector<int>(c.plugins.size(), 1)) << c.name;
    }
}

TEST(PluginManager, UnloadDestroysOnceLogsTheCountsAndEmpties) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    int destructions = 0;
    PluginManager manager;
    ASSERT_FALSE(manager.loadPlugins(new CountedPlugin(7, {"C", "A", "B"}, &destructions)).isError());
    capture.clear();
    EXPECT_FALSE(manager.unloadPlugins().isError());
    EXPECT_EQ(destructions, 1);
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(manager.getPlugin("A"), nullptr);
    // Map order A, B, C; the counts 2, 3, 1 of the registration order C, A, B, each dropped once.
    const std::vector<std::string> expected = {
        " DBG: PluginManager::unloadPlugins:  => 1\n",
        " DBG: PluginManager::unloadPlugins:  => 2\n",
        " DBG: PluginManager::unloadPlugins:  => 0\n",
    };
    EXPECT_EQ(managerLines(capture), expected);
    // A second unload (the destructor's) finds nothing left.
    EXPECT_FALSE(manager.unloadPlugins().isError());
    EXPECT_EQ(destructions, 1);
}

TEST(PluginManager, LookupOfUnknownTypesAddsNothing) {
    int destructions = 0;
    PluginManager manager;
    ASSERT_FALSE(manager.loadPlugins(new CountedPlugin(7, {"Gamma"}, &destructions)).isError());
    for (const char* type : {"gamma", "Gamm", "Gamma ", "", "Blur"}) {
        EXPECT_EQ(manager.getPlugin(type), nullptr) << type;
    }
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_NE(manager.getPlugin("Gamma"), nullptr);
}

TEST(PluginManager, FreePluginDestroysOnTheLastReferenceOnly) {
    int destructions = 0;
    PluginManager manager;
    PluginRecord record;
    record.valid = true;
    record.referenceCount = 2;
    record.plugin = new CountedPlugin(7, {}, &destructions);
    manager.freePlugin(record);
    EXPECT_EQ(destructions, 0);
    EXPECT_EQ(record.referenceCount, 1);
    EXPECT_TRUE(record.valid);
    manager.freePlugin(record);
    EXPECT_EQ(destructions, 1);
    EXPECT_EQ(record.referenceCount, 0);
    EXPECT_FALSE(record.valid);
    EXPECT_EQ(record.plugin, nullptr);
    manager.freePlugin(record);  // nothing left to destroy
    EXPECT_EQ(destructions, 1);
}

// ---- plug-ins in libraries of their own ----

// A handle of the test's own on the library keeps it loaded while the manager opens and releases
// it, so that its counters can be read before and after.
class PluginLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary = Vexa::Platform::loadLibrary(KORVANE_TEST_PLUGIN_ACCEPTED);
        ASSERT_NE(mLibrary, nullptr) << Vexa::Platform::libraryErrorText();
        mLive = reinterpret_cast<int (*)()>(Vexa::Platform::getLibraryFunction(mLibrary, "testPluginLiveObjects"));
        mDestroyCalls =
            reinterpret_cast<int (*)()>(Vexa::Platform::getLibraryFunction(mLibrary, "testPluginDestroyCalls"));
        ASSERT_NE(mLive, nullptr);
        ASSERT_NE(mDestroyCalls, nullptr);
    }
    void TearDown() override {
        if (mLibrary != nullptr) {
            EXPECT_NE(Vexa::Platform::freeLibrary(mLibrary), 0);
        }
    }

    Vexa::Platform::LibraryHandle mLibrary = nullptr;
    int (*mLive)() = nullptr;
    int (*mDestroyCalls)() = nullptr;
};

TEST_F(PluginLibraryTest, LibraryPluginIsRegisteredAndDestroyedThroughTheLibrary) {
    const int destroyCallsBefore = mDestroyCalls();
    {
        PluginManager manager;
        const ErrorValue result = manager.loadPluginLibrary(KORVANE_TEST_PLUGIN_ACCEPTED);
        ASSERT_FALSE(result.isError()) << result.getMsg();
        NodePluginInterface* plugin = manager.getPlugin("LibGamma");
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(manager.getPlugin("LibBlur"), plugin);
        EXPECT_EQ(plugin->getFeatureLevel(), 7);
        EXPECT_TRUE(plugin->hasCpuImplementation("LibGamma"));
        EXPECT_EQ(mLive(), 1);
    }
    EXPECT_EQ(mLive(), 0);
    EXPECT_EQ(mDestroyCalls(), destroyCallsBefore + 1);
}

// A destroy function that throws is plug-in code like any other: the failure is logged, the plug-in
// counts as destroyed (once) and its library is still released.
TEST_F(PluginLibraryTest, DestroyFunctionThatThrowsIsLoggedAndCalledOnce) {
    auto throwOnDestroy =
        reinterpret_cast<void (*)(int)>(Vexa::Platform::getLibraryFunction(mLibrary, "testPluginThrowOnDestroy"));
    ASSERT_NE(throwOnDestroy, nullptr);
    testutil::CaptureOutput& capture = testutil::globalCapture();
    const int destroyCallsBefore = mDestroyCalls();
    throwOnDestroy(1);
    {
        PluginManager manager;
        ASSERT_FALSE(manager.loadPluginLibrary(KORVANE_TEST_PLUGIN_ACCEPTED).isError());
        EXPECT_NO_THROW(manager.unloadPlugins());
    }
    throwOnDestroy(0);
    EXPECT_EQ(mLive(), 0);
    EXPECT_EQ(mDestroyCalls(), destroyCallsBefore + 1);
    bool logged = false;
    for (const std::string& line : managerLines(capture)) {
        logged = logged || line.find("Exception in the destroy function of a plugin: destroyed, but complains") !=
                               std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(PluginLibraryTest, LibraryWhoseTypesAreTakenIsStillReleasedOnce) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    const int destroyCallsBefore = mDestroyCalls();
    {
        PluginManager manager;
        ASSERT_FALSE(manager.loadPluginLibrary(KORVANE_TEST_PLUGIN_ACCEPTED).isError());
        ASSERT_FALSE(manager.loadPluginLibrary(KORVANE_TEST_PLUGIN_ACCEPTED).isError());
        EXPECT_EQ(mLive(), 2);
        EXPECT_EQ(manager.size(), 2u);
    }
    EXPECT_EQ(mLive(), 0);
    EXPECT_EQ(mDestroyCalls(), destroyCallsBefore + 2);
    for (const std::string& line : managerLines(capture)) {
        EXPECT_EQ(line.find("FreeLibrary"), std::string::npos) << line;
    }
}

TEST(PluginManagerLibrary, FailuresNameTheLibraryAndLeaveNothingRegistered) {
    const std::string refused = KORVANE_TEST_PLUGIN_REFUSED;
    const std::string missing = "/nonexistent/folder/libnothing.so";
    struct Case {
        std::string path;
        std::string messageStart;
    };
    const Case cases[] = {
        {"", "Error loading plugin library .\n  - No library path given"},
        {missing, "Error loading plugin library " + missing + ".\n  - Cannot open library: Failed with error "},
        {refused, "Error loading plugin library " + refused +
                      ".\n  - Plugin has incompatible feature level 2. Required level is 3 or higher"},
        // A library that exports no plug-in.
        {"libm.so.6", "Error loading plugin library libm.so.6.\n  - Library has no function 'createNodePlugin': "},
    };
    for (const Case& c : cases) {
        PluginManager manager;
        const ErrorValue result = manager.loadPluginLibrary(c.path);
        EXPECT_TRUE(result.isError()) << c.path;
        EXPECT_EQ(result.getMsg().substr(0, c.messageStart.size()), c.messageStart);
        EXPECT_EQ(manager.size(), 0u);
    }
}

TEST(PluginManagerLibrary, RefusedPluginIsDestroyedThroughItsLibrary) {
    // The test's own handle keeps the library, and its counters, alive across the refusal.
    Vexa::Platform::LibraryHandle library = Vexa::Platform::loadLibrary(KORVANE_TEST_PLUGIN_REFUSED);
    ASSERT_NE(library, nullptr) << Vexa::Platform::libraryErrorText();
    auto live = reinterpret_cast<int (*)()>(Vexa::Platform::getLibraryFunction(library, "testPluginLiveObjects"));
    auto destroyCalls =
        reinterpret_cast<int (*)()>(Vexa::Platform::getLibraryFunction(library, "testPluginDestroyCalls"));
    ASSERT_NE(live, nullptr);
    ASSERT_NE(destroyCalls, nullptr);
    const int before = destroyCalls();
    {
        PluginManager manager;
        EXPECT_TRUE(manager.loadPluginLibrary(KORVANE_TEST_PLUGIN_REFUSED).isError());
    }
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(destroyCalls(), before + 1);
    EXPECT_NE(Vexa::Platform::freeLibrary(library), 0);
}

}  // namespace
