/*
 * Drives NodeFactory with a scriptable plug-in: a test states what each type claims about itself,
 * hands the plug-in to a PluginManager and then asks the factory for nodes or for type
 * information. createNode has two forms, one giving the bare CPU node and one wrapping the CPU and
 * GPU implementations in a MetaNode. Both check the node's ports against the declared names and,
 * on success, record the type's parameter descriptors for getParameterDescriptors. getNodeInfo
 * describes a type and adds parameters of the factory's own. The feature level of a plug-in
 * decides which questions it is asked.
 */
#include "engine/NodeFactory.h"

#include <memory>

#include <gtest/gtest.h>

#include "foundation/MemoryManager.h"
#include "nodegraph/MetaNode.h"
#include "nodegraph/PluginManager.h"
#include "support/FactoryTestSupport.h"

using factorytest::PortNode;
using factorytest::SpecPlugin;
using factorytest::TypeSpec;

namespace {

class NodeFactoryTest : public ::testing::Test {
protected:
    NodeFactoryTest() : factory(&plugins) {}

    // A plug-in of the level, handed to the manager (which owns it from then on).
    SpecPlugin* addPlugin(int level = 7) {
        auto* plugin = new SpecPlugin(level);
        pending.push_back(plugin);
        return plugin;
    }
    // Registers the plug-ins once their types are set.
    void registerPlugins() {
        // The manager takes ownership here, so the list is emptied afterwards and a second call
        // would not hand over the same plug-in twice.
        for (SpecPlugin* plugin : pending) ASSERT_FALSE(plugins.loadPlugins(plugin).isError());
        pending.clear();
    }
    ErrorValue create(const std::string& type, const std::string& name, std::unique_ptr<Node>& out) {
        Node* node = reinterpret_cast<Node*>(0x1);  // must be reset by the factory
        ErrorValue err = factory.createNode(type, name, Orvik::ImgAlignment(), &allocator, node);
        // Taken over on failure as well, because the CPU form can report an error and still leave
        // a node, which would otherwise leak. If the factory left the marker address in place, the
        // unique_ptr would try to delete it.
        out.reset(node);
        return err;
    }

    // The additional nullptr before the alignment selects the other overload, whose result is a
    // MetaNode rather than the bare CPU node.
    ErrorValue createMeta(const std::string& type, const std::string& name, std::unique_ptr<Node>& out) {
        Node* node = reinterpret_cast<Node*>(0x1);  // must be reset by the factory
        ErrorValue err = factory.createNode(type, name, nullptr, Orvik::ImgAlignment(), &allocator, node);
        out.reset(node);
        return err;
    }

    // The factory is given a pointer to this manager, so the manager is declared first: it is
    // built earlier and destroyed later than the factory.
    PluginManager plugins;
    NodeFactory factory;
    Vexa::Memory::StandardMemAllocator allocator;
    std::vector<SpecPlugin*> pending;
};

TEST_F(NodeFactoryTest, CpuFormCreatesNodeWithIdAndRegistersDescriptors) {
    SpecPlugin* plugin = addPlugin();
    TypeSpec& gamma = plugin->type("Gamma");
    gamma.descriptors["gamma"] = MessageDescriptor("setGamma", MsgValueDouble);
    registerPlugins();
    // Registering a plug-in does not fill the descriptor table; the first creation of a node of
    // the type does.
    EXPECT_FALSE(factory.getParameterDescriptors("Gamma"));

    testutil::CaptureOutput& capture = testutil::globalCapture();
    std::unique_ptr<Node> node;
    ASSERT_FALSE(create("Gamma", "g1", node).isError());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getId().getPrefix(), "Gamma");
    EXPECT_EQ(node->getId().getName(), "g1");
    // The allocator given to the factory must reach the plug-in as the same object.
    EXPECT_EQ(plugin->lastAllocator, &allocator);
    EXPECT_TRUE(factorytest::hasLine(capture, " DBG: NodeFactory::createNode: Using " + allocator.name()));

    const auto descriptors = factory.getParameterDescriptors("Gamma");
    ASSERT_TRUE(descriptors);
    // Just the plug-in's own entry: the CPU form adds no "rendermode", unlike the meta form.
    ASSERT_EQ(descriptors->size(), 1u);
    EXPECT_EQ(descriptors->at("gamma"), MessageDescriptor("setGamma", MsgValueDouble));
}

TEST_F(NodeFactoryTest, CpuFormFailures) {
    SpecPlugin* plugin = addPlugin();
    // The plug-in claims a CPU implementation for this type but returns null when asked for it.
    // That failure has its own message, apart from the one for a type no plug-in offers.
    plugin->type("NullNode").cpuNull = true;
    registerPlugins();

    std::unique_ptr<Node> node;
    ErrorValue err = create("Nowhere", "n", node);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg(), "No plugin for node type 'Nowhere' found");
    EXPECT_EQ(node, nullptr);
    EXPECT_FALSE(factory.getParameterDescriptors("Nowhere"));

    err = create("NullNode", "n", node);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg(), "Unknown node type 'NullNode'");
    EXPECT_EQ(node, nullptr);
}

TEST_F(NodeFactoryTest, TypeWithoutCpuImplementationIsNoErrorAndStillRegistersDescriptors) {
    SpecPlugin* plugin = addPlugin();
    TypeSpec& gpuOnly = plugin->type("GpuOnly");
    gpuOnly.cpu = false;
    gpuOnly.gpu = true;
    gpuOnly.descriptors["gain"] = MessageDescriptor("setGain", MsgValueDouble);
    registerPlugins();

    std::unique_ptr<Node> node;
    // No error and no node is a valid answer of the CPU form, so a caller has to test the pointer
    // as well as the error.
    ASSERT_FALSE(create("GpuOnly", "g", node).isError());
    EXPECT_EQ(node, nullptr);
    // The plug-in's answer about its implementations decides this; its CPU creation call is not
    // made.
    EXPECT_EQ(plugin->cpuCreated, 0);
    ASSERT_TRUE(factory.getParameterDescriptors("GpuOnly"));
    EXPECT_EQ(factory.getParameterDescriptors("GpuOnly")->count("gain"), 1u);
}

TEST_F(NodeFactoryTest, DisableDescriptorNeedsTypeFlagAndLevelSix) {
    struct Case {
        int level;
        bool typeFlag;
        bool disable;
    };
    // Both conditions have to hold: level 5 fails despite the flag and level 7 fails without it.
    // Levels 7 and 6 show that the limit includes 6.
    const Case cases[] = {{7, true, true}, {6, true, true}, {5, true, false}, {7, false, false}};
    for (const Case& c : cases) {
        // A manager and factory for each case, because every case uses the type name "T" and
        // recorded descriptors stay in a factory's table.
        PluginManager manager;
        NodeFactory localFactory(&manager);
        auto* plugin = new SpecPlugin(c.level);
        plugin->type("T").typeFlag = c.typeFlag;
        ASSERT_FALSE(manager.loadPlugins(plugin).isError());
        Node* node = nullptr;
        ASSERT_FALSE(localFactory.createNode("T", "t", Orvik::ImgAlignment(), &allocator, node).isError());
        delete node;
        const auto descriptors = localFactory.getParameterDescriptors("T");
        ASSERT_TRUE(descriptors);
        EXPECT_EQ(descriptors->count("disable"), c.disable ? 1u : 0u) << "level " << c.level;
        if (c.disable) {
            EXPECT_EQ(descriptors->at("disable"), MessageDescriptor("disable", MsgValueBool));
        }
        // Below level 6 the question about the flag must not be asked at all, so the level has to
        // be tested before the call.
        if (c.level < 6) {
            EXPECT_EQ(plugin->typeFlagAsked, 0);
        }
    }
}

TEST_F(NodeFactoryTest, DescriptorTableOnlyGrows) {
    SpecPlugin* plugin = addPlugin();
    TypeSpec& typeSpec = plugin->type("T");
    typeSpec.descriptors["a"] = MessageDescriptor("setA", MsgValueInt);
    registerPlugins();
    std::unique_ptr<Node> node;
    ASSERT_FALSE(create("T", "t1", node).isError());

    // The plug-in's answer changes: a second creation rewrites "a" and adds "b", nothing is dropped.
    typeSpec.descriptors.clear();
    typeSpec.descriptors["a"] = MessageDescriptor("setA2", MsgValueDouble);
    typeSpec.descriptors["b"] = MessageDescriptor("setB", MsgValueBool);
    ASSERT_FALSE(create("T", "t2", node).isError());
    // The table belongs to the type, not to a node: creating t2 changes what is answered for "T"
    // while t1 was made under the old entries.
    const auto descriptors = factory.getParameterDescriptors("T");
    ASSERT_TRUE(descriptors);
    EXPECT_EQ(descriptors->at("a"), MessageDescriptor("setA2", MsgValueDouble));
    EXPECT_EQ(descriptors->at("b"), MessageDescriptor("setB", MsgValueBool));
}

TEST_F(NodeFactoryTest, PortsAreRenamedToDeclaredNames) {
    struct Case {
        const char* type;
        // The declared names come from the plug-in; the node names are what the created node calls
        // its ports before the factory adjusts them.
        std::vector<std::string> declaredIn, nodeIn, declaredOut, nodeOut;
        std::vector<std::string> logged;  // renaming lines, in order
    };
    // A node may use default names: plain "in" or "out" when the type declares one port of that
    // direction, numbered from 0 when it declares more. A declared name the node already knows is
    // kept; otherwise the default name for that position is looked up and renamed. "Mixed"
    // declares two in ports, so "mask" at position 1 is found as "in1", while its single out port
    // already matches. In ports are handled before out ports, which fixes the order of the log
    // lines.
    const std::vector<Case> cases = {
        {"Single", {"src"}, {"in"}, {"result"}, {"out"},
         {" DBG: NodeFactory::fixNodePortNames: Renamed inport 'in' of node type 'Single' to 'src'.",
          " DBG: NodeFactory::fixNodePortNames: Renamed outport 'out' of node type 'Single' to 'result'."}},
        {"Double", {"left", "right"}, {"in0", "in1"}, {"a", "b"}, {"out0", "out1"},
         {" DBG: NodeFactory::fixNodePortNames: Renamed inport 'in0' of node type 'Double' to 'left'.",
          " DBG: NodeFactory::fixNodePortNames: Renamed inport 'in1' of node type 'Double' to 'right'.",
          " DBG: NodeFactory::fixNodePortNames: Renamed outport 'out0' of node type 'Double' to 'a'.",
          " DBG: NodeFactory::fixNodePortNames: Renamed outport 'out1' of node type 'Double' to 'b'."}},
        // Names that already agree are left alone; only the second in port needs its declared name.
        {"Mixed", {"in0", "mask"}, {"in0", "in1"}, {"out"}, {"out"},
         {" DBG: NodeFactory::fixNodePortNames: Renamed inport 'in1' of node type 'Mixed' to 'mask'."}},
        {"Root", {}, {}, {"out"}, {"out"}, {}},
    };
    SpecPlugin* plugin = addPlugin();
    for (const Case& c : cases) {
        TypeSpec& typeSpec = plugin->type(c.type);
        typeSpec.declaredIn = c.declaredIn;
        typeSpec.nodeIn = c.nodeIn;
        typeSpec.declaredOut = c.declaredOut;
        typeSpec.nodeOut = c.nodeOut;
    }
    registerPlugins();
    for (const Case& c : cases) {
        // Fetched again for each type, since the expected lines are those of one type and must not
        // include the lines of the types before it.
        testutil::CaptureOutput& capture = testutil::globalCapture();
        std::unique_ptr<Node> node;
        ASSERT_FALSE(create(c.type, "n", node).isError()) << c.type;
        auto* portNode = static_cast<PortNode*>(node.get());
        EXPECT_EQ(portNode->inNames(), c.declaredIn) << c.type;
        EXPECT_EQ(portNode->outNames(), c.declaredOut) << c.type;
        std::vector<std::string> logged;
        for (const std::string& body : capture.bodies()) {
            // Cuts off the newline that ends a captured line, so the expected texts can do without
            // it.
            if (body.find("fixNodePortNames") != std::string::npos) logged.push_back(body.substr(0, body.size() - 1));
        }
        EXPECT_EQ(logged, c.logged) << c.type;
        // A renamed port answers under its new name, and its id carries the name and its hash.
        for (size_t i = 0; i < c.declaredIn.size(); ++i) {
            EXPECT_EQ(node->getInPort(c.declaredIn[i])->getName(), c.declaredIn[i]);
            // A port's scope is the prefix and name of its node joined by a colon, so "src" of the
            // first case lies in "Single:n". Comparing the hash as well shows that renaming
            // recomputed it; a stale hash would break lookups by identifier.
            const ElementIdHashedString expected(std::string(c.type) + ":n", c.declaredIn[i]);
            EXPECT_EQ(portNode->inIds()[i].getName(), c.declaredIn[i]);
            EXPECT_EQ(portNode->inIds()[i].getHash(), expected.getHash());
        }
    }
}

TEST_F(NodeFactoryTest, PortMismatchFailsBehindCpuImplementationAndLeavesNode) {
    struct Case {
        const char* type;
        std::vector<std::string> declaredIn, nodeIn, declaredOut, nodeOut;
        // Names for which the node answers with a null port instead of a not-found error; the two
        // give different endings of the message.
        std::set<std::string> nullPorts;
        std::string message;
    };
    // The message quotes the declared name and the failed search for the default name. "NoIn"
    // declares one in port, so after "src" the factory tries "in", but the node has only "input".
    // In "NoOut" the first out port is found as "out0"; the second would be "out1", which the node
    // lacks, so the error names "b".
    const std::vector<Case> cases = {
        {"NoIn", {"src"}, {"input"}, {"out"}, {"out"}, {},
         "CPU implementation:\n  - Error in implementation of node plugin 'NoIn': in port name mismatch between "
         "plugin and node. Plugin returns 'src', node says 'In port 'in' not found'"},
        {"NullIn", {"src"}, {"in"}, {"out"}, {"out"}, {"in"},
         "CPU implementation:\n  - Error in implementation of node plugin 'NullIn': in port name mismatch between "
         "plugin and node. Plugin returns 'src', node says 'plugin return NULL for in port in'"},
        {"NoOut", {"in"}, {"in"}, {"a", "b"}, {"out0", "x"}, {},
         "CPU implementation:\n  - Error in implementation of node plugin 'NoOut': out port name mismatch between "
         "plugin and node. Plugin returns 'b', node says 'Out port 'out1' not found'"},
        {"NullOut", {"in"}, {"in"}, {"result"}, {"out"}, {"out"},
         "CPU implementation:\n  - Error in implementation of node plugin 'NullOut': out port name mismatch between "
         "plugin and node. Plugin returns 'result', node says 'plugin return NULL for out port out'"},
        // A declared name the node answers with null counts as missing; so does its default name here.
        {"NullDeclared", {"in"}, {"in"}, {"out"}, {"out"}, {"in"},
         "CPU implementation:\n  - Error in implementation of node plugin 'NullDeclared': in port name mismatch "
         "between plugin and node. Plugin returns 'in', node says 'plugin return NULL for in port in'"},
    };
    SpecPlugin* plugin = addPlugin();
    for (const Case& c : cases) {
        TypeSpec& typeSpec = plugin->type(c.type);
        typeSpec.declaredIn = c.declaredIn;
        typeSpec.nodeIn = c.nodeIn;
        typeSpec.declaredOut = c.declaredOut;
        typeSpec.nodeOut = c.nodeOut;
        typeSpec.nullPorts = c.nullPorts;
    }
    registerPlugins();
    for (const Case& c : cases) {
        std::unique_ptr<Node> node;
        const ErrorValue err = create(c.type, "n", node);
        EXPECT_TRUE(err.isError()) << c.type;
        EXPECT_EQ(err.getMsg(), c.message);
        // The node stays with the caller, who deletes it (here: the unique_ptr).
        EXPECT_NE(node, nullptr) << c.type;
        // Descriptors are recorded only once the ports match, so a failed creation leaves the type
        // unknown to the table.
        EXPECT_FALSE(factory.getParameterDescriptors(c.type)) << c.type;
    }
}

TEST_F(NodeFactoryTest, NodeInfoOfUnknownType) {
    // There is no error value here: a caller recognises an unknown type by the known flag, with
    // the requested name handed back and the lists empty.
    const NodeTypeInfo info = factory.getNodeInfo("Nowhere");
    EXPECT_EQ(info.typeName, "Nowhere");
    EXPECT_FALSE(info.known);
    EXPECT_TRUE(info.parameters.empty());
    EXPECT_TRUE(info.inPortNames.empty());
    EXPECT_TRUE(info.outPortNames.empty());
    EXPECT_TRUE(info.categories.empty());
    EXPECT_FALSE(info.hasCpuImplementation || info.hasGpuImplementation || info.typeFlag);
}

TEST_F(NodeFactoryTest, NodeInfoDescribesTypeInDescriptorOrder) {
    SpecPlugin* plugin = addPlugin(7);
    TypeSpec& typeSpec = plugin->type("Colour");
    typeSpec.gpu = true;
    typeSpec.typeFlag = true;
    typeSpec.declaredIn = {"in"};
    typeSpec.declaredOut = {"out"};
    // Set before "model" on purpose of the order check: the result follows the keys of the map, so
    // "model" comes out first.
    typeSpec.descriptors["saturation"] = MessageDescriptor("setSaturation", MsgValueDouble);
    typeSpec.descriptors["model"] = MessageDescriptor("setModel", MsgValueString);
    typeSpec.defaults["saturation"] = "1.0";
    typeSpec.descriptions["model"] = "colour model";
    typeSpec.values["model"] = {"rgb", "hsv"};
    typeSpec.categories = {"Colour"};
    typeSpec.version[0] = 1;
    typeSpec.version[1] = 2;
    typeSpec.version[2] = 3;
    typeSpec.version[3] = 4;
    registerPlugins();

    const NodeTypeInfo info = factory.getNodeInfo("Colour");
    EXPECT_TRUE(info.known);
    EXPECT_EQ(info.inPortNames, std::vector<std::string>{"in"});
    EXPECT_EQ(info.outPortNames, std::vector<std::string>{"out"});
    EXPECT_TRUE(info.hasCpuImplementation);
    EXPECT_TRUE(info.hasGpuImplementation);
    EXPECT_TRUE(info.typeFlag);
    EXPECT_EQ(info.categories, std::vector<std::string>{"Colour"});
    EXPECT_EQ(std::vector<int>(info.version, info.version + 4), (std::vector<int>{1, 2, 3, 4}));

    // The plug-in's parameters in key order, then rendermode and disable; no mode (it has an in port).
    ASSERT_EQ(info.parameters.size(), 4u);
    const ParameterInfo& model = info.parameters[0];
    EXPECT_EQ(model.name, "model");
    EXPECT_EQ(model.description, "colour model");
    EXPECT_EQ(model.valueType, MsgValueString);
    // Without a default the pointer is null, not an empty string, so it has to be tested before
    // use. A missing description, by contrast, is an empty string, as "saturation" shows.
    EXPECT_EQ(model.defaultValue, nullptr);
    EXPECT_EQ(model.allowedValues, (std::vector<std::string>{"rgb", "hsv"}));
    const ParameterInfo& saturation = info.parameters[1];
    EXPECT_EQ(saturation.name, "saturation");
    EXPECT_EQ(saturation.description, "");
    EXPECT_EQ(saturation.valueType, MsgValueDouble);
    ASSERT_NE(saturation.defaultValue, nullptr);
    EXPECT_STREQ(saturation.defaultValue, "1.0");
    EXPECT_EQ(info.parameters[2].name, "rendermode");
    EXPECT_EQ(info.parameters[2].valueType, MsgValueString);
    // "gpu" because this type has a GPU implementation; the next test sets none and expects "cpu".
    EXPECT_STREQ(info.parameters[2].defaultValue, "gpu");
    EXPECT_EQ(info.parameters[3].name, "disable");
    EXPECT_EQ(info.parameters[3].valueType, MsgValueBool);
    EXPECT_STREQ(info.parameters[3].defaultValue, "false");
}

TEST_F(NodeFactoryTest, NodeInfoByFeatureLevelAndPorts) {
    struct Case {
        int level;
        bool hasInPort;
        // Expected names after the plug-in's single parameter "p".
        std::vector<std::string> extra;
        bool categories;
        bool allowedValues;
    };
    // Each level drops something: allowed values need level 7, "disable" needs 6 and categories
    // need 5. "mode" depends on the ports instead and appears for types without an in port. Level
    // 4 without an in port therefore lists "p", "rendermode" and "mode", with neither categories
    // nor allowed values.
    const Case cases[] = {
        {7, true, {"rendermode", "disable"}, true, true},
        {6, false, {"rendermode", "disable", "mode"}, true, false},
        {5, true, {"rendermode"}, true, false},
        {4, false, {"rendermode", "mode"}, false, false},
    };
    for (const Case& c : cases) {
        PluginManager manager;
        NodeFactory localFactory(&manager);
        auto* plugin = new SpecPlugin(c.level);
        TypeSpec& typeSpec = plugin->type("T");
        // The plug-in has answers for everything at every level, so an empty result can come only
        // from the level and not from missing data.
        typeSpec.typeFlag = true;
        typeSpec.declaredIn = c.hasInPort ? std::vector<std::string>{"in"} : std::vector<std::string>{};
        typeSpec.descriptors["p"] = MessageDescriptor("setP", MsgValueInt);
        typeSpec.values["p"] = {"1", "2"};
        typeSpec.categories = {"Cat"};
        ASSERT_FALSE(manager.loadPlugins(plugin).isError());

        const NodeTypeInfo info = localFactory.getNodeInfo("T");
        std::vector<std::string> names;
        for (const ParameterInfo& p : info.parameters) names.push_back(p.name);
        std::vector<std::string> expected{"p"};
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(names, expected) << "level " << c.level;
        EXPECT_EQ(info.categories.empty(), !c.categories) << "level " << c.level;
        EXPECT_EQ(info.parameters[0].allowedValues.empty(), !c.allowedValues) << "level " << c.level;
        EXPECT_EQ(info.typeFlag, c.level >= 6);
        // The factory's own parameters follow the plug-in's, so index 1 is "rendermode" in every
        // case.
        EXPECT_STREQ(info.parameters[1].defaultValue, "cpu");
        // "mode" is appended after all others, which is why back() reaches it.
        if (!c.hasInPort) {
            EXPECT_EQ(info.parameters.back().valueType, MsgValueString);
            EXPECT_STREQ(info.parameters.back().defaultValue, "None");
        }
        // Questions above the plug-in's level are never asked.
        if (c.level < 7) {
            EXPECT_EQ(plugin->valuesAsked, 0);
        }
        if (c.level < 6) {
            EXPECT_EQ(plugin->typeFlagAsked, 0);
        }
        if (c.level < 5) {
            EXPECT_EQ(plugin->categoriesAsked, 0);
        }
    }
}

TEST_F(NodeFactoryTest, DisableGpuClearsFlagForGood) {
    EXPECT_TRUE(factory.isGpuEnabled());
    factory.disableGpu();
    EXPECT_FALSE(factory.isGpuEnabled());
    // A second call must not switch the GPU back on.
    factory.disableGpu();
    EXPECT_FALSE(factory.isGpuEnabled());
}

TEST_F(NodeFactoryTest, MetaFormHoldsTheImplementationsTheGpuSettingAllows) {
    struct Case {
        const char* type;
        bool cpu, gpu, gpuEnabled;
        bool expectCpu, expectGpu;
    };
    // The first and last rows describe the same type and differ only in the GPU setting: with it
    // off, the node holds the CPU side alone and the plug-in is not asked for a GPU node.
    const Case cases[] = {
        {"Both", true, true, true, true, true},
        {"CpuOnly", true, false, true, true, false},
        {"GpuOnly", false, true, true, false, true},
        {"Both", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        PluginManager manager;
        NodeFactory localFactory(&manager);
        auto* plugin = new SpecPlugin(7);
        TypeSpec& typeSpec = plugin->type(c.type);
        typeSpec.cpu = c.cpu;
        typeSpec.gpu = c.gpu;
        typeSpec.typeFlag = true;
        typeSpec.descriptors["gain"] = MessageDescriptor("setGain", MsgValueDouble);
        ASSERT_FALSE(manager.loadPlugins(plugin).isError());
        // Has to come before createNode, because the setting decides which implementations are
        // built into the node.
        if (!c.gpuEnabled) localFactory.disableGpu();

        Node* raw = nullptr;
        ASSERT_FALSE(localFactory.createNode(c.type, "m", nullptr, Orvik::ImgAlignment(), &allocator, raw).isError());
        std::unique_ptr<Node> node(raw);
        // Even a type with a single implementation comes wrapped in a MetaNode, so callers of this
        // form can treat all types alike.
        auto* meta = dynamic_cast<MetaNode*>(node.get());
        ASSERT_NE(meta, nullptr) << c.type;
        EXPECT_EQ(meta->getId().getPrefix(), c.type);
        EXPECT_EQ(meta->getId().getName(), "m");
        EXPECT_EQ(meta->hasCpuImplementation(), c.expectCpu) << c.type;
        EXPECT_EQ(meta->hasGpuImplementation(), c.expectGpu) << c.type;
        EXPECT_EQ(plugin->gpuCreated, c.expectGpu ? 1 : 0) << c.type;
        if (c.expectGpu) {
            // The inner node carries the same name as the wrapper around it.
            EXPECT_EQ(meta->getGpuImplementation()->getId().getName(), "m");
        }

        const auto descriptors = localFactory.getParameterDescriptors(c.type);
        ASSERT_TRUE(descriptors);
        EXPECT_EQ(descriptors->at("gain"), MessageDescriptor("setGain", MsgValueDouble));
        // Recorded even when only one implementation exists, so the parameter is known for each
        // type created this way.
        EXPECT_EQ(descriptors->at("rendermode"), MessageDescriptor("rendermode", MsgValueString));
        EXPECT_EQ(descriptors->at("disable"), MessageDescriptor("disable", MsgValueBool));
    }
}

TEST_F(NodeFactoryTest, MetaFormFailuresLeaveNoNode) {
    SpecPlugin* plugin = addPlugin();
    TypeSpec& gpuOnly = plugin->type("GpuOnly");
    gpuOnly.cpu = false;
    gpuOnly.gpu = true;
    TypeSpec& gpuNull = plugin->type("GpuNull");
    gpuNull.gpu = true;
    gpuNull.gpuNull = true;
    // Has a GPU side too, yet the port mismatch of the CPU side fails the whole creation; there is
    // no falling back to the GPU alone.
    TypeSpec& cpuMismatch = plugin->type("CpuMismatch");
    cpuMismatch.gpu = true;
    cpuMismatch.declaredIn = {"src"};
    cpuMismatch.nodeIn = {"input"};
    TypeSpec& neither = plugin->type("Neither");
    neither.cpu = false;
    registerPlugins();

    struct Case {
        const char* type;
        bool disableGpuFirst;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Nowhere", false, "No plugin for node type 'Nowhere' found"},
        {"Neither", false, "Plugin for node type 'Neither' has neither a CPU nor a GPU implementation"},
        // The CPU node made before the GPU side fails is not left over (the leak check would see it).
        {"GpuNull", false, "Unknown node type 'GpuNull'"},
        {"CpuMismatch", false,
         "CPU implementation:\n  - Error in implementation of node plugin 'CpuMismatch': in port name mismatch "
         "between plugin and node. Plugin returns 'src', node says 'In port 'in' not found'"},
        {"GpuOnly", true, "Plugin for node type 'GpuOnly' has neither a CPU nor a GPU implementation"},
    };
    // All cases share the fixture's factory, and disableGpu cannot be undone, so the case that
    // calls it must stay last. Placed earlier, it would keep "GpuNull" from reaching its GPU
    // failure.
    for (const Case& c : cases) {
        if (c.disableGpuFirst) factory.disableGpu();
        std::unique_ptr<Node> node;
        const ErrorValue err = createMeta(c.type, "m", node);
        EXPECT_TRUE(err.isError()) << c.type;
        EXPECT_EQ(err.getMsg(), c.message);
        // Unlike the CPU form, which leaves a mismatching node with the caller, this form hands
        // out nothing on failure.
        EXPECT_EQ(node, nullptr) << c.type;
    }
}

TEST_F(NodeFactoryTest, MetaFormGpuPortMismatchFailsBehindGpuImplementation) {
    SpecPlugin* plugin = addPlugin();
    TypeSpec& typeSpec = plugin->type("GpuMismatch");
    typeSpec.cpu = false;
    typeSpec.gpu = true;
    // With two out ports declared, "a" is found under the default name "out0", while "b" would
    // need "out1", which the node does not have.
    typeSpec.declaredOut = {"a", "b"};
    typeSpec.nodeOut = {"out0"};
    registerPlugins();
    std::unique_ptr<Node> node;
    const ErrorValue err = createMeta("GpuMismatch", "m", node);
    EXPECT_EQ(err.getMsg(),
              "GPU implementation:\n  - Error in implementation of node plugin 'GpuMismatch': out port name mismatch "
              "between plugin and node. Plugin returns 'b', node says 'Out port 'out1' not found'");
    EXPECT_EQ(node, nullptr);
    // The GPU node was built, so the failure comes from the port check after it, and the node is
    // not passed to the caller.
    EXPECT_EQ(plugin->gpuCreated, 1);
}

}  // namespace
