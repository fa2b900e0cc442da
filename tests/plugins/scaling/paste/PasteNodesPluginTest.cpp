/*
 * Checks what PasteNodesPlugin reports about its two node types and which classes its factories
 * return. The first test puts one set of questions to a table of types, including a name the
 * plugin does not know, and then asks for single parameter answers. The second builds nodes
 * through the factories and looks at their dynamic type; nothing is processed.
 */
#include "plugins/scaling/paste/PasteNodesPlugin.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/MemoryManager.h"
#include "plugins/scaling/paste/OverlayCpuNode.h"
#include "plugins/scaling/paste/OverlayGpuNode.h"
#include "plugins/scaling/paste/PasteCpuNode.h"
#include "plugins/scaling/paste/PasteGpuNode.h"

namespace {

TEST(PasteNodesPlugin, TypesMessagesPortsAndVersions) {
    PasteNodesPlugin plugin;
    EXPECT_EQ(plugin.getFeatureLevel(), 5);
    const std::vector<const char*> types = plugin.getNodeTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_STREQ(types[0], "Paste");
    EXPECT_STREQ(types[1], "Overlay");

    // One row per type, with build 0 marking the unknown one: "paste" differs from "Paste" only in
    // case, so type names are matched exactly. The messages are compared as a list and must stand
    // in the map's iteration order.
    const struct {
        const char* type;
        std::vector<std::string> messages, ins;
        int build;
    } cases[] = {
        {"Paste",
         {"setBgColorBlue", "setBgColorGreen", "setBgColorRed", "setXOffset", "setXSize", "setYOffset", "setYSize"},
         {"in"},
         1},
        {"Overlay", {"setBlendfactorAsPercent", "setXOffset", "setYOffset"}, {"in0", "in1"}, 1},
        {"paste", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const bool known = c.build != 0;
        EXPECT_EQ(plugin.hasCpuImplementation(c.type), known);
        EXPECT_EQ(plugin.hasGpuImplementation(c.type), known);
        MessageDescriptorMap descriptors;
        plugin.getMessageDescriptors(c.type, descriptors);
        std::vector<std::string> names;
        for (const auto& d : descriptors) {
            names.push_back(d.first);
            EXPECT_EQ(d.second.valueType, 0);
        }
        EXPECT_EQ(names, c.messages);
        std::vector<std::string> ins, outs;
        plugin.getPortNames(c.type, ins, outs);
        EXPECT_EQ(ins, c.ins);
        EXPECT_EQ(outs, known ? std::vector<std::string>{"out"} : std::vector<std::string>{});
        // Starting at -1 shows a number that getVersion leaves unwritten. Major equals build in
        // each row, so a known type must give 1, 0, 0, 1 and the unknown one four zeros.
        int major = -1, minor = -1, patch = -1, build = -1;
        plugin.getVersion(c.type, major, minor, patch, build);
        EXPECT_EQ((std::vector<int>{major, minor, patch, build}), (std::vector<int>{c.build, 0, 0, c.build}));
        EXPECT_EQ(plugin.getCategories(c.type), std::vector<std::string>{"Combine Images"});
        EXPECT_FALSE(plugin.getTypeFlag(c.type));
        EXPECT_TRUE(plugin.getParameterValues(c.type, "setXOffset").empty());
    }
    EXPECT_STREQ(plugin.getParameterDefault("Overlay", "setBlendfactorAsPercent"), "50%");
    EXPECT_STREQ(plugin.getParameterDefault("Paste", "setBgColorBlue"), "0");
    // setBlendfactorAsPercent belongs to Overlay, so asking for it under Paste gives null and not
    // Overlay's 50%.
    EXPECT_EQ(plugin.getParameterDefault("Paste", "setBlendfactorAsPercent"), nullptr);
    EXPECT_EQ(plugin.getParameterDescription("Paste", "setXSize"), nullptr);
    EXPECT_FALSE(plugin.configure("anything", boost::any(1)).isError());
}

TEST(PasteNodesPlugin, CreatesTheNodesOfEachType) {
    PasteNodesPlugin plugin;
    GlContextSource source;
    Vexa::Memory::StandardMemAllocator heap;
    const ElementIdHashedString id("Paste", "n");
    // The caller owns a created node. Each temporary unique_ptr lives to the end of its EXPECT, so
    // the cast pointer is compared with null there and must not be kept.
    auto cpu = [&](const char* t) { return std::unique_ptr<Node>(plugin.createCpuNode(t, id, Orvik::ImgAlignment(), &heap)); };
    auto gpu = [&](const char* t) { return std::unique_ptr<Node>(plugin.createGpuNode(t, id, &source)); };
    EXPECT_NE(dynamic_cast<PasteCpuNode*>(cpu("Paste").get()), nullptr);
    EXPECT_NE(dynamic_cast<OverlayCpuNode*>(cpu("Overlay").get()), nullptr);
    EXPECT_NE(dynamic_cast<PasteGpuNode*>(gpu("Paste").get()), nullptr);
    EXPECT_NE(dynamic_cast<OverlayGpuNode*>(gpu("Overlay").get()), nullptr);
    EXPECT_EQ(cpu("Viewer"), nullptr);
    EXPECT_EQ(gpu("Viewer"), nullptr);
}

}  // namespace
