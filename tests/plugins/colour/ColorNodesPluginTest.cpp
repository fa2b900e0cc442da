/*
 * Checks the colour plug-in against two lists: kTypes, the node types in their expected order, and
 * kParameters, the descriptors and defaults of each type's parameters. The first tests compare the
 * plug-in's answers with these lists. Later tests walk getNodeTypes(), create nodes and send them
 * messages or frames, so that the descriptors and the nodes can't drift apart. Where both kinds of
 * node are created in such a walk, a null GPU node has to be handled, because VideoCurve has only
 * a CPU one. The last test registers the plug-in with a PluginManager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "foundation/parallel/GenericParallelProcessor.h"
#include "nodegraph/PluginManager.h"
#include "plugins/colour/ColorNodesPlugin.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceCpuNode.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceGpuNode.h"
#include "plugins/colour/brightness/BrightnessCpuNode.h"
#include "plugins/colour/brightness/BrightnessGpuNode.h"
#include "plugins/colour/colorbalance/ColorBalanceCpuNode.h"
#include "plugins/colour/colorbalance/ColorBalanceGpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixCpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixGpuNode.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixCpuNode.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixGpuNode.h"
#include "plugins/colour/coloroffset/ColorOffsetCpuNode.h"
#include "plugins/colour/coloroffset/ColorOffsetGpuNode.h"
#include "plugins/colour/colortemperature/ColorTemperatureCpuNode.h"
#include "plugins/colour/colortemperature/ColorTemperatureGpuNode.h"
#include "plugins/colour/gain/GainCpuNode.h"
#include "plugins/colour/gain/GainGpuNode.h"
#include "plugins/colour/gamma/GammaCpuNode.h"
#include "plugins/colour/gamma/GammaGpuNode.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationCpuNode.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationGpuNode.h"
#include "plugins/colour/monochrome/MonochromeCpuNode.h"
#include "plugins/colour/monochrome/MonochromeGpuNode.h"
#include "plugins/colour/saturation/SaturationCpuNode.h"
#include "plugins/colour/saturation/SaturationGpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"
#include "plugins/colour/videocurve/VideoCurveCpuNode.h"

namespace {

// The order counts, because the list is compared with getNodeTypes() index by index. A new type
// needs an entry here at the same position, its rows in kParameters, and the count 15 raised in
// the checks below, including the one on the plug-in manager's size.
const char* const kTypes[] = {"Brightness",       "Saturation",         "Monochrome",
                              "ColorBalance",     "ColorTemperature",   "ColorOffset",
                              "ColorOffsetRGB",   "Gamma",              "Gain",
                              "VideoCurve",       "ColorMatrix",        "ColorMatrixAdaptive",
                              "ColorMatrixAdaptiveGainOffs", "HighlightDesaturation", "BayerColorBalance"};

TEST(ColorNodesPlugin, TypesImplementationsAndVersions) {
    ColorNodesPlugin plugin;
    EXPECT_EQ(plugin.getFeatureLevel(), 7);
    const std::vector<const char*> types = plugin.getNodeTypes();
    // Fatal, because the loop below indexes types up to 14 and would read past a shorter vector.
    ASSERT_EQ(types.size(), 15u);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_STREQ(types[i], kTypes[i]);

    // What the plug-in is expected to say about one type name. An unknown name gives no
    // implementation and version 0.0.0 build 0, while a known one is at 1.0.0 with its own build
    // number. "gain" stands among the unknown names and shows that the lookup is case-sensitive.
    struct Case {
        const char* type;
        bool known;
        bool gpu;
        int build;
    };
    const Case cases[] = {
        {"Brightness", true, true, 4},        {"Saturation", true, true, 2},
        {"Monochrome", true, true, 2},        {"ColorBalance", true, true, 4},
        {"ColorTemperature", true, true, 2},  {"ColorOffset", true, true, 3},
        {"ColorOffsetRGB", true, true, 3},    {"Gamma", true, true, 2},
        {"Gain", true, true, 3},              {"VideoCurve", true, false, 1},
        {"ColorMatrix", true, true, 8},       {"ColorMatrixAdaptive", true, true, 9},
        {"ColorMatrixAdaptiveGainOffs", true, true, 4}, {"HighlightDesaturation", true, true, 3},
        {"BayerColorBalance", true, true, 3}, {"gain", false, false, 0},
        {"Nope", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(plugin.hasCpuImplementation(c.type), c.known);
        EXPECT_EQ(plugin.hasGpuImplementation(c.type), c.gpu);
        // Started at -1 so that a value getVersion() leaves unwritten fails the checks; even for
        // an unknown type it has to write zeros.
        int major = -1, minor = -1, patch = -1, build = -1;
        plugin.getVersion(c.type, major, minor, patch, build);
        EXPECT_EQ(major, c.known ? 1 : 0);
        EXPECT_EQ(minor, 0);
        EXPECT_EQ(patch, 0);
        EXPECT_EQ(build, c.build);
        // The flag and the category don't depend on the type being known: "Nope" gets the same
        // answers as "Gain".
        EXPECT_TRUE(plugin.getTypeFlag(c.type));
        EXPECT_EQ(plugin.getCategories(c.type), std::vector<std::string>{"Colors"});
    }
    EXPECT_TRUE(plugin.getAuxObject("x").empty());
    EXPECT_FALSE(plugin.configure("anything", boost::any(3)).isError());
}

// True if the node is an N or derived from it. A null node gives false, since dynamic_cast passes
// null through, so a type that couldn't be created shows up as a failed expectation and not as a
// crash.
template <typename N>
bool isA(const std::unique_ptr<Node>& node) {
    return dynamic_cast<N*>(node.get()) != nullptr;
}

TEST(ColorNodesPlugin, CreatesTheNodeClassesOfEachType) {
    ColorNodesPlugin plugin;
    GlContextSource source;
    Vexa::Memory::StandardMemAllocator heap;
    // The same id, with "Gain" in it, goes to nodes of all types here, so the class created has to
    // follow from the type argument and not from the id.
    const ElementIdHashedString id("Gain", "n");
    // The create functions return a raw pointer that the caller owns. Each node is wrapped at once
    // and dies at the end of its statement, before the allocator or context source it was given.
    auto cpu = [&](const char* type) {
        return std::unique_ptr<Node>(plugin.createCpuNode(type, id, colourtest::engineAlignment(), &heap));
    };
    auto gpu = [&](const char* type) { return std::unique_ptr<Node>(plugin.createGpuNode(type, id, &source)); };
    EXPECT_TRUE(isA<BrightnessCpuNode>(cpu("Brightness")));
    EXPECT_TRUE(isA<SaturationCpuNode>(cpu("Saturation")));
    EXPECT_TRUE(isA<GammaCpuNode>(cpu("Gamma")));
    EXPECT_TRUE(isA<GainCpuNode>(cpu("Gain")));
    EXPECT_TRUE(isA<VideoCurveCpuNode>(cpu("VideoCurve")));
    EXPECT_TRUE(isA<ColorMatrixCpuNode>(cpu("ColorMatrix")));
    EXPECT_TRUE(isA<AdaptiveColorMatrixCpuNode>(cpu("ColorMatrixAdaptive")));
    EXPECT_TRUE(isA<AdaptiveColorMatrixGainOffsCpuNode>(cpu("ColorMatrixAdaptiveGainOffs")));
    EXPECT_TRUE(isA<BayerColorBalanceCpuNode>(cpu("BayerColorBalance")));
    EXPECT_TRUE(isA<MonochromeCpuNode>(cpu("Monochrome")));
    EXPECT_TRUE(isA<ColorBalanceCpuNode>(cpu("ColorBalance")));
    EXPECT_TRUE(isA<ColorTemperatureCpuNode>(cpu("ColorTemperature")));
    EXPECT_TRUE(isA<ColorOffsetCpuNode>(cpu("ColorOffset")));
    // Both offset types share one node class; they differ in the parameters they describe, a
    // single "offset" against one offset per colour.
    EXPECT_TRUE(isA<ColorOffsetCpuNode>(cpu("ColorOffsetRGB")));
    EXPECT_TRUE(isA<HighlightDesaturationCpuNode>(cpu("HighlightDesaturation")));
    EXPECT_TRUE(isA<MonochromeGpuNode>(gpu("Monochrome")));
    EXPECT_TRUE(isA<ColorBalanceGpuNode>(gpu("ColorBalance")));
    EXPECT_TRUE(isA<ColorTemperatureGpuNode>(gpu("ColorTemperature")));
    EXPECT_TRUE(isA<ColorOffsetGpuNode>(gpu("ColorOffset")));
    EXPECT_TRUE(isA<ColorOffsetGpuNode>(gpu("ColorOffsetRGB")));
    EXPECT_TRUE(isA<HighlightDesaturationGpuNode>(gpu("HighlightDesaturation")));
    EXPECT_TRUE(isA<BrightnessGpuNode>(gpu("Brightness")));
    EXPECT_TRUE(isA<SaturationGpuNode>(gpu("Saturation")));
    EXPECT_TRUE(isA<GammaGpuNode>(gpu("Gamma")));
    EXPECT_TRUE(isA<GainGpuNode>(gpu("Gain")));
    EXPECT_TRUE(isA<ColorMatrixGpuNode>(gpu("ColorMatrix")));
    EXPECT_TRUE(isA<AdaptiveColorMatrixGpuNode>(gpu("ColorMatrixAdaptive")));
    EXPECT_TRUE(isA<AdaptiveColorMatrixGainOffsGpuNode>(gpu("ColorMatrixAdaptiveGainOffs")));
    EXPECT_TRUE(isA<BayerColorBalanceGpuNode>(gpu("BayerColorBalance")));
    // A known type without a GPU node and an unknown name both give null, so null alone doesn't
    // tell the two apart.
    EXPECT_EQ(gpu("VideoCurve"), nullptr);
    EXPECT_EQ(cpu("Nope"), nullptr);
    EXPECT_EQ(gpu("Nope"), nullptr);
    EXPECT_EQ(cpu("Gain")->getId().toString(), "ElementID(Gain:n)");

    // The by-value record is copied, and so checked, on the way in.
    EXPECT_THROW(plugin.createCpuNode("Gain", id, Orvik::ImgAlignment(0, 16, 0, 8, 1), &heap), ErrorValue);
}

// One expected descriptor. The parameter is the key in the descriptor map and the message is the
// name a node understands; the two can differ, as with "brightness" and "setBrightness".
struct ParameterRow {
    const char* type;
    const char* parameter;
    const char* message;
    // 0 stands for int, 1 for double, 2 for bool and 3 for string, as sampleValue() builds them;
    // the default is given as text whatever the type.
    int valueType;
    const char* defaultText;  // null: none
};

// The plug-in's whole parameter table.
const ParameterRow kParameters[] = {
    {"Brightness", "brightness", "setBrightness", 1, "1.0"},
    {"Brightness", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    {"Saturation", "saturation", "setSaturation", 1, "1.0"},
    {"Monochrome", "redWeight", "setMonochromeWeightRed", 1, "0.2126"},
    {"Monochrome", "greenWeight", "setMonochromeWeightGreen", 1, "0.7152"},
    {"Monochrome", "blueWeight", "setMonochromeWeightBlue", 1, "0.0722"},
    {"Monochrome", "normalizeCoeffSum", "setNormalizeCoeffSum", 2, "true"},
    {"ColorBalance", "red", "setColorBalanceRed", 1, "1.0"},
    {"ColorBalance", "green", "setColorBalanceGreen", 1, "1.0"},
    {"ColorBalance", "blue", "setColorBalanceBlue", 1, "1.0"},
    {"ColorBalance", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    {"ColorBalance", "setNumCpuThreads", "setNumCpuThreads", 0, "1"},
    {"ColorBalance", "setThreadingModel", "setThreadingModel", 3, "default"},
    {"ColorBalance", "setThreadingGroupId", "setThreadingGroupId", 3, nullptr},
    {"BayerColorBalance", "red", "setColorBalanceRed", 1, "1.0"},
    {"BayerColorBalance", "green", "setColorBalanceGreen", 1, "1.0"},
    {"BayerColorBalance", "blue", "setColorBalanceBlue", 1, "1.0"},
    {"BayerColorBalance", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    {"BayerColorBalance", "bayerPattern", "bayerPattern", 3, "RGGB"},
    {"BayerColorBalance", "bitDepth", "bitDepth", 0, nullptr},
    {"BayerColorBalance", "setNumCpuThreads", "setNumCpuThreads", 0, "1"},
    {"BayerColorBalance", "setThreadingModel", "setThreadingModel", 3, "default"},
    {"BayerColorBalance", "setThreadingGroupId", "setThreadingGroupId", 3, nullptr},
    {"ColorTemperature", "colorTemperature", "setColorTemperature", 1, "3200.0"},
    {"ColorTemperature", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    {"ColorOffset", "offset", "setColorOffset", 0, "0"},
    {"ColorOffsetRGB", "redOffset", "setRedColorOffset", 0, "0"},
    {"ColorOffsetRGB", "greenOffset", "setGreenColorOffset", 0, "0"},
    {"ColorOffsetRGB", "blueOffset", "setBlueColorOffset", 0, "0"},
    {"Gamma", "gamma", "setGamma", 1, "1.0"},
    {"Gain", "gain", "setGain", 1, "0.0"},
    {"Gain", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    {"VideoCurve", "gamma", "setGamma", 1, "0.45"},
    {"VideoCurve", "blackGain", "setBlackGain", 1, "4.5"},
    {"VideoCurve", "whiteGain", "setWhiteGain", 1, "1.099"},
    {"VideoCurve", "convertToVideo", "setConvertToVideo", 2, "true"},
    {"ColorMatrix", "set00", "set00", 1, "1.0"},
    {"ColorMatrix", "set01", "set01", 1, "0.0"},
    {"ColorMatrix", "set02", "set02", 1, "0.0"},
    {"ColorMatrix", "set10", "set10", 1, "0.0"},
    {"ColorMatrix", "set11", "set11", 1, "1.0"},
    {"ColorMatrix", "set12", "set12", 1, "0.0"},
    {"ColorMatrix", "set20", "set20", 1, "0.0"},
    {"ColorMatrix", "set21", "set21", 1, "0.0"},
    {"ColorMatrix", "set22", "set22", 1, "1.0"},
    {"ColorMatrix", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    {"ColorMatrix", "setNumCpuThreads", "setNumCpuThreads", 0, "1"},
    {"ColorMatrix", "setThreadingModel", "setThreadingModel", 3, "default"},
    {"ColorMatrix", "setThreadingGroupId", "setThreadingGroupId", 3, nullptr},
    {"ColorMatrixAdaptive", "set00", "set00", 1, "1.0"},
    {"ColorMatrixAdaptive", "set01", "set01", 1, "0.0"},
    {"ColorMatrixAdaptive", "set02", "set02", 1, "0.0"},
    {"ColorMatrixAdaptive", "set10", "set10", 1, "0.0"},
    {"ColorMatrixAdaptive", "set11", "set11", 1, "1.0"},
    {"ColorMatrixAdaptive", "set12", "set12", 1, "0.0"},
    {"ColorMatrixAdaptive", "set20", "set20", 1, "0.0"},
    {"ColorMatrixAdaptive", "set21", "set21", 1, "0.0"},
    {"ColorMatrixAdaptive", "set22", "set22", 1, "1.0"},
    {"ColorMatrixAdaptive", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    {"ColorMatrixAdaptive", "setSaturationLowThreshold", "setSaturationLowThreshold", 1, "0.5"},
    {"ColorMatrixAdaptive", "setSaturationHighThreshold", "setSaturationHighThreshold", 1, "0.75"},
    {"ColorMatrixAdaptive", "setNegativeValueGain", "setNegativeValueGain", 1, "1.0"},
    {"ColorMatrixAdaptive", "setNumCpuThreads", "setNumCpuThreads", 0, "1"},
    {"ColorMatrixAdaptive", "setThreadingModel", "setThreadingModel", 3, "default"},
    {"ColorMatrixAdaptive", "setThreadingGroupId", "setThreadingGroupId", 3, nullptr},
    {"ColorMatrixAdaptiveGainOffs", "set00", "set00", 1, "1.0"},
    {"ColorMatrixAdaptiveGainOffs", "set01", "set01", 1, "0.0"},
    {"ColorMatrixAdaptiveGainOffs", "set02", "set02", 1, "0.0"},
    {"ColorMatrixAdaptiveGainOffs", "set10", "set10", 1, "0.0"},
    {"ColorMatrixAdaptiveGainOffs", "set11", "set11", 1, "1.0"},
    {"ColorMatrixAdaptiveGainOffs", "set12", "set12", 1, "0.0"},
    {"ColorMatrixAdaptiveGainOffs", "set20", "set20", 1, "0.0"},
    {"ColorMatrixAdaptiveGainOffs", "set21", "set21", 1, "0.0"},
    {"ColorMatrixAdaptiveGainOffs", "set22", "set22", 1, "1.0"},
    {"ColorMatrixAdaptiveGainOffs", "setImageDataOffsetValue", "setImageDataOffsetValue", 0, "0"},
    {"ColorMatrixAdaptiveGainOffs", "setGain", "setGain", 1, "2.0"},
    {"ColorMatrixAdaptiveGainOffs", "setOffs", "setOffs", 1, "512.0"},
    {"ColorMatrixAdaptiveGainOffs", "setAlgorithm", "setAlgorithm", 0, "0"},
    {"HighlightDesaturation", "setDarkThreshold", "setDarkThreshold", 1, "0.0"},
    {"HighlightDesaturation", "setLowThreshold", "setLowThreshold", 1, "0.05"},
    {"HighlightDesaturation", "setMidThreshold", "setMidThreshold", 1, "0.85"},
    {"HighlightDesaturation", "setHighThreshold", "setHighThreshold", 1, "0.9"},
};

TEST(ColorNodesPlugin, TheParameterTable) {
    ColorNodesPlugin plugin;
    std::map<std::string, MessageDescriptorMap> tables;
    for (const char* type : kTypes)
        plugin.getMessageDescriptors(type, tables[type]);
    size_t rows = 0;
    for (const ParameterRow& row : kParameters) {
        SCOPED_TRACE(std::string(row.type) + "/" + row.parameter);
        // at() throws for a parameter the plug-in doesn't describe, where operator[] would quietly
        // add an empty entry and also distort the count taken below.
        EXPECT_EQ(tables[row.type].at(row.parameter), MessageDescriptor(row.message, row.valueType));
        const char* defaultText = plugin.getParameterDefault(row.type, row.parameter);
        if (row.defaultText) {
            EXPECT_STREQ(defaultText, row.defaultText);
        } else {
            EXPECT_EQ(defaultText, nullptr);
        }
        ++rows;
    }
    // Nothing beyond the table: each type describes exactly its rows.
    size_t described = 0;
    for (const auto& entry : tables)
        described += entry.second.size();
    // Each row was looked up in its table above, so equal totals leave no room for an extra
    // parameter. One that is missing from kParameters makes described larger than rows, and a row
    // entered twice makes it smaller.
    EXPECT_EQ(described, rows);
    EXPECT_EQ(tables["ColorOffsetRGB"].count("offset"), 0u);
}

TEST(ColorNodesPlugin, ValuesDescriptionsAndUnknowns) {
    ColorNodesPlugin plugin;
    EXPECT_EQ(plugin.getParameterValues("BayerColorBalance", "bayerPattern"),
              (std::vector<std::string>{"GRBG", "GBRG", "RGGB", "BGGR"}));
    EXPECT_EQ(plugin.getParameterValues("BayerColorBalance", "setThreadingModel"),
              GenericParallelProcessor::getThreadingModelNames());
    // Without this, an empty list of model names would let the comparison above pass with no
    // values offered.
    EXPECT_FALSE(GenericParallelProcessor::getThreadingModelNames().empty());
    // These types take setThreadingModel as well, but the plug-in lists its possible values only
    // for BayerColorBalance.
    for (const char* type : {"ColorBalance", "ColorMatrix", "ColorMatrixAdaptive"})
        EXPECT_TRUE(plugin.getParameterValues(type, "setThreadingModel").empty()) << type;
    EXPECT_STREQ(plugin.getParameterDescription("ColorOffset", "offset"),
                 "Offset added to red, green and blue. Can be negative.");
    size_t descriptions = 0, valueLists = 0;
    for (const ParameterRow& row : kParameters) {
        // Each comparison adds 0 or 1. Over the whole table this leaves one description, that of
        // ColorOffset's "offset", and two value lists, those of "bayerPattern" and
        // "setThreadingModel" for BayerColorBalance, so no other row may carry either.
        descriptions += plugin.getParameterDescription(row.type, row.parameter) != nullptr;
        valueLists += !plugin.getParameterValues(row.type, row.parameter).empty();
    }
    EXPECT_EQ(descriptions, 1u);
    EXPECT_EQ(valueLists, 2u);

    // Existing entries of other names stay, same names are overwritten.
    MessageDescriptorMap table;
    table["stale"] = MessageDescriptor("keep", 3);
    table["gain"] = MessageDescriptor("overwritten", 3);
    // Gain describes "gain" and "setImageDataOffsetValue". With "stale" kept and "gain" replaced,
    // the map goes from 2 to 3 entries; a caller wanting only one type's parameters has to pass an
    // empty map.
    plugin.getMessageDescriptors("Gain", table);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at("gain"), MessageDescriptor("setGain", 1));
    EXPECT_EQ(table.at("stale"), MessageDescriptor("keep", 3));
    MessageDescriptorMap none;
    plugin.getMessageDescriptors("Nope", none);
    EXPECT_TRUE(none.empty());
    // "brightness" exists, but for another type: a lookup needs the type and the parameter to
    // match together.
    EXPECT_EQ(plugin.getParameterDefault("Gain", "brightness"), nullptr);
    EXPECT_EQ(plugin.getParameterDefault("Nope", "gain"), nullptr);
    EXPECT_TRUE(plugin.getParameterValues("Nope", "bayerPattern").empty());
    EXPECT_EQ(plugin.getParameterDescription("ColorOffsetRGB", "offset"), nullptr);
}

TEST(ColorNodesPlugin, PortNamesAreAppended) {
    ColorNodesPlugin plugin;
    // Starting with one name each shows that names are added at the end and nothing is cleared.
    // The unknown type then adds none, so both stay at 2.
    std::vector<std::string> in{"a"}, out{"b"};
    plugin.getPortNames("Gain", in, out);
    EXPECT_EQ(in, (std::vector<std::string>{"a", "in"}));
    EXPECT_EQ(out, (std::vector<std::string>{"b", "out"}));
    plugin.getPortNames("Nope", in, out);
    EXPECT_EQ(in.size(), 2u);
    EXPECT_EQ(out.size(), 2u);
}

// Gives a value that a node must accept for a described parameter, held in the type that valueType
// asks for. A string also has to suit its parameter: "None" goes to setThreadingModel and "GRBG",
// one of the four listed patterns, to bayerPattern. setThreadingGroupId gets "GRBG" too, as a
// plain string.
boost::any sampleValue(const std::string& parameter, int valueType) {
    switch (valueType) {
    case 0:
        return parameter == "bitDepth" ? boost::any(12) : boost::any(5);
    case 1:
        // A gamma of 1 has no video curve.
        return boost::any(0.25);
    case 2:
        return boost::any(false);
    default:
        return parameter == "setThreadingModel" ? boost::any(std::string("None")) : boost::any(std::string("GRBG"));
    }
}

// The plug-in's nodes are what the descriptors say: each described message reaches its node, and
// the types the GPU node does not know (the thread messages, the bit depth) reach its base. Sent
// first with a value of another type than the descriptor's, every one is answered with code 2 and
// the invalid-data text naming the held type, nothing thrown and nothing marked changed.
TEST(ColorNodesPlugin, EveryDescribedMessageIsUnderstoodByTheNodes) {
    ColorNodesPlugin plugin;
    GlContextSource source;
    Vexa::Memory::StandardMemAllocator heap;
    for (const char* type : plugin.getNodeTypes()) {
        MessageDescriptorMap table;
        plugin.getMessageDescriptors(type, table);
        const ElementIdHashedString id(type, "n");
        std::unique_ptr<Node> cpu(plugin.createCpuNode(type, id, colourtest::engineAlignment(), &heap));
        std::unique_ptr<Node> gpu(plugin.createGpuNode(type, id, &source));
        // Only the CPU node is required. The GPU node is null for VideoCurve and is skipped in the
        // loop below.
        ASSERT_NE(cpu, nullptr) << type;
        for (const auto& entry : table) {
            const bool intValue = entry.second.valueType == 0;
            // Any type other than the described one will do: a double where an int is expected, an
            // int everywhere else. For "setBrightness" the value 7 has to be answered with a text
            // starting "ElementID(Brightness:n): invalid data type int in message 'setBrightness'
            // (".
            const boost::any wrong = intValue ? boost::any(1.5) : boost::any(7);
            const std::string wrongText = id.toString() + ": invalid data type " + (intValue ? "double" : "int") +
                                          " in message '" + entry.second.name + "' (";
            const boost::any value = sampleValue(entry.first, entry.second.valueType);
            // rfind() with position 0 can only match at the start, so it is a prefix test. It
            // catches setThreadingModel and setThreadingGroupId; setNumCpuThreads begins
            // differently and is named on its own.
            const bool threadOnly = entry.first.rfind("setThread", 0) == 0 || entry.first == "setNumCpuThreads";
            // The same two nodes take the whole table one message after another, so each message
            // has to work whatever the earlier ones have set, and a refused value must not block
            // the good one that follows.
            for (Node* node : {cpu.get(), gpu.get()}) {
                if (node == nullptr)
                    continue;
                SCOPED_TRACE(std::string(type) + "/" + entry.first + (node == gpu.get() ? " GPU" : " CPU"));
                // Expected only from the GPU node; the CPU node has to know each described
                // message. An unknown message is refused by its name, so the wrong and the right
                // value get the same result.
                const bool unknown = node == gpu.get() && (threadOnly || entry.first == "bitDepth");
                // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a
                // block of its own and the reply is examined afterwards.
                NodeMsgResponse reply;
                ASSERT_NO_THROW(reply = node->receiveMsg(NodeMessage(entry.second.name, wrong)));
                EXPECT_FALSE(reply.isDataChanged());
                EXPECT_EQ(reply.getResult(), unknown ? Node::MsgUnknown : Node::MsgInvalidData);
                if (!unknown) {
                    EXPECT_EQ(reply.getMsg().substr(0, wrongText.size()), wrongText);
                    EXPECT_EQ(reply.getMsg().substr(reply.getMsg().size() - 2), ").");
                }
                EXPECT_EQ(node->receiveMsg(NodeMessage(entry.second.name, value)).getResult(),
                          unknown ? Node::MsgUnknown : Node::MsgHandled);
            }
        }
    }
}

// "disable", which the node factory adds to every type, disables the CPU and the GPU node of every
// type; a disabled CPU node hands its input image on untouched.
TEST(ColorNodesPlugin, EveryNodeIsDisabledByTheDisableMessage) {
    ColorNodesPlugin plugin;
    GlContextSource source;
    Vexa::Memory::StandardMemAllocator heap;
    for (const char* type : plugin.getNodeTypes()) {
        SCOPED_TRACE(type);
        const ElementIdHashedString id(type, "n");
        std::unique_ptr<Node> cpuNode(plugin.createCpuNode(type, id, colourtest::engineAlignment(), &heap));
        auto* cpu = dynamic_cast<NodeImgProcMonadic*>(cpuNode.get());
        ASSERT_NE(cpu, nullptr);
        EXPECT_EQ(cpu->receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
        EXPECT_TRUE(cpu->isDisabled());
        const colourtest::CpuFrame frame =
            colourtest::runCpuFrame(*cpu, colourtest::makeImage(1, 2, {{1, 2}, {3, 4}, {5, 6}}), true);
        // Fatal, because after an error there may be no output image whose plane 0 could be read
        // below.
        ASSERT_EQ(frame.error, "<nothing thrown>");
        // Addresses are compared, not samples: a gain or balance at its neutral default could
        // produce equal values in a new buffer, which wouldn't prove that the input was handed on.
        EXPECT_EQ(frame.output[0].data(), frame.input[0].data());
        std::unique_ptr<Node> gpuNode(plugin.createGpuNode(type, id, &source));
        if (!gpuNode)
            continue;
        // The GPU nodes are only checked for their state; no frame is run on them here.
        auto* gpu = dynamic_cast<NodeGpuProcMonadic*>(gpuNode.get());
        ASSERT_NE(gpu, nullptr);
        EXPECT_EQ(gpu->receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
        EXPECT_TRUE(gpu->isDisabled());
    }
}

// A node that has received no message at all runs its first frame: the threaded nodes start with the
// "default" threading model, the Bayer balance with the pattern "RGGB".
TEST(ColorNodesPlugin, EveryFreshCpuNodeRunsItsFirstFrame) {
    ColorNodesPlugin plugin;
    Vexa::Memory::StandardMemAllocator heap;
    for (const char* type : plugin.getNodeTypes()) {
        SCOPED_TRACE(type);
        std::unique_ptr<Node> node(
            plugin.createCpuNode(type, ElementIdHashedString(type, "n"), colourtest::engineAlignment(), &heap));
        auto* cpu = dynamic_cast<NodeImgProcMonadic*>(node.get());
        ASSERT_NE(cpu, nullptr);
        const colourtest::CpuFrame frame = colourtest::runCpuFrame(
            *cpu, colourtest::makeImage(2, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}), true);
        // Not fatal, so the odd frames below still run on the node if this one fails.
        EXPECT_EQ(frame.error, "<nothing thrown>");
        // No planes, or one plane of odd width: a result or an error, never a read out of bounds.
        for (const bool copyMark : {true, false}) {
            // The results are dropped, since either outcome is acceptable. These frames go to the
            // node that has just been given a 2 x 2 frame with three planes, so anything it kept
            // from that frame is met by a different shape.
            colourtest::runCpuFrame(*cpu, Orvik::img<unsigned short>(), copyMark);
            colourtest::runCpuFrame(*cpu, colourtest::makeImage(1, 3, {{1, 2, 3}}), copyMark);
        }
    }
}

TEST(ColorNodesPlugin, RegistersWithThePluginManager) {
    PluginManager manager;
    // The manager owns what it registers.
    ColorNodesPlugin* plugin = new ColorNodesPlugin;
    const ErrorValue err = manager.loadPlugins(plugin);
    ASSERT_FALSE(err.isError()) << err.getMsg();
    EXPECT_EQ(manager.size(), 15u);
    // Two type names lead to the same object: the plug-in is one instance entered under each of
    // its types, which is why the size above is 15 and not 1.
    EXPECT_EQ(manager.getPlugin("Saturation"), plugin);
    EXPECT_EQ(manager.getPlugin("BayerColorBalance"), plugin);
}

} // namespace
