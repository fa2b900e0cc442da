/*
 * Checks what the plugin tells a host about its three node types and which nodes it creates for
 * them. A host asks for the type names first and uses them to look up versions, ports, message
 * descriptors, defaults and allowed values. A parameter key leads to a message name and a type
 * code, and the same key finds the default and the value list.
 */
#include "plugins/scaling/downscale/DownScaleNodesPlugin.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/parallel/GenericParallelProcessor.h"
#include "nodegraph/Node.h"
#include "plugins/scaling/downscale/DownScale32CpuNode.h"
#include "plugins/scaling/downscale/DownScaleCpuNode.h"

namespace {

TEST(DownScaleNodesPlugin, TypesVersionsAndCategory)
{
    DownScaleNodesPlugin plugin;
    EXPECT_EQ(7, plugin.getFeatureLevel());
    const std::vector<const char*> types = plugin.getNodeTypes();
    ASSERT_EQ(3u, types.size());
    // The preset type is the only one without a GPU version, which fits the null result of
    // createGpuNode in the next test.
    const struct {
        const char* type;
        int version[4];
        bool gpu;
    } cases[] = {{"DownScale", {1, 0, 0, 13}, true},
                 {"DownScale32", {1, 0, 0, 3}, true},
                 {"DownScale32Preset", {1, 0, 0, 3}, false}};
    for (const auto& c : cases) {
        int v[4];
        // The four version numbers come back through reference arguments; they are put into
        // vectors so that one comparison covers them all.
        plugin.getVersion(c.type, v[0], v[1], v[2], v[3]);
        EXPECT_EQ(std::vector<int>(c.version, c.version + 4), std::vector<int>(v, v + 4)) << c.type;
        EXPECT_TRUE(plugin.hasCpuImplementation(c.type));
        EXPECT_EQ(c.gpu, plugin.hasGpuImplementation(c.type));
        EXPECT_EQ(std::vector<std::string>{"Scale"}, plugin.getCategories(c.type));
        std::vector<std::string> ins, outs;
        plugin.getPortNames(c.type, ins, outs);
        EXPECT_EQ(std::vector<std::string>{"in"}, ins);
        EXPECT_EQ(std::vector<std::string>{"out"}, outs);
        EXPECT_FALSE(plugin.getTypeFlag(c.type));
    }
}

TEST(DownScaleNodesPlugin, NodeCreation)
{
    DownScaleNodesPlugin plugin;
    const ElementIdHashedString id("DownScale", "ds");
    // Declared before the nodes so that it is destroyed after them, as they are given a pointer to
    // it.
    Vexa::Memory::StandardMemAllocator heap;
    // The caller owns the created node, hence the unique_ptr.
    std::unique_ptr<Node> cpu(plugin.createCpuNode("DownScale", id, Orvik::ImgAlignment(), &heap));
    EXPECT_NE(nullptr, dynamic_cast<DownScaleCpuNode*>(cpu.get()));
    std::unique_ptr<Node> preset(plugin.createCpuNode("DownScale32Preset", id, Orvik::ImgAlignment(), &heap));
    EXPECT_NE(nullptr, dynamic_cast<DownScale32CpuNode*>(preset.get()));
    EXPECT_EQ(nullptr, plugin.createGpuNode("DownScale32Preset", id, nullptr));
    // 'Scale' is the category and not a node type; an unknown type gives a null pointer and no
    // exception.
    EXPECT_EQ(nullptr, plugin.createCpuNode("Scale", id, Orvik::ImgAlignment(), &heap));
}

TEST(DownScaleNodesPlugin, DownScaleParameters)
{
    DownScaleNodesPlugin plugin;
    MessageDescriptorMap d;
    plugin.getMessageDescriptors("DownScale", d);
    // Type 0 goes with messages that carry an integer and 3 with those that carry a string.
    // filterSize has type 3 although its values look like numbers, because setFilterSize takes
    // text such as "9". Some defaults differ from the initial settings of DownScaleNodeBase: one
    // thread here against 0 there, and 'pthread-pool' against 'default'.
    const struct {
        const char* key;
        const char* message;
        int type;
        const char* def;
    } cases[] = {
        {"method", "setMethod", 0, "0"},
        {"sharpness", "setSharpness", 0, "100"},
        {"workflow", "setWorkflow", 3, "full"},
        {"aspect", "setAspect", 3, "1_33"},
        {"cropmode", "setCropmode", 3, "none"},
        {"anamorph", "setAnamorph", 3, "none"},
        {"downscale", "setDownScale", 3, "1_50"},
        {"direction", "setDirection", 3, "Both"},
        {"filterSize", "setFilterSize", 3, "7"},
        {"sharpnessLimit", "setSharpnessLimit", 0, "200"},
        {"filterMaxIterations", "setFilterOptMaxIterations", 0, "100"},
        {"setNumCpuThreads", "setNumCpuThreads", 0, "1"},
        {"ThreadingModel", "setThreadingModel", 3, "pthread-pool"},
        // The key the graph builders send reaches the same message.
        {"setThreadingModel", "setThreadingModel", 3, "pthread-pool"},
        {"ThreadingStrategy", "setThreadingStrategy", 3, "planes"},
        {"setThreadingGroupId", "setThreadingGroupId", 3, "default"},
    };
    // Comparing the sizes makes the table complete, so a parameter added to the plugin needs a row
    // here as well.
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]), d.size());
    for (const auto& c : cases) {
        // Checked before d[c.key] below, which would insert an empty descriptor for a missing key.
        ASSERT_EQ(1u, d.count(c.key)) << c.key;
        EXPECT_EQ(MessageDescriptor(c.message, c.type), d[c.key]) << c.key;
        ASSERT_NE(nullptr, plugin.getParameterDefault("DownScale", c.key));
        EXPECT_STREQ(c.def, plugin.getParameterDefault("DownScale", c.key)) << c.key;
    }
    // Defaults are found by the parameter key 'downscale', not by the name of its message.
    EXPECT_EQ(nullptr, plugin.getParameterDefault("DownScale", "setDownScale"));
    const std::vector<std::string> ratios = plugin.getParameterValues("DownScale", "downscale");
    // The 13 ratios and 'off'.
    ASSERT_EQ(14u, ratios.size());
    EXPECT_EQ("1_00", ratios.front());
    EXPECT_EQ("off", ratios.back());
    // Compared with the processor's own list, so this holds whichever threading models it offers.
    EXPECT_EQ(GenericParallelProcessor::getThreadingModelNames(),
              plugin.getParameterValues("DownScale", "ThreadingModel"));
    // A number without a fixed choice and an unknown key both give an empty list.
    EXPECT_TRUE(plugin.getParameterValues("DownScale", "sharpness").empty());
    EXPECT_TRUE(plugin.getParameterValues("DownScale", "nothing").empty());
}

TEST(DownScaleNodesPlugin, DownScale32Parameters)
{
    DownScaleNodesPlugin plugin;
    MessageDescriptorMap d;
    plugin.getMessageDescriptors("DownScale32", d);
    // Nine coefficients and the scale.
    ASSERT_EQ(10u, d.size());
    // These add up to 512, the default of setFilterScale, so the filter keeps the brightness of a
    // constant area.
    const char* defaults[] = {"-10", "21", "-23", "-10", "401", "187", "-77", "30", "-7"};
    for (int i = 0; i < 9; ++i) {
        const std::string key = "setFilterCoeff" + std::to_string(i);
        EXPECT_EQ(MessageDescriptor(key, 0), d[key]);
        EXPECT_STREQ(defaults[i], plugin.getParameterDefault("DownScale32", key));
    }
    EXPECT_STREQ("512", plugin.getParameterDefault("DownScale32", "setFilterScale"));
    MessageDescriptorMap p;
    plugin.getMessageDescriptors("DownScale32Preset", p);
    // The preset type takes its one message and none of the coefficient messages.
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ(MessageDescriptor("setPreset", 3), p["setPreset"]);
    ASSERT_NE(nullptr, plugin.getParameterDefault("DownScale32Preset", "setPreset"));
    EXPECT_STREQ("", plugin.getParameterDefault("DownScale32Preset", "setPreset"));
    EXPECT_EQ((std::vector<std::string>{"K31Standard", "K31Sharp1", "K31Sharp2"}),
              plugin.getParameterValues("DownScale32Preset", "setPreset"));
}

}  // namespace
