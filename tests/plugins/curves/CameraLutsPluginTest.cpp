/*
 * Checks the plugin as a host sees it: type names, versions, ports and parameter descriptions,
 * then the nodes it creates and the configure call that writes table files. Expectations sit in
 * tables keyed by type name, and loops put the same questions to each type. The type name is the
 * link between the parts, since the descriptor, default, value and creation calls take it as their
 * first argument. Every test builds its own plugin, so no state passes from one test to the next.
 */
#include "plugins/curves/CameraLutsPlugin.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MemoryManager.h"
#include "plugins/curves/nodes/CurveCpuNodes.h"
#include "plugins/curves/nodes/CurveGpuNodes.h"
#include "plugins/curves/support/CurveTestSupport.h"

namespace {

// Parameters common to the nine types, kept apart so that the table of sets below lists just what
// is particular to a type.
const std::vector<std::string> kThreading = {"setNumCpuThreads", "setThreadingGroupId", "setThreadingModel"};

// Takes the list by value, so it can be extended and sorted in place. Sorting is needed because
// the shared names do not simply go last: "setThreadingModel" comes before "shoulder", and
// "setNumCpuThreads" before "setQuantizationLevels". Capitals sort before small letters, which
// puts "Asa" ahead of "blackOffset".
std::vector<std::string> withThreading(std::vector<std::string> names) {
    names.insert(names.end(), kThreading.begin(), kThreading.end());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CameraLutsPlugin, TypesInNameOrderWithVersionsCategoryAndPorts) {
    CameraLutsPlugin plugin;
    EXPECT_EQ(plugin.getFeatureLevel(), 7);
    std::vector<std::string> types;
    // Copied into strings so that the comparison is by text and not by pointer.
    for (const char* t : plugin.getNodeTypes()) types.push_back(t);
    EXPECT_EQ(types, (std::vector<std::string>{"Camera2VideoCurve", "Camera2VideoCurveV3", "Cevra", "Cevrav3",
                                               "GammaCurveV3", "QLut12to16", "QLut16to12", "ToneMapCurve",
                                               "ToneMapCurveV3"}));
    // Only the build number differs between types; the other three parts are 1, 0, 0 for each of
    // them.
    const std::map<std::string, int> builds = {{"Cevra", 4},          {"Cevrav3", 3},           {"ToneMapCurve", 3},
                                               {"ToneMapCurveV3", 1}, {"Camera2VideoCurve", 3}, {"Camera2VideoCurveV3", 3},
                                               {"GammaCurveV3", 2},   {"QLut16to12", 5},        {"QLut12to16", 5}};
    for (const auto& b : builds) {
        SCOPED_TRACE(b.first);
        // Starting at -1 makes a part that getVersion leaves unset show up as a mismatch.
        int major = -1, minor = -1, patch = -1, build = -1;
        plugin.getVersion(b.first, major, minor, patch, build);
        EXPECT_EQ((std::vector<int>{major, minor, patch, build}), (std::vector<int>{1, 0, 0, b.second}));
        EXPECT_TRUE(plugin.hasCpuImplementation(b.first));
        EXPECT_TRUE(plugin.hasGpuImplementation(b.first));
        EXPECT_TRUE(plugin.getTypeFlag(b.first));
        EXPECT_EQ(plugin.getCategories(b.first), std::vector<std::string>{"VEXA Cameras"});
        std::vector<std::string> in, out;
        plugin.getPortNames(b.first, in, out);
        EXPECT_EQ(in, std::vector<std::string>{"in"});
        EXPECT_EQ(out, std::vector<std::string>{"out"});
        // Null is expected both for the types that have maxValue and for the two QLut types, which
        // do not.
        EXPECT_EQ(plugin.getParameterDescription(b.first, "maxValue"), nullptr);
    }
    // Type names are matched with their case, so "cevra" is not "Cevra". An unknown type is
    // answered with false, an empty list or null, not with an exception.
    EXPECT_FALSE(plugin.hasCpuImplementation("cevra"));
    EXPECT_TRUE(plugin.getParameterValues("Nope", "preset").empty());
    EXPECT_EQ(plugin.getParameterDefault("Nope", "preset"), nullptr);
}

TEST(CameraLutsPlugin, ParameterSetsAndDefaults) {
    CameraLutsPlugin plugin;
    // The sets build on each other. ToneMapCurveV3 is Cevrav3 plus "knee" and "shoulder".
    // Camera2VideoCurve joins the names of Cevra and ToneMapCurve and adds "lutBitDepth", and
    // Camera2VideoCurveV3 does the same with the two V3 types. A parameter added to a base type
    // therefore probably belongs in the combined set too.
    const std::map<std::string, std::vector<std::string>> sets = {
        {"Cevra", withThreading({"Asa", "blackOffset", "blackSignal", "encodingGain", "encodingOffset", "maxValue",
                                 "midGraySignal", "nominalSpeed", "preset"})},
        {"Cevrav3", withThreading({"Asa", "blackSignal", "cutPoint", "encodingBlack", "encodingGain", "encodingOffset",
                                   "maxValue", "midGraySignal", "nominalSpeed", "preset"})},
        {"ToneMapCurve", withThreading({"gamma", "knee", "maxValue", "preset", "roll"})},
        {"ToneMapCurveV3", withThreading({"Asa", "blackSignal", "cutPoint", "encodingBlack", "encodingGain",
                                          "encodingOffset", "knee", "maxValue", "midGraySignal", "nominalSpeed",
                                          "preset", "shoulder"})},
        {"GammaCurveV3", withThreading({"colorSpace", "maxValue", "offset", "power"})},
        {"Camera2VideoCurve",
         withThreading({"Asa", "blackOffset", "blackSignal", "encodingGain", "encodingOffset", "gamma", "knee",
                        "lutBitDepth", "maxValue", "midGraySignal", "nominalSpeed", "preset", "roll"})},
        {"Camera2VideoCurveV3",
         withThreading({"Asa", "blackSignal", "cutPoint", "encodingBlack", "encodingGain", "encodingOffset", "knee",
                        "lutBitDepth", "maxValue", "midGraySignal", "nominalSpeed", "preset", "shoulder"})},
        {"QLut16to12", withThreading({"setQuantizationLevels", "setQuantizationPoints"})},
        {"QLut12to16", withThreading({"setQuantizationLevels", "setQuantizationPoints"})},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(s.first);
        MessageDescriptorMap descriptors;
        plugin.getMessageDescriptors(s.first, descriptors);
        std::vector<std::string> names;
        // The names are taken in the map's own order, which has to equal the sorted order
        // withThreading produces.
        for (const auto& d : descriptors) names.push_back(d.first);
        EXPECT_EQ(names, s.second);
    }
    // Defaults are compared as text, so the formatting counts. "Asa" is "400" for ToneMapCurveV3
    // but "400.000000" for Cevrav3, and the valueType checks further down differ for the same
    // pair. Fractions carry six decimals.
    struct Default {
        const char* type;
        const char* name;
        const char* text;  // null: no such parameter
    } defaults[] = {
        {"ToneMapCurveV3", "Asa", "400"},
        {"Cevrav3", "Asa", "400.000000"},
        {"Cevra", "blackOffset", "0.000977"},
        {"Cevrav3", "blackSignal", "0.003907"},
        {"Camera2VideoCurveV3", "cutPoint", "0.111111"},
        {"ToneMapCurveV3", "shoulder", "2.000000"},
        {"Camera2VideoCurve", "lutBitDepth", "16"},
        {"GammaCurveV3", "colorSpace", "ITU709"},
        {"GammaCurveV3", "preset", nullptr},
        {"QLut16to12", "setQuantizationPoints", "1023,2047,4095,8191,16383,32767,65535"},
        {"QLut12to16", "setQuantizationLevels", ""},
        {"Cevra", "setQuantizationLevels", nullptr},
        {"Cevra", "setNumCpuThreads", "1"},
        {"QLut12to16", "setThreadingModel", "default"},
        {"Cevra", "maxValue", "65535"},
    };
    for (const Default& d : defaults) {
        const char* text = plugin.getParameterDefault(d.type, d.name);
        if (d.text == nullptr) {
            EXPECT_EQ(text, nullptr) << d.type << " " << d.name;
        } else {
            // ASSERT leaves the whole test at the first default that is missing, so the checks
            // after it do not run.
            ASSERT_NE(text, nullptr) << d.type << " " << d.name;
            EXPECT_STREQ(text, d.text) << d.type << " " << d.name;
        }
    }
    MessageDescriptorMap tone;
    plugin.getMessageDescriptors("ToneMapCurveV3", tone);
    EXPECT_EQ(tone["Asa"].valueType, 0);
    MessageDescriptorMap cevra;
    plugin.getMessageDescriptors("Cevrav3", cevra);
    EXPECT_EQ(cevra["Asa"].valueType, 1);

    EXPECT_EQ(plugin.getParameterValues("Cevrav3", "preset"), (std::vector<std::string>{"Elvon", "free"}));
    EXPECT_EQ(plugin.getParameterValues("Cevra", "preset"), (std::vector<std::string>{"Elvon", "K30", "free"}));
    EXPECT_EQ(plugin.getParameterValues("GammaCurveV3", "colorSpace"),
              (std::vector<std::string>{"ITU709", "P3", "free"}));
    // An empty list here means that the parameter has no fixed choices; "setQuantizationPoints"
    // does exist and has a default.
    EXPECT_TRUE(plugin.getParameterValues("QLut16to12", "setQuantizationPoints").empty());
    EXPECT_TRUE(plugin.getParameterValues("Cevra", "maxValue").empty());
}

TEST(CameraLutsPlugin, CreatesTheNodesOfEachType) {
    CameraLutsPlugin plugin;
    // The context source and the allocator are declared before the nodes that receive their
    // addresses. Locals are destroyed in reverse order, so the nodes kept below go first.
    GlContextSource source;
    Vexa::Memory::StandardMemAllocator heap;
    const ElementIdHashedString id("Curve", "n");
    // The plugin returns a raw pointer that the caller must delete. Wrapping it at once means that
    // a node created inside an EXPECT lives until that check is done and is then freed.
    auto cpu = [&](const char* type) {
        return std::unique_ptr<Node>(plugin.createCpuNode(type, id, Orvik::ImgAlignment(), &heap));
    };
    auto gpu = [&](const char* type) { return std::unique_ptr<Node>(plugin.createGpuNode(type, id, &source)); };
    EXPECT_NE(dynamic_cast<CevraCpuNode*>(cpu("Cevra").get()), nullptr);
    EXPECT_NE(dynamic_cast<Cevrav3CpuNode*>(cpu("Cevrav3").get()), nullptr);
    EXPECT_NE(dynamic_cast<ToneMapCurveCpuNode*>(cpu("ToneMapCurve").get()), nullptr);
    EXPECT_NE(dynamic_cast<ToneMapCurveV3CpuNode*>(cpu("ToneMapCurveV3").get()), nullptr);
    EXPECT_NE(dynamic_cast<GammaCurveV3CpuNode*>(cpu("GammaCurveV3").get()), nullptr);
    EXPECT_NE(dynamic_cast<Camera2VideoCurveCpuNode*>(cpu("Camera2VideoCurve").get()), nullptr);
    // Both Camera2VideoCurve types give the same CPU node class, so the cast cannot tell them
    // apart.
    EXPECT_NE(dynamic_cast<Camera2VideoCurveCpuNode*>(cpu("Camera2VideoCurveV3").get()), nullptr);
    // The two QLut types also share one class. The direction is a property of the object, so these
    // nodes are kept and asked through isCompress.
    std::unique_ptr<Node> compress = cpu("QLut16to12");
    std::unique_ptr<Node> expand = cpu("QLut12to16");
    ASSERT_NE(dynamic_cast<QLutCpuNode*>(compress.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<QLutCpuNode*>(compress.get())->isCompress());
    EXPECT_FALSE(dynamic_cast<QLutCpuNode*>(expand.get())->isCompress());
    // Creating an unknown type yields null and does not throw.
    EXPECT_EQ(cpu("Nope"), nullptr);

    EXPECT_NE(dynamic_cast<CevraGpuNode*>(gpu("Cevra").get()), nullptr);
    EXPECT_NE(dynamic_cast<Cevrav3GpuNode*>(gpu("Cevrav3").get()), nullptr);
    EXPECT_NE(dynamic_cast<ToneMapCurveGpuNode*>(gpu("ToneMapCurve").get()), nullptr);
    EXPECT_NE(dynamic_cast<ToneMapCurveV3GpuNode*>(gpu("ToneMapCurveV3").get()), nullptr);
    EXPECT_NE(dynamic_cast<GammaCurveV3GpuNode*>(gpu("GammaCurveV3").get()), nullptr);
    EXPECT_NE(dynamic_cast<Camera2VideoCurveGpuNode*>(gpu("Camera2VideoCurveV3").get()), nullptr);
    std::unique_ptr<Node> gpuCompress = gpu("QLut16to12");
    ASSERT_NE(dynamic_cast<QLutGpuNode*>(gpuCompress.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<QLutGpuNode*>(gpuCompress.get())->isCompress());
    EXPECT_FALSE(dynamic_cast<QLutGpuNode*>(gpu("QLut12to16").get())->isCompress());
    EXPECT_EQ(gpu("Nope"), nullptr);

    // The V3 interface lists "encodingBlack", the version-1 model it creates does not know it.
    std::unique_ptr<Node> v3 = cpu("Camera2VideoCurveV3");
    EXPECT_EQ(v3->receiveMsg(NodeMessage("encodingBlack", boost::any(0.1))).getResult(), Node::MsgUnknown);
}

TEST(CameraLutsPlugin, ConfigureTableLuts) {
    CameraLutsPlugin plugin;
    curvetest::TempDir dir;
    // The attribute name is case-sensitive as well, and the reply quotes the name as it was sent.
    const struct {
        const char* attribute;
        boost::any value;
        const char* error;  // null: success
    } cases[] = {
        {"TableLuts", std::string(), nullptr},
        {"tableluts", std::string("x/"), "unkown attribute 'tableluts'"},
        {"Other", std::string("x/"), "unkown attribute 'Other'"},
    };
    for (const auto& c : cases) {
        const ErrorValue result = plugin.configure(c.attribute, c.value);
        EXPECT_EQ(result.isError(), c.error != nullptr) << c.attribute;
        if (c.error != nullptr) {
            EXPECT_EQ(result.getMsg(), c.error);
        }
    }
    // The attribute is known here, but its value is an int where a string is expected.
    EXPECT_TRUE(plugin.configure("TableLuts", boost::any(42)).isError());

    // A folder that does not exist: the first Cevrav3 file is named and nothing is written.
    const std::string missing = dir.path() + "/missing/";
    // The message joins folder and file name directly, so the slash at the end of missing is what
    // separates them.
    const ErrorValue result = plugin.configure("TableLuts", missing);
    ASSERT_TRUE(result.isError());
    EXPECT_EQ(result.getMsg(), "failed to write lut file '" + missing + "Cevrav3_0050_asa.lut'");
    // A failed configure must not create the folder either.
    EXPECT_FALSE(curvetest::fileExists(dir.path() + "/missing"));
}

}  // namespace
