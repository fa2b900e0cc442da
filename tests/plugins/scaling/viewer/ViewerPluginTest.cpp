/*
 * Pins down what ViewerPlugin reports about its node types and which nodes it creates, then checks
 * that a PluginManager finds the plugin under each type name. The first test drives every query of
 * the plugin from one table with a row per type, plus two names the plugin does not know. The
 * expected port names, CPU node and GPU node of a row all follow from its flags and its isCpuNode
 * function, so a new node type needs a new row and a changed type count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "foundation/MemoryManager.h"
#include "nodegraph/PluginManager.h"
#include "plugins/scaling/viewer/ValueViewerCpuNodes.h"
#include "plugins/scaling/viewer/ViewerCpuNode.h"
#include "plugins/scaling/viewer/ViewerGpuNode.h"
#include "plugins/scaling/viewer/ViewerPlugin.h"

namespace {

// A null node gives false, because dynamic_cast of a null pointer yields null. The GPU check below
// relies on this for types without a GPU node.
template <typename N>
bool isA(Node* node) {
    return dynamic_cast<N*>(node) != nullptr;
}

TEST(ViewerPlugin, DescribesItsFourTypes) {
    ViewerPlugin plugin;
    EXPECT_EQ(plugin.getFeatureLevel(), 5);
    const std::vector<const char*> types = plugin.getNodeTypes();
    ASSERT_EQ(types.size(), 4u);
    const char* const expectedTypes[] = {"Viewer", "ValueViewer", "ValueVectorViewer", "ValueDataViewer"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(types[i], expectedTypes[i]);

    Vexa::Memory::StandardMemAllocator allocator;
    const Orvik::ImgAlignment alignment(64, 16, 0, 8, 1);
    // A null isCpuNode means that no CPU node may be created. The row "viewer" differs from a
    // known type only in case, so it shows that names are matched exactly.
    const struct {
        const char* type;
        bool gpu;
        bool cpu;
        int version[4];
        bool (*isCpuNode)(Node*);
    } cases[] = {
        {"Viewer", true, true, {1, 0, 0, 1}, isA<ViewerCpuNode>},
        {"ValueViewer", false, true, {1, 0, 1, 1}, isA<ValueViewerCpuNode>},
        {"ValueVectorViewer", false, true, {1, 0, 1, 2}, isA<ValueVectorViewerCpuNode<std::pair<double, double>>>},
        {"ValueDataViewer", false, true, {1, 0, 1, 1}, isA<ValueDataViewerCpuNode>},
        {"viewer", false, false, {0, 0, 0, 0}, nullptr},
        {"ImageInput", false, false, {0, 0, 0, 0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(plugin.hasGpuImplementation(c.type), c.gpu);
        EXPECT_EQ(plugin.hasCpuImplementation(c.type), c.cpu);
        // The nines make sure that the four zeros expected for an unknown name are really written
        // by getVersion and are not left over from the initial values.
        int v[4] = {9, 9, 9, 9};
        plugin.getVersion(c.type, v[0], v[1], v[2], v[3]);
        EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(c.version, c.version + 4));

        std::vector<std::string> ins, outs;
        plugin.getPortNames(c.type, ins, outs);
        EXPECT_EQ(ins, c.cpu ? std::vector<std::string>{"in"} : std::vector<std::string>{});
        EXPECT_EQ(outs, c.cpu ? std::vector<std::string>{"out"} : std::vector<std::string>{});

        // Both factories get the same id; a created CPU node must carry it unchanged.
        const ElementIdHashedString id(c.type, "view");
        std::unique_ptr<Node> cpu(plugin.createCpuNode(c.type, id, alignment, &allocator));
        if (c.isCpuNode != nullptr) {
            EXPECT_TRUE(c.isCpuNode(cpu.get()));
            EXPECT_EQ(cpu->getId().toString(), id.toString());
        } else {
            EXPECT_EQ(cpu, nullptr);
        }
        std::unique_ptr<Node> gpu(plugin.createGpuNode(c.type, id, nullptr));
        EXPECT_EQ(isA<ViewerGpuNode>(gpu.get()), c.gpu);
        // The isA check alone would also accept a node of another class where none is expected;
        // this line demands null there.
        EXPECT_EQ(gpu != nullptr, c.gpu);

        MessageDescriptorMap table;
        plugin.getMessageDescriptors(c.type, table);
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(plugin.getParameterDescription(c.type, "in"), nullptr);
        EXPECT_EQ(plugin.getParameterDefault(c.type, "in"), nullptr);
        EXPECT_TRUE(plugin.getParameterValues(c.type, "in").empty());
        // The two unknown names get the category as well, so this answer does not tell whether a
        // type exists.
        EXPECT_EQ(plugin.getCategories(c.type), std::vector<std::string>{"Viewer"});
        EXPECT_FALSE(plugin.getTypeFlag(c.type));
    }
    EXPECT_TRUE(plugin.getAuxObject("sampleFlag").empty());
    EXPECT_FALSE(plugin.configure("sampleFlag", boost::any(true)).isError());
}

TEST(ViewerPlugin, RegistersAllTypesWithThePluginManager) {
    PluginManager manager;
    ViewerPlugin* plugin = new ViewerPlugin;
    ASSERT_FALSE(manager.loadPlugins(plugin).isError());
    // Comparing pointers shows that the four names lead to the one instance loaded above.
    for (const char* type : {"Viewer", "ValueViewer", "ValueVectorViewer", "ValueDataViewer"})
        EXPECT_EQ(manager.getPlugin(type), plugin) << type;
}

} // namespace
