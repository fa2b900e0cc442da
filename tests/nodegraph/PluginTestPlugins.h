/*
 * Supplies a plug-in for tests that offers type names yet builds no node and has no implementation
 * on either side. Its destructor adds one to a counter owned by the test, which can thus see when,
 * and how often, plug-ins are destroyed.
 */
#pragma once

#include <string>
#include <vector>

#include "nodegraph/PluginInterface.h"

namespace plugintest {

// A plug-in of a chosen feature level and type list that counts its destructions. Every per-type
// question gets the neutral answer.
class CountedPlugin : public NodePluginInterface {
public:
    CountedPlugin(int level, std::vector<std::string> types, int* destructions)
        : mLevel(level), mTypes(std::move(types)), mDestructions(destructions) {}
    // A null counter means that nobody is counting, so destruction then leaves no trace.
    ~CountedPlugin() override {
        if (mDestructions != nullptr) {
            ++*mDestructions;
        }
    }

    int getFeatureLevel() override { return mLevel; }
    // The pointers lead into the strings of mTypes and stay valid only while the plug-in lives.
    // mTypes is not changed after construction, so repeated calls return the same pointers.
    std::vector<const char*> getNodeTypes() override {
        std::vector<const char*> names;
        for (const std::string& type : mTypes) {
            names.push_back(type.c_str());
        }
        return names;
    }
    Node* createGpuNode(const std::string&, ElementIdHashedString, GlContextSource*) override { return nullptr; }
    Node* createCpuNode(const std::string&, ElementIdHashedString, Orvik::ImgAlignment,
                        Vexa::Memory::MemAllocator*) override {
        return nullptr;
    }
    bool hasGpuImplementation(const std::string&) override { return false; }
    bool hasCpuImplementation(const std::string&) override { return false; }
    void getMessageDescriptors(const std::string&, MessageDescriptorMap&) override {}
    void getPortNames(const std::string&, std::vector<std::string>&, std::vector<std::string>&) override {}
    void getVersion(const std::string&, int& major, int& minor, int& patch, int& build) override {
        major = minor = patch = build = 0;
    }

private:
    int mLevel;
    std::vector<std::string> mTypes;
    // Borrowed from the test; a counter must outlive the plug-in.
    int* mDestructions;
};

}  // namespace plugintest
