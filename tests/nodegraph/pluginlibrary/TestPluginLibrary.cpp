// A plug-in library for the plug-in manager's tests: one plug-in of the feature level
// KORVANE_TEST_PLUGIN_LEVEL with the types "LibBlur" and "LibGamma", and counters the tests read
// through the library's own functions.
#include <stdexcept>
#include <string>
#include <vector>

#include "nodegraph/PluginInterface.h"

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int gLiveObjects = 0;
int gDestroyCalls = 0;
bool gThrowOnDestroy = false;

class LibraryPlugin : public NodePluginInterface {
public:
    LibraryPlugin() { ++gLiveObjects; }
    ~LibraryPlugin() override { --gLiveObjects; }

    int getFeatureLevel() override { return KORVANE_TEST_PLUGIN_LEVEL; }
    std::vector<const char*> getNodeTypes() override { return {"LibGamma", "LibBlur"}; }
    Node* createGpuNode(const std::string&, ElementIdHashedString, GlContextSource*) override { return nullptr; }
    Node* createCpuNode(const std::string&, ElementIdHashedString, Orvik::ImgAlignment,
                        Vexa::Memory::MemAllocator*) override {
        return nullptr;
    }
    bool hasGpuImplementation(const std::string&) override { return false; }
    bool hasCpuImplementation(const std::string& type) override { return type == "LibGamma"; }
    void getMessageDescriptors(const std::string&, MessageDescriptorMap&) override {}
    void getPortNames(const std::string&, std::vector<std::string>&, std::vector<std::string>&) override {}
    void getVersion(const std::string&, int& major, int& minor, int& patch, int& build) override {
        major = 4;
        minor = 3;
        patch = 2;
        build = 1;
    }
};

}  // namespace

TEST_PLUGIN_EXPORT NodePluginInterface* createNodePlugin() { return new LibraryPlugin(); }

TEST_PLUGIN_EXPORT void destroyNodePlugin(NodePluginInterface* plugin) {
    ++gDestroyCalls;
    delete plugin;
    if (gThrowOnDestroy) throw std::runtime_error("destroyed, but complains");
}

// Makes destroyNodePlugin throw after it has deleted the plug-in.
TEST_PLUGIN_EXPORT void testPluginThrowOnDestroy(int on) { gThrowOnDestroy = on != 0; }

TEST_PLUGIN_EXPORT int testPluginLiveObjects() { return gLiveObjects; }

TEST_PLUGIN_EXPORT int testPluginDestroyCalls() { return gDestroyCalls; }
