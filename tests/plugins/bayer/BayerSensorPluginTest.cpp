/*
 * Checks the sensor plug-in purely through its plug-in interface: the list of node types, the
 * facts reported for each type, the parameter tables and the creation of nodes. Type names are the
 * key to everything, and the tests also ask for names that do not exist, which must give empty
 * lists, zeros or null instead of an exception. Each test builds its own plug-in, so none depends
 * on another. No GL context is needed, because GPU nodes are requested only for types that have
 * none.
 */
#include "plugins/bayer/BayerSensorPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/MemoryManager.h"
#include "nodegraph/Node.h"

namespace {

TEST(BayerSensorPlugin, ListsItsFiveTypesInNameOrderUnderItsCategory) {
    BayerSensorPlugin plugin;
    EXPECT_EQ(7, plugin.getFeatureLevel());
    std::vector<std::string> names;
    // Copied into strings because comparing the raw pointers would compare addresses instead of
    // text.
    for (const char* name : plugin.getNodeTypes())
        names.push_back(name);
    // The order is by character code, where capitals sort before small letters: "BayerProxy"
    // precedes "Bayering" because 'P' is less than 'i', and "debayering" comes last.
    EXPECT_EQ((std::vector<std::string>{"BayerDeadPixel", "BayerPatternColors", "BayerProxy", "Bayering", "debayering"}),
              names);
    for (const std::string& type : names) {
        SCOPED_TRACE(type);
        EXPECT_EQ(std::vector<std::string>{"Bayer Sensor"}, plugin.getCategories(type));
        EXPECT_TRUE(plugin.getTypeFlag(type));
        EXPECT_TRUE(plugin.hasCpuImplementation(type));
    }
    // Close to a real type name but not equal to it; names must match in full.
    EXPECT_FALSE(plugin.hasCpuImplementation("Debayer"));
    EXPECT_TRUE(plugin.getCategories("nope").empty());
}

TEST(BayerSensorPlugin, VersionsPortsAndGpuNodesPerType) {
    BayerSensorPlugin plugin;
    // An empty list of in ports marks the unknown type, for which the loop then expects no out
    // port either.
    const struct {
        const char* type;
        int version[4];
        bool gpu;
        std::vector<std::string> in;
    } cases[] = {
        {"debayering", {1, 0, 0, 17}, true, {"in"}},       {"BayerPatternColors", {1, 0, 0, 1}, true, {"in"}},
        {"Bayering", {1, 0, 0, 3}, true, {"in"}},          {"BayerProxy", {1, 0, 0, 4}, false, {"in"}},
        {"BayerDeadPixel", {1, 2, 0, 0}, false, {"in", "mask"}}, {"unknown", {0, 0, 0, 0}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Starts at -1 so that the zeros expected for the unknown type prove that getVersion wrote
        // them.
        int v[4] = {-1, -1, -1, -1};
        plugin.getVersion(c.type, v[0], v[1], v[2], v[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.version[i], v[i]);
        EXPECT_EQ(c.gpu, plugin.hasGpuImplementation(c.type));
        std::vector<std::string> in, out;
        plugin.getPortNames(c.type, in, out);
        EXPECT_EQ(c.in, in);
        // Each known type has exactly one out port, whatever its number of in ports;
        // "BayerDeadPixel" has two in and one out.
        EXPECT_EQ(c.in.empty() ? 0u : 1u, out.size());
    }
    // Both types report no GPU implementation above, so creation gives null, and the null context
    // source does not matter.
    EXPECT_EQ(nullptr, plugin.createGpuNode("BayerProxy", ElementIdHashedString("BayerProxy", "p"), nullptr));
    EXPECT_EQ(nullptr, plugin.createGpuNode("BayerDeadPixel", ElementIdHashedString("BayerDeadPixel", "d"), nullptr));
}

TEST(BayerSensorPlugin, ParameterTablesDefaultsAndAllowedValues) {
    BayerSensorPlugin plugin;
    MessageDescriptorMap descriptors;
    plugin.getMessageDescriptors("debayering", descriptors);
    EXPECT_EQ(29u, descriptors.size());
    const std::vector<std::string> methods = plugin.getParameterValues("debayering", "DebayerMethod");
    ASSERT_EQ(15u, methods.size());
    // Checking one entry in the middle and the last one guards the order of the list as well as
    // its length.
    EXPECT_EQ("HighSpeedA", methods[6]);
    EXPECT_EQ("VerySimple", methods[14]);
    EXPECT_TRUE(plugin.getParameterValues("debayering", "threshold").empty());
    ASSERT_NE(nullptr, plugin.getParameterDefault("debayering", "LUTFile"));
    EXPECT_STREQ("", plugin.getParameterDefault("debayering", "LUTFile"));
    EXPECT_STREQ("K30", plugin.getParameterDefault("debayering", "DebayerMethod"));
    EXPECT_STREQ("true", plugin.getParameterDefault("debayering", "SaturationCorrection"));
    // An unknown parameter gives a null pointer, so callers must test the result before using it
    // as a C string.
    EXPECT_EQ(nullptr, plugin.getParameterDefault("debayering", "nope"));
    EXPECT_EQ(nullptr, plugin.getParameterDescription("debayering", "threshold"));
    EXPECT_EQ((std::vector<std::string>{"grbg", "gbrg", "rggb", "bggr"}),
              plugin.getParameterValues("Bayering", "Pattern"));
    // Parameter names are case-sensitive: "Pattern" has four values, "pattern" has none.
    EXPECT_TRUE(plugin.getParameterValues("Bayering", "pattern").empty());
    EXPECT_EQ((std::vector<std::string>{"NN", "reduce"}), plugin.getParameterValues("BayerProxy", "Method"));
    // This type spells its parameter with a small letter, while "BayerProxy" above uses "Method".
    EXPECT_EQ(7u, plugin.getParameterValues("BayerDeadPixel", "method").size());
    EXPECT_STREQ("false", plugin.getParameterDefault("BayerDeadPixel", "disable"));
    // The map is emptied before it is reused, so the next count covers one type's descriptors and
    // no leftovers.
    descriptors.clear();
    plugin.getMessageDescriptors("BayerPatternColors", descriptors);
    EXPECT_EQ(2u, descriptors.size());
    descriptors.clear();
    plugin.getMessageDescriptors("Bayering", descriptors);
    EXPECT_EQ(5u, descriptors.size());
    EXPECT_EQ(MsgValueDouble, descriptors["R-G Gain"].valueType);
}

TEST(BayerSensorPlugin, CreatesCpuNodesAndRefusesABadAlignment) {
    BayerSensorPlugin plugin;
    // Declared ahead of the nodes that receive its address, so it outlives each of them.
    Vexa::Memory::StandardMemAllocator allocator;
    for (const char* type : {"debayering", "BayerPatternColors", "Bayering", "BayerProxy", "BayerDeadPixel"}) {
        SCOPED_TRACE(type);
        // The plug-in hands over a raw pointer that the caller owns; unique_ptr deletes the node
        // at the end of each round.
        std::unique_ptr<Node> node(plugin.createCpuNode(type, ElementIdHashedString(type, "n"),
                                                        Orvik::ImgAlignment(64, 16, 0, 8, 1), &allocator));
        // Has to stop the test on null, since the next check dereferences the node.
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(ElementIdHashedString(type, "n"), node->getId());
    }
    EXPECT_EQ(nullptr, plugin.createCpuNode("nope", ElementIdHashedString("x", "n"),
                                            Orvik::ImgAlignment(64, 16, 0, 8, 1), &allocator));
    // An image start below 1 is refused for every type, before a node exists.
    for (const char* type : {"debayering", "BayerPatternColors", "Bayering", "BayerProxy", "BayerDeadPixel"}) {
        SCOPED_TRACE(type);
        // Fresh for each type: if nothing is thrown it stays empty and the comparison below fails.
        std::string thrown;
        try {
            // Differs from the accepted alignment above in the first value alone, so the image
            // start must be the cause of the refusal.
            std::unique_ptr<Node> node(plugin.createCpuNode(type, ElementIdHashedString(type, "bad"),
                                                            Orvik::ImgAlignment(0, 16, 0, 8, 1), &allocator));
        } catch (const ErrorValue& e) {
            thrown = e.getMsg();
        }
        EXPECT_EQ(thrown, "invalid alignment ((0,16,0,8,1)): imagestart shall _not_ be < 1!");
    }
}

} // namespace
