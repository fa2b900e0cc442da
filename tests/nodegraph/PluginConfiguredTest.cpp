#include "nodegraph/PluginConfigured.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/MemoryManager.h"
#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/NodeMessage.h"

namespace {

// What a call reached the interface with.
struct Calls {
    int destructions = 0;
    std::vector<std::string> cpuIds;
    std::vector<std::string> gpuIds;
    std::vector<std::string> alignments;
    std::vector<Vexa::Memory::MemAllocator*> allocators;
    std::vector<GlContextSource*> contexts;
};

// The node a test interface creates: a plain one-input CPU node with the id it was made with.
class MadeCpuNode : public NodeImgProcMonadic {
public:
    MadeCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                const Vexa::Memory::MemAllocator* allocator)
        : NodeImgProcMonadic(id, alignment, allocator) {
        inPort().setDataAccessPolicy(DataAccessReadOnly);
    }
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }
};

// A node type described by its fields; counts its destruction and records node requests.
class TestInterface : public NodeInterfaceConfigured {
public:
    TestInterface(std::string type, Calls* calls) : mType(std::move(type)), mCalls(calls) {}
    ~TestInterface() override { ++mCalls->destructions; }

    std::string getTypeName() override { return mType; }
    bool hasCpuImplementation() override { return cpu; }
    bool hasGpuImplementation() override { return gpu; }
    void getPortNames(std::vector<std::string>& inNames, std::vector<std::string>& outNames) override {
        inNames.push_back("in");
        outNames.push_back("out");
    }
    Node* createCpuNode(ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override {
        mCalls->cpuIds.push_back(id.toString());
        mCalls->alignments.push_back(alignment.toString());
        mCalls->allocators.push_back(allocator);
        return cpu ? new MadeCpuNode(id, alignment, allocator) : nullptr;
    }
    Node* createGpuNode(ElementIdHashedString id, GlContextSource* source) override {
        mCalls->gpuIds.push_back(id.toString());
        mCalls->contexts.push_back(source);
        return nullptr;
    }
    const char* getParameterDescription(const std::string& parameter) override {
        return parameter == "gamma" ? "Gamma exponent" : nullptr;
    }
    std::vector<std::string> getParameterValues(const std::string& parameter) override {
        return parameter == "mode" ? std::vector<std::string>{"fast", "best"} : std::vector<std::string>();
    }
    void getVersion(int& major, int& minor, int& patch, int& build) override {
        major = 1;
        minor = 2;
        patch = 3;
        build = 4;
    }
    std::vector<std::string> getCategories() override { return categories; }
    bool getTypeFlag() override { return typeFlag; }

    void add(const MessageParameter& parameter) { addParameter(parameter); }

    bool cpu = true;
    bool gpu = false;
    bool typeFlag = true;
    std::vector<std::string> categories;

private:
    std::string mType;
    Calls* mCalls;
};

// A plug-in whose subclass constructor registers the interfaces it is given.
class TestPlugin : public NodePluginInterfaceConfigured {
public:
    explicit TestPlugin(const std::string& defaultCategory = "") { setDefaultCategory(defaultCategory); }
    bool add(std::unique_ptr<NodeInterfaceConfigured> nodeInterface) {
        return registerInterface(std::move(nodeInterface));
    }
    TestInterface* add(const std::string& type, Calls* calls) {
        auto nodeInterface = std::make_unique<TestInterface>(type, calls);
        TestInterface* raw = nodeInterface.get();
        return registerInterface(std::move(nodeInterface)) ? raw : nullptr;
    }
};

// The table-driven base with nothing overridden but the type name.
class PlainInterface : public NodeInterfaceConfigured {
public:
    std::string getTypeName() override { return "Plain"; }
    void add(const MessageParameter& parameter) { addParameter(parameter); }
};

TEST(NodeInterfaceConfigured, OwnAnswersComeFromTheTableOrAreNeutral) {
    PlainInterface plain;
    plain.add(MessageParameter("setGamma", 1, "1.0"));
    plain.add(MessageParameter("setMode", 3, "fast"));
    plain.add(MessageParameter("setMode", 3, "best"));  // a later definition replaces the earlier

    MessageDescriptorMap descriptors;
    descriptors["other"] = MessageDescriptor("setOther", 2);
    plain.getMessageDescriptors(descriptors);
    const MessageDescriptorMap expected = {
        {"other", MessageDescriptor("setOther", 2)},
        {"setGamma", MessageDescriptor("setGamma", 1)},
        {"setMode", MessageDescriptor("setMode", 3)},
    };
    EXPECT_EQ(descriptors, expected);

    ASSERT_NE(plain.getParameterDefault("setGamma"), nullptr);
    EXPECT_STREQ(plain.getParameterDefault("setGamma"), "1.0");
    EXPECT_STREQ(plain.getParameterDefault("setMode"), "best");
    EXPECT_EQ(plain.getParameterDefault("setgamma"), nullptr);
    EXPECT_EQ(plain.getParameterDefault(""), nullptr);

    NodeInterfaceConfigured& base = plain;
    EXPECT_EQ(base.NodeInterfaceConfigured::getTypeName(), "");
    EXPECT_FALSE(base.hasCpuImplementation());
    EXPECT_FALSE(base.hasGpuImplementation());
    EXPECT_FALSE(base.getTypeFlag());
    std::vector<std::string> inNames{"kept"}, outNames;
    base.getPortNames(inNames, outNames);
    EXPECT_EQ(inNames, std::vector<std::string>{"kept"});
    EXPECT_TRUE(outNames.empty());
    Vexa::Memory::StandardMemAllocator allocator;
    EXPECT_EQ(base.createCpuNode(ElementIdHashedString("Plain", "a"), Orvik::ImgAlignment(), &allocator), nullptr);
    EXPECT_EQ(base.createGpuNode(ElementIdHashedString("Plain", "a"), nullptr), nullptr);
    EXPECT_TRUE(base.getParameterValues("setMode").empty());
    EXPECT_TRUE(base.getCategories().empty());
    EXPECT_EQ(base.getParameterDescription("setGamma"), nullptr);
    int v[4] = {9, 9, 9, 9};
    base.getVersion(v[0], v[1], v[2], v[3]);
    EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>({0, 0, 0, 0}));
}

TEST(NodePluginInterfaceConfigured, TypesInAscendingOrderAtLevelSeven) {
    Calls calls;
    TestPlugin plugin;
    for (const char* type : {"Zoom", "Monochrome", "Gamma", "Debayer"}) {
        ASSERT_NE(plugin.add(type, &calls), nullptr) << type;
    }
    std::vector<std::string> names;
    for (const char* name : plugin.getNodeTypes()) {
        names.emplace_back(name);
    }
    EXPECT_EQ(names, std::vector<std::string>({"Debayer", "Gamma", "Monochrome", "Zoom"}));
    EXPECT_EQ(plugin.getFeatureLevel(), 7);
    EXPECT_TRUE(TestPlugin().getNodeTypes().empty());
}

TEST(NodePluginInterfaceConfigured, RegistrationRefusesDuplicatesEmptyNamesAndNull) {
    Calls first, second, unnamed;
    TestPlugin plugin;
    ASSERT_NE(plugin.add("Gamma", &first), nullptr);
    EXPECT_EQ(plugin.add("Gamma", &second), nullptr);
    EXPECT_EQ(second.destructions, 1);  // the refused interface is not leaked
    EXPECT_EQ(plugin.add("", &unnamed), nullptr);
    EXPECT_EQ(unnamed.destructions, 1);
    EXPECT_FALSE(plugin.add(std::unique_ptr<NodeInterfaceConfigured>()));
    EXPECT_EQ(plugin.getNodeTypes().size(), 1u);
    EXPECT_EQ(first.destructions, 0);
}

TEST(NodePluginInterfaceConfigured, ForwardsToTheInterfaceOfTheType) {
    Calls calls;
    TestPlugin plugin;
    TestInterface* gamma = plugin.add("Gamma", &calls);
    gamma->add(MessageParameter("setGamma", 1, "2.2"));
    TestInterface* blur = plugin.add("Blur", &calls);
    blur->cpu = false;
    blur->gpu = true;
    blur->typeFlag = false;

    EXPECT_TRUE(plugin.hasCpuImplementation("Gamma"));
    EXPECT_FALSE(plugin.hasGpuImplementation("Gamma"));
    EXPECT_FALSE(plugin.hasCpuImplementation("Blur"));
    EXPECT_TRUE(plugin.hasGpuImplementation("Blur"));
    EXPECT_TRUE(plugin.getTypeFlag("Gamma"));
    EXPECT_FALSE(plugin.getTypeFlag("Blur"));

    MessageDescriptorMap descriptors;
    plugin.getMessageDescriptors("Gamma", descriptors);
    EXPECT_EQ(descriptors, (MessageDescriptorMap{{"setGamma", MessageDescriptor("setGamma", 1)}}));
    EXPECT_STREQ(plugin.getParameterDefault("Gamma", "setGamma"), "2.2");
    EXPECT_EQ(plugin.getParameterDefault("Blur", "setGamma"), nullptr);
    EXPECT_STREQ(plugin.getParameterDescription("Gamma", "gamma"), "Gamma exponent");
    EXPECT_EQ(plugin.getParameterValues("Gamma", "mode"), std::vector<std::string>({"fast", "best"}));

    std::vector<std::string> inNames{"x"}, outNames;
    plugin.getPortNames("Gamma", inNames, outNames);
    EXPECT_EQ(inNames, std::vector<std::string>({"x", "in"}));
    EXPECT_EQ(outNames, std::vector<std::string>({"out"}));

    int v[4] = {0, 0, 0, 0};
    plugin.getVersion("Gamma", v[0], v[1], v[2], v[3]);
    EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>({1, 2, 3, 4}));

    // Node requests reach the interface of the type with their arguments unchanged, and its node
    // comes back to the caller, who owns it; a type with only a GPU implementation gives no CPU node.
    Vexa::Memory::StandardMemAllocator allocator;
    const Orvik::ImgAlignment alignment(32, 8, 4, 2, 1);
    EXPECT_EQ(plugin.createCpuNode("Blur", ElementIdHashedString("Blur", "b1"), alignment, &allocator), nullptr);
    std::unique_ptr<Node> node(plugin.createCpuNode("Gamma", ElementIdHashedString("Gamma", "g1"), alignment, &allocator));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getId().toString(), "ElementID(Gamma:g1)");
    auto* made = dynamic_cast<MadeCpuNode*>(node.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getAlignment().toString(), "(32,8,4,2,1)");
    auto* context = reinterpret_cast<GlContextSource*>(&calls);  // only compared, never used
    EXPECT_EQ(plugin.createGpuNode("Blur", ElementIdHashedString("Blur", "b2"), context), nullptr);
    EXPECT_EQ(calls.cpuIds, std::vector<std::string>({"ElementID(Blur:b1)", "ElementID(Gamma:g1)"}));
    EXPECT_EQ(calls.alignments, std::vector<std::string>(2, "(32,8,4,2,1)"));
    EXPECT_EQ(calls.allocators, std::vector<Vexa::Memory::MemAllocator*>(2, &allocator));
    EXPECT_EQ(calls.gpuIds, std::vector<std::string>({"ElementID(Blur:b2)"}));
    EXPECT_EQ(calls.contexts, std::vector<GlContextSource*>({context}));
}

TEST(NodePluginInterfaceConfigured, UnknownTypesGetNeutralAnswers) {
    Calls calls;
    TestPlugin plugin("Scale");
    plugin.add("Gamma", &calls)->add(MessageParameter("setGamma", 1, "2.2"));
    Vexa::Memory::StandardMemAllocator allocator;

    for (const char* type : {"gamma", "Gamm", "", "Unknown"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(plugin.createCpuNode(type, ElementIdHashedString(type, "n"), Orvik::ImgAlignment(), &allocator),
                  nullptr);
        EXPECT_EQ(plugin.createGpuNode(type, ElementIdHashedString(type, "n"), nullptr), nullptr);
        EXPECT_FALSE(plugin.hasCpuImplementation(type));
        EXPECT_FALSE(plugin.hasGpuImplementation(type));
        EXPECT_FALSE(plugin.getTypeFlag(type));
        EXPECT_EQ(plugin.getParameterDescription(type, "gamma"), nullptr);
        EXPECT_EQ(plugin.getParameterDefault(type, "setGamma"), nullptr);
        EXPECT_TRUE(plugin.getParameterValues(type, "mode").empty());
        EXPECT_TRUE(plugin.getCategories(type).empty());  // not even the default category

        MessageDescriptorMap descriptors{{"kept", MessageDescriptor("setKept", 0)}};
        plugin.getMessageDescriptors(type, descriptors);
        EXPECT_EQ(descriptors.size(), 1u);
        std::vector<std::string> inNames{"a"}, outNames{"b"};
        plugin.getPortNames(type, inNames, outNames);
        EXPECT_EQ(inNames, std::vector<std::string>{"a"});
        EXPECT_EQ(outNames, std::vector<std::string>{"b"});
        int v[4] = {7, 7, 7, 7};
        plugin.getVersion(type, v[0], v[1], v[2], v[3]);
        EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>({0, 0, 0, 0}));
    }
    EXPECT_TRUE(calls.cpuIds.empty());
    EXPECT_TRUE(calls.gpuIds.empty());
}

TEST(NodePluginInterfaceConfigured, CategoriesFallBackToTheDefaultCategory) {
    struct Case {
        std::vector<std::string> own;
        const char* defaultCategory;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{}, "Scale", {"Scale"}},
        {{"Colour"}, "Scale", {"Colour"}},
        {{"Colour", "Grade"}, "Scale", {"Colour", "Grade"}},
        {{}, "", {}},
        {{"Colour"}, "", {"Colour"}},
    };
    for (const Case& c : cases) {
        Calls calls;
        TestPlugin plugin(c.defaultCategory);
        plugin.add("Resize", &calls)->categories = c.own;
        EXPECT_EQ(plugin.getCategories("Resize"), c.expected) << c.defaultCategory << " " << c.own.size();
    }
}

TEST(NodePluginInterfaceConfigured, DestroysEveryInterfaceOnce) {
    Calls calls;
    {
        TestPlugin plugin;
        for (const char* type : {"A", "B", "C"}) {
            plugin.add(type, &calls);
        }
        EXPECT_EQ(calls.destructions, 0);
    }
    EXPECT_EQ(calls.destructions, 3);

    // Through the plug-in interface, as the plug-in manager deletes it.
    Calls viaBase;
    std::unique_ptr<NodePluginInterface> owned(new TestPlugin());
    static_cast<TestPlugin*>(owned.get())->add("A", &viaBase);
    owned.reset();
    EXPECT_EQ(viaBase.destructions, 1);
}

}  // namespace

TEST(MessageParameter, GetBoolReadsNamesAndNumbersAndChecksTheType) {
    const struct {
        const char* text;
        bool value;
    } cases[] = {{"true", true}, {"TRUE", true}, {"False", false}, {"1", true}, {"7", true}, {"0", false}, {"", false}};
    for (const auto& c : cases) {
        ErrorValue result;
        bool value = !c.value;
        EXPECT_FALSE(MessageParameter("setFlag", MsgValueBool, c.text).getBool(result, &value).isError()) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    ErrorValue result;
    bool untouched = true;
    const ErrorValue returned = MessageParameter("threshold", MsgValueInt, "0").getBool(result, &untouched);
    EXPECT_EQ(returned.getMsg(), "Message type declared as BOOL, but used as 'int'");
    EXPECT_EQ(result.getMsg(), returned.getMsg());
    EXPECT_TRUE(untouched);
}
