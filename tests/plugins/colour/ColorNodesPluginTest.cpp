#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "nodegraph/PluginManager.h"
#include "plugins/colour/ColorNodesPlugin.h"
#include "plugins/colour/brightness/BrightnessCpuNode.h"
#include "plugins/colour/brightness/BrightnessGpuNode.h"
#include "plugins/colour/gain/GainCpuNode.h"
#include "plugins/colour/gain/GainGpuNode.h"
#include "plugins/colour/saturation/SaturationCpuNode.h"
#include "plugins/colour/saturation/SaturationGpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(ColorNodesPlugin, TypesImplementationsAndVersions) {
    ColorNodesPlugin plugin;
    EXPECT_EQ(plugin.getFeatureLevel(), 7);
    const std::vector<const char*> types = plugin.getNodeTypes();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_STREQ(types[0], "Brightness");
    EXPECT_STREQ(types[1], "Saturation");
    EXPECT_STREQ(types[2], "Gain");

    struct Case {
        const char* type;
        bool known;
        int build;
    };
    for (const Case& c : {Case{"Brightness", true, 4}, Case{"Saturation", true, 2}, Case{"Gain", true, 3},
                          Case{"gain", false, 0}, Case{"Nope", false, 0}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(plugin.hasCpuImplementation(c.type), c.known);
        EXPECT_EQ(plugin.hasGpuImplementation(c.type), c.known);
        int major = -1, minor = -1, patch = -1, build = -1;
        plugin.getVersion(c.type, major, minor, patch, build);
        EXPECT_EQ(major, c.known ? 1 : 0);
        EXPECT_EQ(minor, 0);
        EXPECT_EQ(patch, 0);
        EXPECT_EQ(build, c.build);
        EXPECT_TRUE(plugin.getTypeFlag(c.type));
        EXPECT_EQ(plugin.getCategories(c.type), std::vector<std::string>{"Colors"});
    }
    EXPECT_TRUE(plugin.getAuxObject("x").empty());
    EXPECT_FALSE(plugin.configure("anything", boost::any(3)).isError());
}

TEST(ColorNodesPlugin, CreatesTheNodeClassesOfEachType) {
    ColorNodesPlugin plugin;
    GlContextSource source;
    Vexa::Memory::StandardMemAllocator heap;
    const ElementIdHashedString id("Gain", "n");
    auto cpu = [&](const char* type) {
        return std::unique_ptr<Node>(plugin.createCpuNode(type, id, colourtest::engineAlignment(), &heap));
    };
    auto gpu = [&](const char* type) { return std::unique_ptr<Node>(plugin.createGpuNode(type, id, &source)); };
    EXPECT_NE(dynamic_cast<BrightnessCpuNode*>(cpu("Brightness").get()), nullptr);
    EXPECT_NE(dynamic_cast<SaturationCpuNode*>(cpu("Saturation").get()), nullptr);
    EXPECT_NE(dynamic_cast<GainCpuNode*>(cpu("Gain").get()), nullptr);
    EXPECT_NE(dynamic_cast<BrightnessGpuNode*>(gpu("Brightness").get()), nullptr);
    EXPECT_NE(dynamic_cast<SaturationGpuNode*>(gpu("Saturation").get()), nullptr);
    EXPECT_NE(dynamic_cast<GainGpuNode*>(gpu("Gain").get()), nullptr);
    EXPECT_EQ(cpu("VideoCurve"), nullptr);
    EXPECT_EQ(gpu("Nope"), nullptr);
    EXPECT_EQ(cpu("Gain")->getId().toString(), "ElementID(Gain:n)");

    // The by-value record is copied, and so checked, on the way in.
    EXPECT_THROW(plugin.createCpuNode("Gain", id, Orvik::ImgAlignment(0, 16, 0, 8, 1), &heap), ErrorValue);
}

TEST(ColorNodesPlugin, ParametersOfEachType) {
    ColorNodesPlugin plugin;
    struct Case {
        const char* type;
        const char* parameter;
        const char* message;
        int valueType;
        const char* defaultText;
    };
    const Case cases[] = {
        {"Brightness", "brightness", "setBrightness", 1, "1.0"},
        {"Brightness", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
        {"Saturation", "saturation", "setSaturation", 1, "1.0"},
        {"Gain", "gain", "setGain", 1, "0.0"},
        {"Gain", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    };
    std::map<std::string, MessageDescriptorMap> tables;
    for (const char* type : {"Brightness", "Saturation", "Gain"}) {
        tables[type]["stale"] = MessageDescriptor("keep", 3);
        tables[type]["gain"] = MessageDescriptor("overwritten", 3);
        plugin.getMessageDescriptors(type, tables[type]);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.parameter);
        EXPECT_EQ(tables[c.type].at(c.parameter), MessageDescriptor(c.message, c.valueType));
        EXPECT_STREQ(plugin.getParameterDefault(c.type, c.parameter), c.defaultText);
        EXPECT_EQ(plugin.getParameterDescription(c.type, c.parameter), nullptr);
        EXPECT_TRUE(plugin.getParameterValues(c.type, c.parameter).empty());
    }
    EXPECT_EQ(tables["Brightness"].size(), 4u);  // its two, "stale" and the untouched "gain"
    EXPECT_EQ(tables["Brightness"].at("gain"), MessageDescriptor("overwritten", 3));
    EXPECT_EQ(tables["Gain"].size(), 3u);
    EXPECT_EQ(tables["Gain"].at("stale"), MessageDescriptor("keep", 3));

    MessageDescriptorMap none;
    plugin.getMessageDescriptors("Nope", none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(plugin.getParameterDefault("Gain", "brightness"), nullptr);
    EXPECT_EQ(plugin.getParameterDefault("Nope", "gain"), nullptr);
}

TEST(ColorNodesPlugin, PortNamesAreAppended) {
    ColorNodesPlugin plugin;
    std::vector<std::string> in{"a"}, out{"b"};
    plugin.getPortNames("Gain", in, out);
    EXPECT_EQ(in, (std::vector<std::string>{"a", "in"}));
    EXPECT_EQ(out, (std::vector<std::string>{"b", "out"}));
    plugin.getPortNames("Nope", in, out);
    EXPECT_EQ(in.size(), 2u);
    EXPECT_EQ(out.size(), 2u);
}

// The plug-in's nodes are what the descriptors say: each described message reaches its node.
TEST(ColorNodesPlugin, EveryDescribedMessageIsUnderstoodByBothNodes) {
    ColorNodesPlugin plugin;
    GlContextSource source;
    Vexa::Memory::StandardMemAllocator heap;
    for (const char* type : plugin.getNodeTypes()) {
        MessageDescriptorMap table;
        plugin.getMessageDescriptors(type, table);
        std::unique_ptr<Node> cpu(plugin.createCpuNode(type, ElementIdHashedString(type, "n"),
                                                       colourtest::engineAlignment(), &heap));
        std::unique_ptr<Node> gpu(plugin.createGpuNode(type, ElementIdHashedString(type, "n"), &source));
        for (const auto& entry : table) {
            SCOPED_TRACE(std::string(type) + "/" + entry.first);
            const boost::any value = entry.second.valueType == 0 ? boost::any(5) : boost::any(0.25);
            EXPECT_EQ(cpu->receiveMsg(NodeMessage(entry.second.name, value)).getResult(), Node::MsgHandled);
            EXPECT_EQ(gpu->receiveMsg(NodeMessage(entry.second.name, value)).getResult(), Node::MsgHandled);
        }
    }
}

TEST(ColorNodesPlugin, RegistersWithThePluginManager) {
    PluginManager manager;
    // The manager owns what it registers.
    ColorNodesPlugin* plugin = new ColorNodesPlugin;
    const ErrorValue err = manager.loadPlugins(plugin);
    ASSERT_FALSE(err.isError()) << err.getMsg();
    EXPECT_EQ(manager.size(), 3u);
    EXPECT_EQ(manager.getPlugin("Saturation"), plugin);
}

} // namespace
