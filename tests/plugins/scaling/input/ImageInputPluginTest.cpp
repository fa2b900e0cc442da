/*
 * Checks how the ImageInput plugin describes itself, creates its node, lists its messages, answers
 * configuration calls and registers with a PluginManager. Each test builds its own plugin, so no
 * state passes from one test to another. Some queries answer alike for whatever type name they are
 * given, while node creation, the message table and the version depend on the exact name, and the
 * tests pin down which is which. The one piece of mutable state exercised is the sampleFlag
 * attribute, written through configure() and read back through getAuxObject().
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/MemoryManager.h"
#include "nodegraph/PluginManager.h"
#include "plugins/scaling/input/ImageInputCpuNode.h"
#include "plugins/scaling/input/ImageInputPlugin.h"

namespace {

TEST(ImageInputPlugin, DescribesOneCpuOnlyNodeType) {
    ImageInputPlugin plugin;
    EXPECT_EQ(plugin.getFeatureLevel(), 6);
    const std::vector<const char*> types = plugin.getNodeTypes();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_STREQ(types[0], "ImageInput");
    EXPECT_EQ(plugin.getCategories("ImageInput"), std::vector<std::string>{"Image file data"});
    EXPECT_FALSE(plugin.getTypeFlag("ImageInput"));

    // A foreign name and the empty string must get the same answers as the plugin's own type,
    // because these queries do not look at the type.
    for (const char* type : {"ImageInput", "Viewer", ""}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(plugin.hasCpuImplementation(type));
        EXPECT_FALSE(plugin.hasGpuImplementation(type));
        EXPECT_EQ(plugin.createGpuNode(type, ElementIdHashedString(type, "n"), nullptr), nullptr);
        // The entry already in outs shows that getPortNames() appends to the caller's list instead
        // of replacing it.
        std::vector<std::string> ins, outs{"kept"};
        plugin.getPortNames(type, ins, outs);
        EXPECT_TRUE(ins.empty());
        EXPECT_EQ(outs, (std::vector<std::string>{"kept", "out"}));
        EXPECT_EQ(plugin.getParameterDescription(type, "Width"), nullptr);
        EXPECT_EQ(plugin.getParameterDefault(type, "Width"), nullptr);
        EXPECT_TRUE(plugin.getParameterValues(type, "Width").empty());
    }
}

TEST(ImageInputPlugin, CreatesTheNodeForItsTypeOnly) {
    ImageInputPlugin plugin;
    Vexa::Memory::StandardMemAllocator allocator;
    const Orvik::ImgAlignment alignment(64, 16, 0, 8, 1);
    std::unique_ptr<Node> node(
        plugin.createCpuNode("ImageInput", ElementIdHashedString("ImageInput", "ImageInput"), alignment, &allocator));
    ASSERT_NE(dynamic_cast<ImageInputCpuNode*>(node.get()), nullptr);
    EXPECT_EQ(node->getId().toString(), "ElementID(ImageInput:ImageInput)");
    // Creation compares the name exactly, case included, although hasCpuImplementation() says true
    // for these names as well.
    for (const char* type : {"imageinput", "Viewer", ""})
        EXPECT_EQ(plugin.createCpuNode(type, ElementIdHashedString(type, "n"), alignment, &allocator), nullptr) << type;
}

TEST(ImageInputPlugin, MessageTableAndVersions) {
    ImageInputPlugin plugin;
    MessageDescriptorMap table;
    plugin.getMessageDescriptors("ImageInput", table);
    const MessageDescriptorMap expected{{"InputImage", MessageDescriptor("setInputImage", 100)},
                                        {"Width", MessageDescriptor("setWidth", 0)},
                                        {"Height", MessageDescriptor("setHeight", 0)},
                                        {"ColorPlanes", MessageDescriptor("setColorPlanes", 0)}};
    EXPECT_EQ(table, expected);
    MessageDescriptorMap other;
    plugin.getMessageDescriptors("Viewer", other);
    EXPECT_TRUE(other.empty());

    const struct {
        const char* type;
        int version[4];
    } cases[] = {{"ImageInput", {1, 0, 0, 1}}, {"Viewer", {0, 0, 0, 0}}, {"", {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        // The nines make a field that getVersion() leaves unwritten visible: for a foreign type it
        // has to write four zeros.
        int v[4] = {9, 9, 9, 9};
        plugin.getVersion(c.type, v[0], v[1], v[2], v[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], c.version[i]) << c.type << " field " << i;
    }
}

// The pointer form of any_cast yields null on a type mismatch instead of throwing, so a value of
// another type is recorded as a failure and then read as false.
bool sampleFlagOf(ImageInputPlugin& plugin) {
    const boost::any value = plugin.getAuxObject("sampleFlag");
    const bool* flag = boost::any_cast<bool>(&value);
    EXPECT_NE(flag, nullptr);
    return flag != nullptr && *flag;
}

TEST(ImageInputPlugin, SampleFlagTakesOnlyBoolValues) {
    ImageInputPlugin plugin;
    EXPECT_FALSE(sampleFlagOf(plugin));
    EXPECT_TRUE(plugin.getAuxObject("SampleFlag").empty());
    EXPECT_TRUE(plugin.getAuxObject("").empty());

    // The steps run in order on one plugin, and flagAfter is the state after all steps so far. The
    // flag is raised first, so that a wrongly accepted 0 or a false sent to another attribute
    // would show by lowering it.
    const struct {
        const char* attribute;
        boost::any value;
        bool flagAfter;
    } steps[] = {
        {"sampleFlag", boost::any(true), true},
        {"sampleFlag", boost::any(0), true},              // not a bool: ignored
        {"sampleFlag", boost::any(std::string("false")), true},
        {"sampleFlag", boost::any(), true},
        {"SampleFlag", boost::any(false), true},          // another attribute
        {"TableLuts", boost::any(false), true},
        {"sampleFlag", boost::any(false), false},
    };
    for (const auto& s : steps) {
        const ErrorValue result = plugin.configure(s.attribute, s.value);
        // A value or attribute that is ignored still counts as success, so callers get no error
        // from it.
        EXPECT_FALSE(result.isError()) << s.attribute;
        EXPECT_EQ(sampleFlagOf(plugin), s.flagAfter) << s.attribute;
    }
}

TEST(ImageInputPlugin, RegistersWithThePluginManager) {
    PluginManager manager;
    ImageInputPlugin* plugin = new ImageInputPlugin;
    ASSERT_FALSE(manager.loadPlugins(plugin).isError());
    // Pointers are compared because the manager must give back the very object it was handed,
    // found under the name ImageInput.
    EXPECT_EQ(manager.getPlugin("ImageInput"), plugin);
}

} // namespace
