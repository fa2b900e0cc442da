/*
 * Checks the answers of NodeImgProcResizePlugin for its two types, both served by the class
 * NodeImgProcResize on the CPU only. The first test covers type queries and node creation; the
 * second compares the parameter descriptors and defaults of both types with one table. Both tests
 * also ask for an unknown type, which gives no implementation, no node and no descriptors.
 */
#include "plugins/scaling/resize/NodeImgProcResizePlugin.h"

#include <gtest/gtest.h>

#include <memory>

#include "../ScalingNodeFixtures.h"
#include "plugins/scaling/resize/NodeImgProcResize.h"

namespace {

TEST(NodeImgProcResizePlugin, TypesAndAnswers)
{
    NodeImgProcResizePlugin plugin;
    EXPECT_EQ(3, plugin.getFeatureLevel());
    const std::vector<const char*> types = plugin.getNodeTypes();
    ASSERT_EQ(2u, types.size());
    EXPECT_STREQ("resample", types[0]);
    EXPECT_STREQ("ResampleByScale", types[1]);
    const ElementIdHashedString id("ResampleByScale", "DownScaleProxy");
    Vexa::Memory::StandardMemAllocator heap;
    for (const char* type : {"resample", "ResampleByScale"}) {
        EXPECT_TRUE(plugin.hasCpuImplementation(type));
        EXPECT_FALSE(plugin.hasGpuImplementation(type));
        EXPECT_EQ(nullptr, plugin.createGpuNode(type, id, nullptr));
        // The node is given the address of heap, which is therefore declared outside the loop and
        // outlives it.
        std::unique_ptr<Node> node(plugin.createCpuNode(type, id, Orvik::ImgAlignment(), &heap));
        auto* resize = dynamic_cast<NodeImgProcResize*>(node.get());
        ASSERT_NE(nullptr, resize);
        // The class is the same for both types; the type name selects the mode.
        EXPECT_EQ(std::string(type) == "resample", resize->isResampleMode());
        std::vector<std::string> ins, outs;
        plugin.getPortNames(type, ins, outs);
        EXPECT_EQ(std::vector<std::string>{"in"}, ins);
        EXPECT_EQ(std::vector<std::string>{"out"}, outs);
        EXPECT_TRUE(plugin.getCategories(type).empty());
        EXPECT_FALSE(plugin.getTypeFlag(type));
        EXPECT_TRUE(plugin.getParameterValues(type, "method").empty());
        EXPECT_EQ(nullptr, plugin.getParameterDescription(type, "method"));
    }
    EXPECT_FALSE(plugin.hasCpuImplementation("Scale"));
    EXPECT_EQ(nullptr, plugin.createCpuNode("Scale", id, Orvik::ImgAlignment(), &heap));
    // getVersion fills four ints, so v + 4 ends the range. ResampleByScale is a known type and
    // still answers with four zeros.
    int v[4];
    plugin.getVersion("resample", v[0], v[1], v[2], v[3]);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 5}), std::vector<int>(v, v + 4));
    plugin.getVersion("ResampleByScale", v[0], v[1], v[2], v[3]);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), std::vector<int>(v, v + 4));
    EXPECT_TRUE(plugin.getAuxObject("anything").empty());
    EXPECT_FALSE(plugin.configure("anything", boost::any(3)).isError());
}

TEST(NodeImgProcResizePlugin, Parameters)
{
    NodeImgProcResizePlugin plugin;
    // The two flags tell which type offers the key. A key can differ from the message it stands
    // for, and two keys can lead to one message, as numCpuThreads and setNumCpuThreads do.
    const struct {
        const char* key;
        const char* message;
        int type;
        const char* def;  // null: none
        bool resample, byScale;
    } cases[] = {
        {"width", "setOutputImgWidth", 0, "0", true, false},
        {"height", "setOutputImgHeight", 0, "0", true, false},
        {"scaleFractionNumerator", "setScaleFractionNumerator", 0, "0", false, true},
        {"scaleFractionDenominator", "setScaleFractionDenominator", 0, "1", false, true},
        {"scaleAnamorph", "setScaleAnamorph", 2, "false", false, true},
        {"method", "setMethod", 0, nullptr, true, true},
        {"methodByName", "setMethodByName", 3, "bilinear", true, true},
        {"numCpuThreads", "setNumCpuThreads", 0, "1", true, true},
        {"setNumCpuThreads", "setNumCpuThreads", 0, "1", true, true},
        {"setThreadingModel", "setThreadingModel", 3, "default", true, true},
        {"setThreadingGroupId", "setThreadingGroupId", 3, nullptr, true, true},
    };
    MessageDescriptorMap resample, byScale, other;
    plugin.getMessageDescriptors("resample", resample);
    plugin.getMessageDescriptors("ResampleByScale", byScale);
    plugin.getMessageDescriptors("Scale", other);
    // The sizes close the table: two keys of its own plus six shared ones make 8, three plus six
    // make 9, so a key that the table lacks fails here.
    EXPECT_EQ(8u, resample.size());
    EXPECT_EQ(9u, byScale.size());
    EXPECT_TRUE(other.empty());
    for (const auto& c : cases) {
        for (const auto& t : {std::make_pair("resample", c.resample), std::make_pair("ResampleByScale", c.byScale)}) {
            MessageDescriptorMap& d = std::string(t.first) == "resample" ? resample : byScale;
            // This has to stop the test before d[c.key] below, because operator[] would insert an
            // entry for a missing key.
            ASSERT_EQ(t.second ? 1u : 0u, d.count(c.key)) << t.first << " " << c.key;
            const char* def = plugin.getParameterDefault(t.first, c.key);
            // A null default has two causes: the type lacks the key, or, as for method, the key
            // exists without a default. In the second case the descriptor is still checked.
            if (!t.second || !c.def) {
                EXPECT_EQ(nullptr, def) << t.first << " " << c.key;
                if (!t.second) continue;
            } else {
                ASSERT_NE(nullptr, def);
                EXPECT_STREQ(c.def, def);
            }
            EXPECT_EQ(MessageDescriptor(c.message, c.type), d[c.key]);
        }
    }
}

}  // namespace
