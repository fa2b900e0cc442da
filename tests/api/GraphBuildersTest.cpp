// The graph builders, read back as text: which nodes exist, their upstream nodes and parameters.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "api/frontend/GraphBuilders.h"
#include "api/frontend/VexaInternalImageHandler.h"
#include "rawformat/ColorScience.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/GraphTestSupport.h"

using namespace KorvaneTest;
using KorvanePrivate::buildGraphV1;
using KorvanePrivate::buildGraphV3;
using KorvanePrivate::buildGraphV4;

namespace {

// The map iterates in byte order of its keys, so capitals sort before small letters and
// "debayering" ends each list. A space follows every id, the last one too, which is why the
// expected strings end in a space.
std::string nodeIds(const std::map<std::string, GraphNode>& nodes) {
    std::string ids;
    for (const auto& n : nodes) ids += n.first + " ";
    return ids;
}

}  // namespace

// gtest constructs a new fixture object for each TEST_F, so settings and parsed graphs are built
// inside the tests and no test depends on the order in which they run.
class GraphBuildersTest : public ::testing::Test, public GraphFixture {};

// The nodes each builder writes for the main settings combinations, by the piece table.
TEST_F(GraphBuildersTest, PiecesSelectTheNodesOfTheSettings) {
    // Each row gives the settings and the complete sorted id list, so an extra node fails a row
    // just as a missing one does. Rows with the proxy off still carry factor 2; their lists hold
    // DownScale and no proxy node, which shows that the factor has no say unless the mode is on.
    struct Case {
        double version;
        Korvane::ColorEncoding encoding;
        Korvane::ColorSpace space;
        bool proxy;
        int proxyFactor;
        const char* ids;
    } cases[] = {
        {4.0, Korvane::Cevra, Korvane::ITU709, false, 2,
         "BayerColorBalance Cevrav3 ColorMatrixV3 ColorMatrixV4 DownScale ImageInput QLut12to16 debayering "},
        {4.0, Korvane::Video, Korvane::WideGamut, false, 2,
         "BayerColorBalance Cevrav3 ColorMatrixV4 DownScale GammaCurveV3 ImageInput QLut12to16 ToneMapCurveV3 "
         "debayering "},
        {4.0, Korvane::Cevra, Korvane::CameraNative, true, 2,
         "Cevrav3 DownScaleProxy ImageInput QLut12to16 debayering "},
        {4.0, Korvane::Video, Korvane::P3, true, 3,
         "BayerColorBalance BayerProxy Cevrav3 ColorMatrixV3 ColorMatrixV4 DownScaleProxy GammaCurveV3 ImageInput "
         "QLut12to16 ToneMapCurveV3 debayering "},
        {3.0, Korvane::Cevra, Korvane::ITU709, false, 2,
         "BayerColorBalance Cevrav3 ColorMatrixAdaptive ColorMatrixV3 DownScale ImageInput QLut12to16 debayering "},
        {1.0, Korvane::Video, Korvane::ITU709, false, 2,
         "BayerColorBalance Camera2VideoCurve ColorMatrixAdaptive DownScale ImageInput QLut12to16 debayering "},
        {1.0, Korvane::Cevra, Korvane::CameraNative, true, 3,
         "BayerColorBalance BayerProxy Cevra DownScaleProxy ImageInput QLut12to16 debayering "},
    };
    // Goes through buildGraph rather than a numbered builder, so the version stored in the
    // settings also has to lead to the right graph: the same Cevra and ITU709 settings give
    // ColorMatrixV4 for 4.0 and ColorMatrixAdaptive for 3.0.
    for (const Case& c : cases) {
        Korvane::KorvaneDecoderSettings s = elvonSettings(c.version);
        s.setColorEncoding(c.encoding);
        s.setColorSpace(c.space);
        s.setProxyMode(c.proxy);
        s.setProxyFactor(c.proxyFactor);
        const std::string text = KorvanePrivate::buildGraph(context(), s);
        // The comparison is between a std::string and a C string, so it compares characters, not
        // pointers.
        EXPECT_EQ(nodeIds(parseGraph(text)), c.ids) << "version " << c.version << " encoding " << c.encoding
                                                     << " space " << c.space << " proxy " << c.proxy;
        EXPECT_EQ(text.find('\n'), std::string::npos) << "compact form";
    }
}

// The upstream chain of the version-4 graph with every optional node present.
TEST_F(GraphBuildersTest, Version4ChainAndParameters) {
    // These settings switch on every optional piece at once: factor 3 brings BayerProxy, Video
    // brings the tone map and gamma, and P3 brings the output matrix. Dropping one of them removes
    // a link from the chain checked below.
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    s.setColorEncoding(Korvane::Video);
    s.setColorSpace(Korvane::P3);
    s.setProxyMode(true);
    s.setProxyFactor(3);
    s.setISO(800);
    s.setDeBayeringMode(Korvane::Camera);
    // The argument 4 is the thread count that is read back below as setNumCpuThreads. The map is
    // not const because operator[] needs to insert: a missing node then reads as an empty one and
    // fails its expectation instead of crashing the test.
    auto nodes = parseGraph(buildGraphV4(context(4), s));
    EXPECT_EQ(nodes["BayerProxy"].parent, "ImageInput");
    EXPECT_EQ(nodes["BayerProxy"].params["Factor"], "3");
    EXPECT_EQ(nodes["QLut12to16"].parent, "BayerProxy");
    EXPECT_EQ(nodes["BayerColorBalance"].parent, "QLut12to16");
    EXPECT_EQ(nodes["debayering"].parent, "BayerColorBalance");
    EXPECT_EQ(nodes["ColorMatrixV4"].parent, "debayering");
    EXPECT_EQ(nodes["Cevrav3"].parent, "ColorMatrixV4");
    EXPECT_EQ(nodes["DownScaleProxy"].parent, "Cevrav3");
    EXPECT_EQ(nodes["ToneMapCurveV3"].parent, "DownScaleProxy");
    EXPECT_EQ(nodes["ColorMatrixV3"].parent, "ToneMapCurveV3");
    EXPECT_EQ(nodes["GammaCurveV3"].parent, "ColorMatrixV3");

    // The gains are applied in this node when it is present, so the debayer further down must get
    // neutral gains of 1.000000; otherwise the white balance would be applied twice.
    EXPECT_EQ(nodes["BayerColorBalance"].params["disable"], "false");
    EXPECT_EQ(nodes["BayerColorBalance"].params["bitDepth"], "16");
    EXPECT_EQ(nodes["BayerColorBalance"].params["setImageDataOffsetValue"], "256");
    EXPECT_EQ(nodes["debayering"].params["DebayerMethod"], "K30");
    EXPECT_EQ(nodes["debayering"].params["ImageBitDepth"], "16");
    EXPECT_EQ(nodes["debayering"].params["threshold"], "2048");
    EXPECT_EQ(nodes["debayering"].params["setColorBalanceRed"], "1.000000");
    // The same ISO of 800 is written in two forms, as a double with six decimals for the curve and
    // as an int for the tone map. The type attribute is checked along with the text because the
    // two have to agree.
    EXPECT_EQ(nodes["Cevrav3"].params["Asa"], "800.000000");
    EXPECT_EQ(nodes["Cevrav3"].types["Asa"], "double");
    EXPECT_EQ(nodes["ToneMapCurveV3"].params["Asa"], "800");
    EXPECT_EQ(nodes["ToneMapCurveV3"].types["Asa"], "int");
    EXPECT_EQ(nodes["GammaCurveV3"].params["colorSpace"], "P3");
    // Matrix entries are compared as text with 14 decimals, so a change of the number format fails
    // here even if the value stays the same.
    EXPECT_EQ(nodes["ColorMatrixV3"].params["set00"], "1.29654100000000");
    EXPECT_EQ(nodes["ColorMatrixV3"].params["set12"], "-0.24394200000000");
    EXPECT_EQ(nodes["ColorMatrixV3"].types["set00"], "double");
    EXPECT_EQ(nodes["DownScaleProxy"].params["scaleFractionNumerator"], "32");
    EXPECT_EQ(nodes["DownScaleProxy"].params["scaleFractionDenominator"], "45");
    EXPECT_EQ(nodes["DownScaleProxy"].params["scaleAnamorph"], "false");
    // Every parameterised node takes the handler's thread count, model and group.
    for (const char* id : {"BayerProxy", "QLut12to16", "debayering", "ColorMatrixV4", "GammaCurveV3"}) {
        EXPECT_EQ(nodes[id].params["setNumCpuThreads"], "4") << id;
        EXPECT_EQ(nodes[id].params["setThreadingModel"], "shared-pthread-pool") << id;
        // The expected id is derived from the pointer 0x1234, the group that context() uses when
        // the caller names none.
        EXPECT_EQ(nodes[id].params["setThreadingGroupId"], KorvanePrivate::threadGroupId(reinterpret_cast<const void*>(0x1234))) << id;
    }
}

// With factor 2 the version-4 graph has no balance node, so the debayer carries the gains itself.
// Each is the white balance divided by the burnt-in one: red 2.0 / 2.0 = 1, green 1.0 / 1.0 = 1,
// blue 1.5 / 0.5 = 3.
TEST_F(GraphBuildersTest, HalfSizeProxyBalancesInTheDebayer) {
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    s.setColorEncoding(Korvane::Cevra);
    s.setProxyMode(true);
    s.setProxyFactor(2);
    s.setWhiteBalance(2.0, 1.0, 1.5, false);
    s.setBurntInWhiteBalance(2.0, 1.0, 0.5);
    auto nodes = parseGraph(buildGraphV4(context(), s));
    // The absence checks use count() and come before any operator[] on these ids, because
    // operator[] would insert the node and make the count 1.
    EXPECT_EQ(nodes.count("BayerColorBalance"), 0u);
    EXPECT_EQ(nodes.count("BayerProxy"), 0u);
    EXPECT_EQ(nodes["debayering"].parent, "QLut12to16");
    EXPECT_EQ(nodes["debayering"].params["DebayerMethod"], "Bilinear");
    EXPECT_EQ(nodes["debayering"].params["setColorBalanceRed"], "1.000000");
    EXPECT_EQ(nodes["debayering"].params["setColorBalanceGreen"], "1.000000");
    EXPECT_EQ(nodes["debayering"].params["setColorBalanceBlue"], "3.000000");
    EXPECT_EQ(nodes["QLut12to16"].parent, "ImageInput");
}

// Every node whose work depends on the mosaic's phase is told the phase the debayer works in, in
// every selection of pieces: the node's own default (a white balance starting from "RGGB") would
// put the gains on the wrong photosites. A phase-dependent node without its pattern parameter
// fails as a wrong one does.
TEST_F(GraphBuildersTest, EveryPhaseDependentNodeGetsTheDebayersPattern) {
    // Node types whose work depends on the phase, with the parameter that names it.
    const std::map<std::string, std::string> patternParameter = {{"BayerColorBalance", "bayerPattern"},
                                                                 {"debayering", "pattern"},
                                                                 {"BayerPatternColors", "pattern"},
                                                                 {"BayerDeadPixel", "pattern"},
                                                                 {"Bayering", "Pattern"}};
    // The two counters prove that the loops did their work. Without them, a skipped combination or
    // a graph lacking its balance node would leave the pattern checks with nothing to compare, and
    // the test would still pass.
    int graphs = 0, balanced = 0;
    for (double version : {1.0, 3.0, 4.0})
        for (Korvane::CameraType camera : {Korvane::K30, Korvane::ELVON})
            for (Korvane::ColorSpace space : {Korvane::ITU709, Korvane::CameraNative, Korvane::WideGamut})
                for (Korvane::ColorEncoding encoding : {Korvane::Cevra, Korvane::Video})
                    for (int proxy : {0, 2, 3}) {
                        // The exact comparison of doubles is sound here, since version takes its
                        // values from the literals in the loop header.
                        if (version != 1.0 && camera != Korvane::ELVON) continue;  // refused by V3/V4
                        Korvane::KorvaneDecoderSettings s = elvonSettings(version);
                        s.setCameraType(camera);
                        s.setColorSpace(space);
                        s.setColorEncoding(encoding);
                        s.setProxyMode(proxy != 0);
                        // Proxy value 0 stands for proxy mode off, and the factor then keeps
                        // whatever the settings already hold.
                        if (proxy != 0) s.setProxyFactor(proxy);
                        // The trace is attached to every failure reported within this iteration,
                        // which is the only way to tell which of the combinations failed.
                        SCOPED_TRACE("version " + std::to_string(version) + " camera " + std::to_string(camera) +
                                     " space " + std::to_string(space) + " encoding " + std::to_string(encoding) +
                                     " proxy " + std::to_string(proxy));
                        // The parsed map is const, so the lookups go through find() and a missing
                        // node or parameter stays distinguishable from an empty one.
                        const auto nodes = parseGraph(KorvanePrivate::buildGraph(context(), s));
                        const auto debayer = nodes.find("debayering");
                        // ASSERT leaves the test at once, which keeps the next line from
                        // dereferencing end(). The same holds for the phase lookup below.
                        ASSERT_NE(debayer, nodes.end());
                        const auto phase = debayer->second.params.find("pattern");
                        ASSERT_NE(phase, debayer->second.params.end()) << "the debayer is not told its phase";
                        // The debayer's own phase is pinned to the sensor constant first. The
                        // other nodes are then compared with the debayer, so agreement between
                        // them on a wrong pattern cannot pass.
                        EXPECT_EQ(phase->second, KorvanePrivate::kSensorBayerPattern);
                        for (const auto& node : nodes) {
                            // The lookup goes by the node's type, not its id, so a phase-dependent
                            // node is found under whatever id the graph gives it. Nodes of other
                            // types are skipped. A new phase-dependent type has to be added to
                            // patternParameter to be covered.
                            const auto name = patternParameter.find(node.second.type);
                            if (name == patternParameter.end()) continue;
                            const auto value = node.second.params.find(name->second);
                            // ADD_FAILURE does not end the test, so the remaining nodes and
                            // combinations are still examined after a missing parameter.
                            if (value == node.second.params.end())
                                ADD_FAILURE() << node.first << " has no parameter " << name->second;
                            else
                                EXPECT_EQ(value->second, phase->second) << node.first;
                            // Adds 1 for a balance node and 0 for other types; it runs whether or
                            // not the pattern check above succeeded.
                            balanced += node.second.type == "BayerColorBalance";
                        }
                        ++graphs;
                    }
    // One version and camera pair gives 3 spaces x 2 encodings x 3 proxy values = 18 graphs.
    // Version 1.0 runs with both cameras (36), 3.0 and 4.0 with ELVON only (18 each), which makes
    // 72. Changing a loop list means recomputing both totals.
    EXPECT_EQ(graphs, 72);
    // Two of the three proxy values, 0 and 3, keep the balance node: 72 x 2 / 3 = 48.
    EXPECT_EQ(balanced, 48);  // every graph but those of the half-size proxy
}

TEST_F(GraphBuildersTest, WhiteBalanceGains) {
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    s.setColorEncoding(Korvane::Cevra);
    // (0, 0, 1) is used as it is, divided by the burnt-in gains.
    s.setWhiteBalance(0.0, 0.0, 1.0, false);
    // Blue becomes 1.0 / 2.0 = 0.5 while red stays 0 / 1.0 = 0. A zero in one or two channels is
    // therefore a real gain; only all three at zero ask for computed gains.
    s.setBurntInWhiteBalance(1.0, 1.0, 2.0);
    auto nodes = parseGraph(buildGraphV4(context(), s));
    EXPECT_EQ(nodes["BayerColorBalance"].params["red"], "0.00000000000000");
    EXPECT_EQ(nodes["BayerColorBalance"].params["blue"], "0.50000000000000");
    // (0, 0, 0) takes the gains of the colour temperature and tint.
    s.setWhiteBalance(0.0, 0.0, 0.0, false);
    // The burnt-in gains go back to 1 so that the division leaves the computed gains unchanged and
    // they can be compared directly; with the former value blue would come out halved.
    s.setBurntInWhiteBalance(1.0, 1.0, 1.0);
    double r, g, b;
    // r, g and b have no initial value, so the test must stop here if the calculation fails,
    // before they are read.
    ASSERT_FALSE(s.calcWhiteBalanceGainFactors(r, g, b, s.getCorrelatedColorTemperature(), s.getGreenMagentaTint()).isError());
    nodes = parseGraph(buildGraphV4(context(), s));
    char expected[64];
    // Formats with the same 14 decimals as the builder writes, which allows an exact text
    // comparison without a tolerance.
    std::snprintf(expected, sizeof expected, "%.14f", r);
    EXPECT_EQ(nodes["BayerColorBalance"].params["red"], expected);
    std::snprintf(expected, sizeof expected, "%.14f", b);
    EXPECT_EQ(nodes["BayerColorBalance"].params["blue"], expected);
    // Unchecked settings with a burnt-in gain of 0 are refused, not divided by.
    s.setBurntInWhiteBalance(1.0, 0.0, 1.0);
    EXPECT_THROW(buildGraphV4(context(), s), Korvane::ErrorValue);
}

TEST_F(GraphBuildersTest, DownscaleSharpnessAndFilter) {
    // The mode selects the sharpness formula, the filter size and the limit; the crispness changes
    // the sharpness alone. For Camera, going from 100 to 150 raises it from 130 to 184, with the
    // filter at 7 and the limit at 200 in both rows.
    struct Case {
        Korvane::DeBayeringMode mode;
        int crispness;
        const char* sharpness;
        const char* filterSize;
        const char* limit;
    } cases[] = {
        {Korvane::Camera, 100, "130", "7", "200"},
        {Korvane::AMC1, 100, "90", "9", "0"},
        {Korvane::Camera, 150, "184", "7", "200"},
        {Korvane::AMC1, 150, "139", "9", "0"},
    };
    ScopedEnv filter("KORVANE_DOWNSCALE_FILTERSIZE", "8");  // neither 7 nor 9: ignored
    for (const Case& c : cases) {
        Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
        s.setColorEncoding(Korvane::Cevra);
        s.setDeBayeringMode(c.mode);
        s.setDownsamplingSetting(1.5, 2.0, c.crispness);
        auto nodes = parseGraph(buildGraphV4(context(2), s));
        // A reference into the map, valid for this iteration only, since nodes is rebuilt for each
        // case.
        GraphNode& d = nodes["DownScale"];
        EXPECT_EQ(d.parent, "Cevrav3");
        EXPECT_EQ(d.params["sharpness"], c.sharpness) << c.mode << " " << c.crispness;
        EXPECT_EQ(d.params["filterSize"], c.filterSize);
        EXPECT_EQ(d.params["sharpnessLimit"], c.limit);
        // The factor 1.5 is written by name as "1_50", and the second argument 2.0 appears as
        // "compress"; the later case with 1.0 there gives "none".
        EXPECT_EQ(d.params["downscale"], "1_50");
        EXPECT_EQ(d.params["anamorph"], "compress");
        EXPECT_EQ(d.params["method"], "0");
        EXPECT_EQ(d.params["ThreadingStrategy"], "stripes");
    }
    // The camera reference case.
    ScopedEnv reference("KORVANE_DOWNSCALE_SHARPNESS_CAMERA_REFERENCE", "120");
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    s.setColorEncoding(Korvane::Cevra);
    s.setDownsamplingSetting(1.5, 1.0, 120);
    auto nodes = parseGraph(buildGraphV4(context(3), s));
    // With the reference variable at 120, a crispness of 120 gives sharpness 100. Without the
    // variable, the Camera rows above already reach 130 at crispness 100.
    EXPECT_EQ(nodes["DownScale"].params["sharpness"], "100");
    EXPECT_EQ(nodes["DownScale"].params["method"], "1");
    EXPECT_EQ(nodes["DownScale"].params["anamorph"], "none");
    EXPECT_EQ(nodes["DownScale"].params["ThreadingStrategy"], "planes");
    // A factor without a name leaves the piece's value.
    s.setDownsamplingSetting(1.3, 1.0, 100);
    // 1.3 has no named step, so "1_00" stays in place: the factor is not rounded to a neighbouring
    // name. The factor 0.0 below is different, as it has a name of its own, "off".
    nodes = parseGraph(buildGraphV4(context(), s));
    EXPECT_EQ(nodes["DownScale"].params["downscale"], "1_00");
    s.setDownsamplingSetting(0.0, 1.0, 100);
    nodes = parseGraph(buildGraphV4(context(), s));
    EXPECT_EQ(nodes["DownScale"].params["downscale"], "off");
}

// The filter-size and limit variables override the debayering mode's values; the version-1 graph
// takes the Camera sharpness formula whatever the mode, but the mode's filter size and limit.
TEST_F(GraphBuildersTest, DownscaleVariablesAndVersion1Sharpness) {
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    s.setColorEncoding(Korvane::Cevra);
    s.setDeBayeringMode(Korvane::Camera);
    {
        // Unlike the 8 in the test above, 9 is an accepted size and replaces the 7 of Camera mode;
        // the limit 50 replaces its 200. The enclosing braces end both overrides before the
        // version-1 part, which expects the mode's own limit of 0.
        ScopedEnv filter("KORVANE_DOWNSCALE_FILTERSIZE", "9");
        ScopedEnv limit("KORVANE_DOWNSCALE_SHARPNESS_LIMIT", "50");
        auto nodes = parseGraph(buildGraphV4(context(), s));
        EXPECT_EQ(nodes["DownScale"].params["filterSize"], "9");
        EXPECT_EQ(nodes["DownScale"].params["sharpnessLimit"], "50");
    }
    s = elvonSettings(1.0);
    s.setDeBayeringMode(Korvane::AMC1);
    s.setDownsamplingSetting(1.5, 1.0, 100);
    auto nodes = parseGraph(buildGraphV1(context(), s));
    // AMC1 at crispness 100 gives 90 in version 4, so 130 here can only come from the Camera
    // formula, while filter size 9 and limit 0 are the AMC1 values.
    EXPECT_EQ(nodes["DownScale"].params["sharpness"], "130");
    EXPECT_EQ(nodes["DownScale"].params["filterSize"], "9");
    EXPECT_EQ(nodes["DownScale"].params["sharpnessLimit"], "0");
}

TEST_F(GraphBuildersTest, OutputMatricesAndRenderedChainEnds) {
    // Cevra into Film: the output matrix takes the downscaled image.
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    s.setColorEncoding(Korvane::Cevra);
    s.setColorSpace(Korvane::Film);
    auto nodes = parseGraph(buildGraphV4(context(), s));
    // Where the output matrix attaches depends on the encoding: Cevra has no tone map, so the
    // matrix follows the downscale, whereas in a Video graph it follows ToneMapCurveV3.
    EXPECT_EQ(nodes["ColorMatrixV3"].parent, "DownScale");
    EXPECT_EQ(nodes["ColorMatrixV3"].params["set00"], "1.27110325000000");
    EXPECT_EQ(nodes["ColorMatrixV3"].params["set22"], "1.64021356000000");
    // Video into wide gamut: no output matrix, the gamma follows the tone map and keeps its space.
    s.setColorEncoding(Korvane::Video);
    s.setColorSpace(Korvane::WideGamut);
    nodes = parseGraph(buildGraphV4(context(), s));
    // count() has to be asked before any operator[] with this id, which would create the node.
    EXPECT_EQ(nodes.count("ColorMatrixV3"), 0u);
    EXPECT_EQ(nodes["GammaCurveV3"].parent, "ToneMapCurveV3");
    EXPECT_EQ(nodes["GammaCurveV3"].params["colorSpace"], "ITU709");
}

TEST_F(GraphBuildersTest, Version3AdaptiveMatrix) {
    Korvane::KorvaneDecoderSettings s = elvonSettings(3.0);
    s.setColorEncoding(Korvane::Cevra);
    auto nodes = parseGraph(buildGraphV3(context(), s));
    // m points into nodes and dies when nodes is assigned again further down, so every check
    // through it has to stand before that assignment.
    GraphNode& m = nodes["ColorMatrixAdaptive"];
    EXPECT_EQ(m.params["setSaturationHighThreshold"], "0.046888");
    EXPECT_EQ(m.params["setSaturationLowThreshold"], "0.005211");
    Korvane::ColorMatrix expected;
    ASSERT_FALSE(s.calcCevraMatrixV3(expected, s.getCorrelatedColorTemperature()).isError());
    char text[64];
    // The matrix is stored row by row, so entry rc sits at index 3 * r + c: set12 is row 1, column
    // 2, index 3 * 1 + 2 = 5. An off-diagonal entry is used because it would also reveal a
    // transposed matrix.
    std::snprintf(text, sizeof text, "%.14f", expected.m[5]);
    EXPECT_EQ(m.params["set12"], text);
    EXPECT_EQ(nodes["Cevrav3"].parent, "ColorMatrixAdaptive");
    EXPECT_EQ(nodes["ColorMatrixV3"].params["set00"], "1.48500700000000");
    // CameraNative: the curve takes the debayered image.
    s.setColorSpace(Korvane::CameraNative);
    // With CameraNative the adaptive matrix drops out, and the curve's upstream link has to move
    // back to the debayer instead of naming a node that is no longer there.
    nodes = parseGraph(buildGraphV3(context(), s));
    EXPECT_EQ(nodes["Cevrav3"].parent, "debayering");
}

TEST_F(GraphBuildersTest, Version1OlderCameras) {
    Korvane::KorvaneDecoderSettings s;
    s.setCameraType(Korvane::K31);
    s.setProcessingSettingsVersion(1.0);
    s.setColorEncoding(Korvane::Cevra);
    s.setDeBayeringMode(Korvane::AMC1);
    s.setDownsamplingSetting(1.5, 1.0, 100);
    auto nodes = parseGraph(buildGraphV1(context(), s));
    // The older camera stays in 12 bits, so the lookup to 16 bits is absent and the balance reads
    // the input itself. The balance offset is 16 here against 256 for the newer camera, and the
    // threshold 128 against 2048: both differ by 16, the factor of four more bits.
    EXPECT_EQ(nodes.count("QLut12to16"), 0u);
    EXPECT_EQ(nodes["BayerColorBalance"].parent, "ImageInput");
    EXPECT_EQ(nodes["BayerColorBalance"].params["bitDepth"], "12");
    EXPECT_EQ(nodes["BayerColorBalance"].params["setImageDataOffsetValue"], "16");
    EXPECT_EQ(nodes["debayering"].params["setImageDataOffsetValue"], "256");
    EXPECT_EQ(nodes["debayering"].params["ImageBitDepth"], "12");
    EXPECT_EQ(nodes["debayering"].params["threshold"], "128");
    // AMC1 is set above, yet the method is "K30", the same text that Camera mode gives in the
    // version-4 graph.
    EXPECT_EQ(nodes["debayering"].params["DebayerMethod"], "K30");
    EXPECT_EQ(nodes["Cevra"].parent, "ColorMatrixAdaptive");
    EXPECT_EQ(nodes["Cevra"].params["preset"], "K31");
    EXPECT_EQ(nodes["DownScale"].parent, "Cevra");
    // Version 1 always takes the Camera sharpness formula, the mode still decides the filter.
    EXPECT_EQ(nodes["DownScale"].params["sharpness"], "130");
    EXPECT_EQ(nodes["DownScale"].params["filterSize"], "9");
    // The presence check must come first: the operator[] in the next check would insert the
    // parameter, and the count would be 1 in any case.
    EXPECT_EQ(nodes["ColorMatrixAdaptive"].params.count("setSaturationHighThreshold"), 1u);
    EXPECT_EQ(nodes["ColorMatrixAdaptive"].params["setSaturationHighThreshold"], "0.046888") << "untouched";
    // Proxy by averaging feeds the balance directly.
    s.setProxyMode(true);
    s.setProxyFactor(3);
    nodes = parseGraph(buildGraphV1(context(), s));
    EXPECT_EQ(nodes["BayerColorBalance"].parent, "BayerProxy");
    EXPECT_EQ(nodes["DownScaleProxy"].parent, "Cevra");
    // The half-size proxy of an older camera debayers the input directly.
    s.setProxyFactor(2);
    nodes = parseGraph(buildGraphV1(context(), s));
    // Factor 2 removes the balance node and this camera has no QLut12to16, so nothing is left
    // between the input and the debayer. The newer camera keeps the lookup at this place.
    EXPECT_EQ(nodes["debayering"].parent, "ImageInput");
}

// The camera matrix and the gains of the version-1 graph come from the camera's colour table: the newer camera's
// own, the older cameras' table, or their alternative one when its variable is set and the version
// is above 1.0.
TEST_F(GraphBuildersTest, Version1ColourTables) {
    // Row-major order, so names[i] belongs to element i of the nine-element matrix calculated from
    // the table.
    const char* names[9] = {"set00", "set01", "set02", "set10", "set11", "set12", "set20", "set21", "set22"};
    // Three rows set the alternative variable, but only K30 at version 2.0 switches table: ELVON
    // keeps its own, and K31 at exactly 1.0 shows that the version bound is exclusive.
    struct Case {
        Korvane::CameraType camera;
        double version;
        bool alternative;
        const Korvane::ColorDataSet* table;
    } cases[] = {
        {Korvane::ELVON, 1.0, true, &Korvane::kColorDataElvonV1},
        {Korvane::K31, 1.0, true, &Korvane::kColorDataOlder},
        {Korvane::K30, 2.0, false, &Korvane::kColorDataOlder},
        {Korvane::K30, 2.0, true, &Korvane::kColorDataOlderWide},
    };
    for (const Case& c : cases) {
        // A null value stands for the case without the variable. The object is created anew in
        // each iteration, so one row's setting does not reach the next.
        ScopedEnv alternative("KORVANE_TEST_ALTERNATIVE_TABLES", c.alternative ? "1" : nullptr);
        Korvane::KorvaneDecoderSettings s;
        s.setCameraType(c.camera);
        s.setProcessingSettingsVersion(c.version);
        s.setColorSpace(Korvane::ITU709);
        s.setWhiteBalance(0.0, 0.0, 0.0, false);  // gains from the temperature and tint
        // Calls buildGraphV1 directly, so the rows with version 2.0 also use the version-1 graph
        // without relying on any choice by version.
        auto nodes = parseGraph(buildGraphV1(context(), s));
        Korvane::ColorDataTable table;
        ASSERT_FALSE(table.setData(c.table).isError());
        double m[9];
        ASSERT_FALSE(table.calcMatrix(m, s.getCorrelatedColorTemperature()).isError());
        const std::string where = "camera " + std::to_string(c.camera) + " version " + std::to_string(c.version) +
                                  " alternative " + std::to_string(c.alternative);
        // The graph text holds 14 decimals, which rounds by at most 5e-15, so a tolerance of 1e-13
        // absorbs the rounding but not a different table. A missing parameter reads as an empty
        // string, which atof turns into 0.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(std::atof(nodes["ColorMatrixAdaptive"].params[names[i]].c_str()), m[i], 1e-13)
                << names[i] << " " << where;
        double gains[3], burnt[3];
        ASSERT_FALSE(table.calcGainFactors2(gains[0], gains[1], gains[2], s.getCorrelatedColorTemperature(),
                                            s.getGreenMagentaTint())
                         .isError());
        // The table yields raw gains, while the node holds them divided by the burnt-in white
        // balance, so the same division is applied to the expected values.
        s.getBurntInWhiteBalance(burnt[0], burnt[1], burnt[2]);
        const char* channels[3] = {"red", "green", "blue"};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::atof(nodes["BayerColorBalance"].params[channels[k]].c_str()), gains[k] / burnt[k], 1e-13)
                << channels[k] << " " << where;
    }
}

TEST_F(GraphBuildersTest, Version1P3MatrixIsRightMultiplied) {
    Korvane::KorvaneDecoderSettings s = elvonSettings(1.0);
    s.setColorSpace(Korvane::ITU709);
    // auto copies the node out of the temporary map; a reference would dangle at the end of the
    // statement.
    auto itu = parseGraph(buildGraphV1(context(), s))["ColorMatrixAdaptive"];
    s.setColorSpace(Korvane::P3);
    auto p3 = parseGraph(buildGraphV1(context(), s))["ColorMatrixAdaptive"];
    // Each row of b sums to 1, for example 0.875905 + 0.12207 + 0.002025, so equal inputs in the
    // three channels pass through it unchanged.
    double a[9], b[9] = {0.875905, 0.12207, 0.002025, 0.035332, 0.964542, 0.000126, 0.016382, 0.063767, 0.919851};
    const char* names[9] = {"set00", "set01", "set02", "set10", "set11", "set12", "set20", "set21", "set22"};
    for (int i = 0; i < 9; ++i) a[i] = std::atof(itu.params[names[i]].c_str());
    // The product replaces a, with b as the right-hand factor. Matrix products do not commute, so
    // swapping the arguments would give other numbers and fail the comparison.
    KorvanePrivate::multiplyMatrix3x3(a, b);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(std::atof(p3.params[names[i]].c_str()), a[i], 1e-12) << names[i];
}

TEST_F(GraphBuildersTest, Failures) {
    Korvane::KorvaneDecoderSettings s;
    s.setCameraType(Korvane::K30);
    s.setProcessingSettingsVersion(3.0);
    // A try block is used instead of EXPECT_THROW because the message is checked as well. FAIL()
    // covers the case where nothing is thrown, and another exception type passes the handler and
    // is reported by gtest.
    try {
        buildGraphV3(context(), s);
        FAIL() << "K30 in version 3";
    } catch (const Korvane::ErrorValue& e) {
        EXPECT_STREQ(e.getMsg(),
                     "Error parameterising internal image handler: Camera K30/K31 does not support this processing "
                     "version");
    }
    Korvane::KorvaneDecoderSettings unknown = elvonSettings(4.0);
    // The cast produces a value that has no named camera; its number has to turn up in the
    // message.
    unknown.setCameraType(static_cast<Korvane::CameraType>(7));
    try {
        buildGraphV4(context(), unknown);
        FAIL() << "camera 7";
    } catch (const Korvane::ErrorValue& e) {
        EXPECT_STREQ(e.getMsg(), "Error parameterising bitDepth for internal image handler: unknown camera type 7");
    }
    // root points to an element owned by doc, so doc must outlive every use of root. Both are
    // reused for all the calls below.
    TiXmlDocument doc;
    TiXmlElement* root = nullptr;
    EXPECT_STREQ(KorvanePrivate::prepareXmlRoot("<graph><other/></graph>", doc, root, "ipgraph").getMsg(),
                 "Malformed XML: No <ipgraph> element found");
    // A declaration and a comment are valid nodes but not elements, so this text gets a different
    // message from a document whose elements merely lack the wanted name.
    EXPECT_STREQ(KorvanePrivate::prepareXmlRoot("<?xml version=\"1.0\" ?><!-- none -->", doc, root, "ipgraph").getMsg(),
                 "Malformed XML: No root element found");
    const Korvane::ErrorValue bad = KorvanePrivate::prepareXmlRoot("<ipgraph>\n<node></ipgraph>", doc, root, "ipgraph");
    // rfind with start position 0 tests for a prefix only, since the parser's own description
    // follows it. "<node>" takes columns 1 to 6, which puts the wrong end tag at column 7.
    EXPECT_EQ(std::string(bad.getMsg()).rfind("Malformed XML in prepareXmlRoot: ", 0), 0u) << bad.getMsg();
    // Lines and columns count from 1: the wrong end tag stands on line 2 after "<node>".
    EXPECT_NE(std::string(bad.getMsg()).find("At line 2, col 7"), std::string::npos) << bad.getMsg();
    // The wanted element need not be the document's root: here it is a child of <doc>, and root is
    // set to that child.
    EXPECT_FALSE(KorvanePrivate::prepareXmlRoot("<doc><ipgraph/></doc>", doc, root, "ipgraph").isError());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ValueStr(), "ipgraph");
}

TEST_F(GraphBuildersTest, SameInputSameText) {
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    EXPECT_EQ(buildGraphV4(context(), s), buildGraphV4(context(), s));
    // The thread group is written into the nodes, so the text is repeatable only for the same
    // context; different group pointers give different graphs for equal settings.
    EXPECT_NE(buildGraphV4(context(), s), buildGraphV4(context(1, reinterpret_cast<const void*>(0x5678)), s));
}

// The variable takes precedence over the method that the settings would select, which elsewhere in
// these tests is "K30" or "Bilinear".
TEST_F(GraphBuildersTest, NearestRelOverride) {
    ScopedEnv nearest("KORVANE_DEBAYER_NEAREST_REL", "");
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    EXPECT_EQ(parseGraph(buildGraphV4(context(), s))["debayering"].params["DebayerMethod"], "NearestRel");
}
