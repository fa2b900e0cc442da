#include "plugins/curves/nodes/CurveCpuNodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/colour/support/ColourTestSupport.h"
#include "plugins/curves/support/CurveTestSupport.h"

namespace {

using colourtest::planeSamples;

// Samples covering both ends and a spread of values in between.
std::vector<std::vector<uint16_t>> spreadPlanes(int planes, int rows, int cols) {
    std::vector<std::vector<uint16_t>> out(static_cast<size_t>(planes));
    for (int p = 0; p < planes; ++p)
        for (int i = 0; i < rows * cols; ++i)
            out[size_t(p)].push_back(i == 0 ? 0 : i == 1 ? 65535 : uint16_t((i * 40503u + p * 9973u) & 0xFFFFu));
    return out;
}

std::vector<uint16_t> gammaTable(const char* space) {
    GammaCurveV3Generator g;
    g.setColorSpace(space, 65535);
    g.generate();
    return curvetest::entries(*g.getLut());
}

template <typename NodeT>
Orvik::img<unsigned short> run(NodeT& node, const Orvik::img<unsigned short>& input, bool copyMark = false) {
    colourtest::ImageSource source(input);
    node.inPort().connect(&source.out());
    node.inPort().setCopyMark(copyMark);
    node.process(nullptr, nullptr);
    Orvik::img<unsigned short> out = node.outPort().getImage();
    EXPECT_EQ(node.outPort().getMetaData().getMetaDatum("frame") != nullptr, true);
    return out;
}

TEST(CurveCpuNode, AppliesTheTableToEveryPlaneInPlaceOrIntoANewImage) {
    const std::vector<uint16_t> table = gammaTable("ITU709");
    for (const int planes : {1, 3}) {
        for (const bool copyMark : {false, true}) {
            SCOPED_TRACE(std::to_string(planes) + (copyMark ? " planes, copy" : " planes, in place"));
            const std::vector<std::vector<uint16_t>> samples = spreadPlanes(planes, 5, 7);
            const Orvik::img<unsigned short> input = colourtest::makeImage(5, 7, samples);
            GammaCurveV3CpuNode node(ElementIdHashedString("GammaCurveV3", "g"), colourtest::engineAlignment(),
                                     colourtest::heap());
            const Orvik::img<unsigned short> out = run(node, input, copyMark);
            ASSERT_EQ(out.numPlanes(), planes);
            EXPECT_EQ(out[0].row(0) == input[0].row(0), !copyMark);
            for (int p = 0; p < planes; ++p) {
                std::vector<uint16_t> expected;
                for (const uint16_t s : samples[size_t(p)]) expected.push_back(table[s]);
                EXPECT_EQ(planeSamples(out, p), expected);
                if (copyMark) {
                    EXPECT_EQ(planeSamples(input, p), samples[size_t(p)]);
                }
            }
            EXPECT_EQ(out[0](0, 0), 0);
            EXPECT_EQ(out[0](0, 1), 65535);
        }
    }
}

TEST(CurveCpuNode, BitIdenticalOnAnyThreadCount) {
    const std::vector<std::vector<uint16_t>> samples = spreadPlanes(3, 37, 29);
    const std::vector<uint16_t> table = gammaTable("P3");
    std::vector<std::vector<uint16_t>> expected = samples;
    for (auto& plane : expected)
        for (uint16_t& s : plane) s = table[s];
    GammaCurveV3CpuNode node(ElementIdHashedString("GammaCurveV3", "g"), colourtest::engineAlignment(),
                             colourtest::heap());
    node.receiveMsg(NodeMessage("colorSpace", boost::any(std::string("P3"))));
    for (const int threads : {1, 2, 3, 8, 33}) {
        SCOPED_TRACE(threads);
        node.receiveMsg(NodeMessage("setNumCpuThreads", boost::any(threads)));
        const Orvik::img<unsigned short> out = run(node, colourtest::makeImage(37, 29, samples));
        EXPECT_EQ(node.getThreadSettings().getThreadCount(), threads);
        EXPECT_FALSE(node.getThreadSettings().isChanged());
        for (int p = 0; p < 3; ++p) EXPECT_EQ(planeSamples(out, p), expected[size_t(p)]);
    }
}

TEST(CurveCpuNode, LutBitDepthSelectsTheTopBitsOfTheSample) {
    Camera2VideoCurveGenerator g;
    g.setParameters(cevraV1Preset, 400.0, 1.0, cevraV1Preset.extra1, cevraV1Preset.extra2, 65535, 65536);
    g.generate();
    const std::vector<uint16_t> table = curvetest::entries(*g.getLut());
    // Eleven samples: a group of eight through the kernel's grouped loop, three through its tail.
    const std::vector<std::vector<uint16_t>> samples = {{65535, 4, 40000, 1, 3, 65532, 16383, 16384, 0, 4095, 61440}};
    for (const int depth : {16, 14, 12, 1}) {
        SCOPED_TRACE(depth);
        Camera2VideoCurveCpuNode node(ElementIdHashedString("Camera2VideoCurve", "c"), colourtest::engineAlignment(),
                                      colourtest::heap());
        EXPECT_TRUE(node.receiveMsg(NodeMessage("lutBitDepth", boost::any(depth))).isDataChanged() || depth == 16);
        const Orvik::img<unsigned short> out = run(node, colourtest::makeImage(1, 11, samples));
        std::vector<uint16_t> expected;
        for (const uint16_t s : samples[0]) expected.push_back(table[s >> (16 - depth)]);
        EXPECT_EQ(planeSamples(out, 0), expected);
    }
}

TEST(CurveCpuNode, MessagesModelThenThreadingThenDisable) {
    curvetest::LineCapture& log = curvetest::logCapture();
    log.clear();
    Cevrav3CpuNode node(ElementIdHashedString("Cevrav3", "n"), colourtest::engineAlignment(), colourtest::heap());
    node.outPort().setDirty(false);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("Asa", boost::any(800.0))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_TRUE(log.has("ElementID(Cevrav3:n)::Cevrav3CpuNode receiving message: Asa"));
    EXPECT_EQ(node.getExposureIndex(), 800.0);

    node.outPort().setDirty(false);
    const struct {
        const char* name;
        boost::any value;
        Node::MsgReturnType code;
        bool dirty;
    } cases[] = {
        {"setNumCpuThreads", 0, Node::MsgHandled, false},  // the value it starts with
        {"setNumCpuThreads", 4, Node::MsgHandled, true},
        {"setNumCpuThreads", std::string("4"), Node::MsgInvalidData, false},
        {"setThreadingModel", std::string("default"), Node::MsgHandled, false},
        {"setThreadingModel", std::string("no such model"), Node::MsgInvalidData, false},
        {"setThreadingModel", 3, Node::MsgInvalidData, false},
        {"setThreadingGroupId", std::string("curves"), Node::MsgHandled, true},
        {"Asa", 800.0, Node::MsgHandled, false},
        {"Asa", 0.25, Node::MsgInvalidData, false},
        {"nothing", 1, Node::MsgUnknown, false},
    };
    for (const auto& c : cases) {
        const NodeMsgResponse reply = node.receiveMsg(NodeMessage(c.name, c.value));
        EXPECT_EQ(reply.getResult(), c.code) << c.name;
        EXPECT_EQ(reply.isDataChanged(), c.dirty) << c.name;
    }
    EXPECT_FALSE(node.outPort().isDirty());  // threading takes effect at the next process only
    EXPECT_TRUE(log.has("ElementID(Cevrav3:n)::Setting no. of threads from 0 to 4"));
    EXPECT_EQ(node.getThreadSettings().getGroupId(), "curves");

    const std::vector<std::vector<uint16_t>> samples = {{1, 2, 3}};
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    const Orvik::img<unsigned short> input = colourtest::makeImage(1, 3, samples);
    EXPECT_EQ(planeSamples(run(node, input), 0), samples[0]);
}

TEST(CurveCpuNode, AFailedBuildFailsTheFrameUntilMended) {
    curvetest::LineCapture& log = curvetest::logCapture();
    log.clear();
    QLutCpuNode node(ElementIdHashedString("QLut16to12", "q"), colourtest::engineAlignment(), colourtest::heap(), true);
    node.receiveMsg(NodeMessage("setQuantizationPoints", boost::any(std::string("4095,x"))));
    const Orvik::img<unsigned short> input = colourtest::makeImage(1, 2, {{0, 65535}});
    const std::string text = colourtest::thrownText([&] { run(node, input); });
    EXPECT_EQ(text.rfind("Processing failed in node ElementID(QLut16to12:q)", 0), 0u) << text;
    EXPECT_NE(text.find("'x' is not an integer"), std::string::npos) << text;
    EXPECT_TRUE(node.isDirty());
    node.receiveMsg(NodeMessage("setQuantizationPoints", boost::any(std::string("4095,65535"))));
    const Orvik::img<unsigned short> out = run(node, input, true);
    QLutGenerator g;
    g.setParameters({4095, 65535}, {}, true);
    g.generate();
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{g.getLut()->channel(0)[0], g.getLut()->channel(0)[65535]}));
}

}  // namespace
