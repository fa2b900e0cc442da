/*
 * Runs the curve nodes on real images and compares them with reference samples from plain table
 * lookups or from the same nodes run one at a time. Most tests go through process. The chained
 * ones instead call beginRows on both nodes, offer the later node's mapping to the earlier one,
 * run bands of rows in turn and finish with endRows. A mapping that was taken must be reported to
 * its owner before any row runs. Nodes may work in place, so images are built anew wherever the
 * original samples are needed again.
 */
#include "plugins/curves/nodes/CurveCpuNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nodegraph/Graph.h"
#include "nodegraph/RowStage.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceCpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixCpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixKernel.h"
#include "plugins/colour/colormatrix/ColorMatrixNodeBase.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixCpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"
#include "plugins/curves/nodes/CurveLutKernel.h"
#include "plugins/curves/support/CurveTestSupport.h"

namespace {

using colourtest::planeSamples;

// Samples covering both ends and a spread of values in between.
std::vector<std::vector<uint16_t>> spreadPlanes(int planes, int rows, int cols) {
    // Plane 0 begins 0, 65535, then 2 * 40503 = 81006, cut to 16 bits as 15470. Plane 1 adds 9973
    // and has 25443 there, so planes mixed up with each other are noticed. The arithmetic is
    // unsigned, so wrapping is well defined.
    std::vector<std::vector<uint16_t>> out(static_cast<size_t>(planes));
    for (int p = 0; p < planes; ++p)
        for (int i = 0; i < rows * cols; ++i)
            out[size_t(p)].push_back(i == 0 ? 0 : i == 1 ? 65535 : uint16_t((i * 40503u + p * 9973u) & 0xFFFFu));
    return out;
}

std::vector<uint16_t> gammaTable(const char* space) {
    // The reference table comes straight from a generator, without a node, over the full 16-bit
    // range.
    GammaCurveV3Generator g;
    g.setColorSpace(space, 65535);
    g.generate();
    return curvetest::entries(*g.getLut());
}

// Sends one image through the node and returns its output. Without the copy mark the node may
// write into the input's own memory, so a caller that needs the input afterwards sets the mark or
// builds a new image for each run.
template <typename NodeT>
Orvik::img<unsigned short> run(NodeT& node, const Orvik::img<unsigned short>& input, bool copyMark = false) {
    // The source is local to this call, so a node that is run again has to be connected again,
    // which each call does.
    colourtest::ImageSource source(input);
    node.inPort().connect(&source.out());
    node.inPort().setCopyMark(copyMark);
    node.process(nullptr, nullptr);
    Orvik::img<unsigned short> out = node.outPort().getImage();
    // The output port must carry the frame's metadata as well as its image.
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
            // An equal address of the first row means that the node wrote over its input; with the
            // copy mark the output must have memory of its own.
            EXPECT_EQ(out[0].row(0) == input[0].row(0), !copyMark);
            for (int p = 0; p < planes; ++p) {
                std::vector<uint16_t> expected;
                for (const uint16_t s : samples[size_t(p)]) expected.push_back(table[s]);
                EXPECT_EQ(planeSamples(out, p), expected);
                // In place, the input shares its memory with the output and holds the results by
                // now, so its samples can be compared only when a copy was asked for.
                if (copyMark) {
                    EXPECT_EQ(planeSamples(input, p), samples[size_t(p)]);
                }
            }
            // The first two samples are 0 and 65535, and this curve maps both ends of the range to
            // themselves.
            EXPECT_EQ(out[0](0, 0), 0);
            EXPECT_EQ(out[0](0, 1), 65535);
        }
    }
}

TEST(CurveCpuNode, BitIdenticalOnAnyThreadCount) {
    const std::vector<std::vector<uint16_t>> samples = spreadPlanes(3, 37, 29);
    const std::vector<uint16_t> table = gammaTable("P3");
    // The expected planes are computed by a plain loop before any node runs, independently of how
    // rows are shared out.
    std::vector<std::vector<uint16_t>> expected = samples;
    for (auto& plane : expected)
        for (uint16_t& s : plane) s = table[s];
    GammaCurveV3CpuNode node(ElementIdHashedString("GammaCurveV3", "g"), colourtest::engineAlignment(),
                             colourtest::heap());
    node.receiveMsg(NodeMessage("colorSpace", boost::any(std::string("P3"))));
    // 37 rows divide evenly by none of the counts above 1, so the shares differ in size; 33 comes
    // close to one row for each thread. The same node is kept, so each count replaces the one
    // before.
    for (const int threads : {1, 2, 3, 8, 33}) {
        SCOPED_TRACE(threads);
        node.receiveMsg(NodeMessage("setNumCpuThreads", boost::any(threads)));
        // The image is built anew each time, because the node overwrites it in place and a second
        // pass would apply the curve twice.
        const Orvik::img<unsigned short> out = run(node, colourtest::makeImage(37, 29, samples));
        EXPECT_EQ(node.getThreadSettings().getThreadCount(), threads);
        // Processing takes up the new count and clears the mark; until then the message has only
        // recorded it.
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
        // A new node starts at 16, so sending 16 is no change and is exempt from the check.
        EXPECT_TRUE(node.receiveMsg(NodeMessage("lutBitDepth", boost::any(depth))).isDataChanged() || depth == 16);
        const Orvik::img<unsigned short> out = run(node, colourtest::makeImage(1, 11, samples));
        std::vector<uint16_t> expected;
        // At depth 12 the shift is 4: 61440 reads entry 3840 and 65535 entry 4095. At 14 the
        // neighbours 3 and 4 fall into different entries, 3 >> 2 = 0 and 4 >> 2 = 1. At depth 1
        // just entries 0 and 1 are used. The table itself keeps its 65536 entries throughout.
        for (const uint16_t s : samples[0]) expected.push_back(table[s >> (16 - depth)]);
        EXPECT_EQ(planeSamples(out, 0), expected);
    }
}

TEST(CurveCpuNode, MessagesModelThenThreadingThenDisable) {
    curvetest::LineCapture& log = curvetest::logCapture();
    log.clear();
    Cevrav3CpuNode node(ElementIdHashedString("Cevrav3", "n"), colourtest::engineAlignment(), colourtest::heap());
    // Clears the mark so that the next check shows the effect of the message and not the node's
    // initial state.
    node.outPort().setDirty(false);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("Asa", boost::any(800.0))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_TRUE(log.has("ElementID(Cevrav3:n)::Cevrav3CpuNode receiving message: Asa"));
    EXPECT_EQ(node.getExposureIndex(), 800.0);

    // Cleared again, because the Asa message set it. The cases below run in order on one node: the
    // second thread message changes the 0 confirmed by the first, and Asa 800 counts as unchanged
    // because it was sent above. The dirty column is about the reply; the port must stay clean
    // even where the reply reports a change.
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
    // The group id stays stored after the messages that follow it.
    EXPECT_EQ(node.getThreadSettings().getGroupId(), "curves");

    const std::vector<std::vector<uint16_t>> samples = {{1, 2, 3}};
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    const Orvik::img<unsigned short> input = colourtest::makeImage(1, 3, samples);
    // A disabled node still has to deliver an image, and it holds the input's samples unchanged.
    EXPECT_EQ(planeSamples(run(node, input), 0), samples[0]);
}

TEST(CurveCpuNode, AFailedBuildFailsTheFrameUntilMended) {
    curvetest::LineCapture& log = curvetest::logCapture();
    log.clear();
    QLutCpuNode node(ElementIdHashedString("QLut16to12", "q"), colourtest::engineAlignment(), colourtest::heap(), true);
    // The list holds an entry that is no number. The failure is looked for at the next frame,
    // where the table is built, not in the reply to this message.
    node.receiveMsg(NodeMessage("setQuantizationPoints", boost::any(std::string("4095,x"))));
    const Orvik::img<unsigned short> input = colourtest::makeImage(1, 2, {{0, 65535}});
    const std::string text = colourtest::thrownText([&] { run(node, input); });
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("Processing failed in node ElementID(QLut16to12:q)", 0), 0u) << text;
    EXPECT_NE(text.find("'x' is not an integer"), std::string::npos) << text;
    // The node has to stay dirty after a failed build: otherwise the next frame would go on
    // without the table it needs.
    EXPECT_TRUE(node.isDirty());
    node.receiveMsg(NodeMessage("setQuantizationPoints", boost::any(std::string("4095,65535"))));
    const Orvik::img<unsigned short> out = run(node, input, true);
    QLutGenerator g;
    g.setParameters({4095, 65535}, {}, true);
    g.generate();
    // The two samples are 0 and 65535, so the output must be the first and the last entry of the
    // table.
    EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{g.getLut()->channel(0)[0], g.getLut()->channel(0)[65535]}));
}

// The QLut and the balance after it run as a row chain runs them, the balance handing its mapping
// to the QLut where it works in place: the samples are those of the two nodes one after the other,
// for 12-bit samples and any above, over frames whose parameters change (a gain too large for 32-bit
// arithmetic among them).
TEST(CurveCpuNode, TakesTheCellMappingOfTheBalanceAfterItWithTheSamplesOfBothNodes) {
    // 7 x 37: an odd width ends each row with a single sample after the groups of eight.
    const int rows = 7, cols = 37;
    std::vector<uint16_t> mosaic;
    // Indices 3, 14, 25 and so on get values above 12 bits: 4096 + 3 * 211 = 4729 at first, 58112
    // at index 256, the last, which still fits 16 bits. The others stay below 4096.
    for (int i = 0; i < rows * cols; ++i)
        mosaic.push_back(static_cast<uint16_t>(i % 11 == 3 ? 4096 + i * 211 : (i * 1777) % 4096));
    // Index 5 would hold 693; it takes the top of the range instead, so the largest sample also
    // passes through both nodes.
    mosaic[5] = 65535;
    struct Case {
        const char* name;
        // The QLut's segments.
        const char* points;
        // Every segment a whole number of blocks of 512 codes: a table the curve computes where
        // AVX-512 is there, and then it takes no mapping.
        bool blockLinear;
        double red;
        int offset;
        int bitDepth;
        bool copyMark;  // of the balance: it then fills an image of its own and hands nothing on
    };
    // Taking each point as the last code of its segment, 1023, 2047 and 4095 close segments of
    // 1024, 1024 and 2048 codes, whole multiples of 512. The point 1000 closes one of 1001 codes,
    // so the first four cases are not block-linear.
    const Case cases[] = {
        {"first frame", "1000,3000,65535", false, 2.0, 256, 16, false},
        {"gains, offset and depth changed", "1000,3000,65535", false, 0.75, -40, 12, false},
        {"a gain beyond 32 bits", "1000,3000,65535", false, 300000.0, 64, 16, false},
        {"balance into a new image", "1000,3000,65535", false, 1.25, 0, 16, true},
        {"a block-linear QLut", "1023,2047,4095,8191,16383,32767,65535", true, 1.25, 0, 16, false},
    };
    const auto makeQLut = [] {
        return std::unique_ptr<QLutCpuNode>(new QLutCpuNode(ElementIdHashedString("QLut12to16", "q"),
                                                            colourtest::engineAlignment(), colourtest::heap(), false));
    };
    const auto makeBalance = [] {
        return std::unique_ptr<BayerColorBalanceCpuNode>(new BayerColorBalanceCpuNode(
            ElementIdHashedString("BayerColorBalance", "b"), colourtest::engineAlignment(), colourtest::heap()));
    };
    // Two equal pairs of nodes: one runs node by node as the reference, the other as a chain. They
    // live through all the cases, so a mapping left over from an earlier frame would show as soon
    // as the parameters change.
    std::unique_ptr<QLutCpuNode> qAlone = makeQLut(), qChain = makeQLut();
    std::unique_ptr<BayerColorBalanceCpuNode> bAlone = makeBalance(), bChain = makeBalance();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (QLutCpuNode* q : {qAlone.get(), qChain.get()})
            q->receiveMsg(NodeMessage("setQuantizationPoints", boost::any(std::string(k.points))));
        for (BayerColorBalanceCpuNode* b : {bAlone.get(), bChain.get()}) {
            for (const NodeMessage& m : {NodeMessage("setColorBalanceRed", boost::any(k.red)),
                                         NodeMessage("setColorBalanceBlue", boost::any(1.5)),
                                         NodeMessage("setColorBalanceGreen", boost::any(0.5)),
                                         NodeMessage("setImageDataOffsetValue", boost::any(k.offset)),
                                         NodeMessage("bayerPattern", boost::any(std::string("GRBG"))),
                                         NodeMessage("bitDepth", boost::any(k.bitDepth))})
                b->receiveMsg(m);
        }

        // Each pair gets an image of its own, since working in place would otherwise feed one pair
        // the results of the other.
        colourtest::ImageSource aloneSource(colourtest::makeImage(rows, cols, {mosaic}));
        qAlone->inPort().connect(&aloneSource.out());
        bAlone->inPort().connect(&qAlone->outPort());
        bAlone->inPort().setCopyMark(k.copyMark);
        qAlone->process(nullptr, nullptr);
        bAlone->process(nullptr, nullptr);
        const std::vector<uint16_t> expected = planeSamples(bAlone->outPort().getImage(), 0);

        colourtest::ImageSource chainSource(colourtest::makeImage(rows, cols, {mosaic}));
        qChain->inPort().connect(&chainSource.out());
        bChain->inPort().connect(&qChain->outPort());
        bChain->inPort().setCopyMark(k.copyMark);
        // Rows are begun in the order of the chain: the balance reads from the QLut's output port,
        // so the QLut has to set up first.
        ASSERT_TRUE(qChain->beginRows(nullptr, nullptr));
        ASSERT_TRUE(bChain->beginRows(nullptr, nullptr));
        const CellSampleMap* map = bChain->cellMap();
        ASSERT_EQ(map == nullptr, k.copyMark);
        if (map != nullptr) {
            const bool taken = qChain->takeCellMap(*map);
            // The block-linear case depends on the processor: with AVX-512 the QLut computes its
            // curve and declines the mapping, without it the table is looked up and the mapping is
            // taken.
            ASSERT_EQ(taken, !(k.blockLinear && curves::blockLinearHasAvx512()));
            // Tells the balance that the QLut already applies its mapping. Without this call the
            // balance would apply gains and offset a second time in its own rows; calling it after
            // a refusal would leave them out.
            if (taken) bChain->cellMapTaken();
        }
        // The Bayer pattern repeats every two rows, so a band is two rows: 0-2, 2-4, 4-6 and, cut
        // short by min, 6-7. The balance gets each band right after the QLut has finished it.
        for (int r = 0; r < rows; r += 2) {
            ASSERT_FALSE(qChain->runRows(r, std::min(rows, r + 2)).isError());
            ASSERT_FALSE(bChain->runRows(r, std::min(rows, r + 2)).isError());
        }
        qChain->endRows(ErrorValue());
        bChain->endRows(ErrorValue());
        EXPECT_EQ(planeSamples(bChain->outPort().getImage(), 0), expected);
    }
}

// A mapping of another plane than the one the curve writes is not taken.
TEST(CurveCpuNode, TakesNoCellMappingOfAnotherPlane) {
    // A mapping that adds 1, so it would be visible if it were applied. It is not meant to run:
    // the test ends before any row.
    struct Offset : CellSampleMap {
        void mapSamples(const unsigned short* in, unsigned short* out, std::size_t n, int, int) const override {
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned short>(in[i] + 1);
        }
    } map;
    // Has the same size as the node's image, so the address of the plane is all that sets the two
    // apart.
    const Orvik::img<unsigned short> elsewhere = colourtest::makeImage(2, 8, {std::vector<uint16_t>(16, 0)});
    map.plane = elsewhere[0].row(0);
    QLutCpuNode node(ElementIdHashedString("QLut12to16", "q"), colourtest::engineAlignment(), colourtest::heap(),
                     false);
    colourtest::ImageSource source(colourtest::makeImage(2, 8, {std::vector<uint16_t>(16, 9)}));
    node.inPort().connect(&source.out());
    ASSERT_TRUE(node.beginRows(nullptr, nullptr));
    EXPECT_FALSE(node.takeCellMap(map));
    // The rows were begun but none is run, so the frame is given up here instead of being
    // completed with endRows.
    node.abandonRows();
}

// A matrix node of either kind, set up with a matrix that mixes the channels (or the identity).
std::unique_ptr<ColourRowNode> matrixNode(bool adaptive, bool identity) {
    // Each row sums to 1 (1.3 - 0.2 - 0.1), so equal channels stay equal, while the negative
    // entries mix unequal ones. With samples at 0 and 65535 a sum can fall below 0 or exceed 16
    // bits, so the limiting of results is exercised too.
    const double m[9] = {1.3, -0.2, -0.1, -0.25, 1.4, -0.15, 0.05, -0.45, 1.4};
    const double one[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Held as the common row node type, so the tests treat both kinds alike, including takeCellMap
    // and the row calls.
    std::unique_ptr<ColourRowNode> node;
    if (adaptive)
        node.reset(new AdaptiveColorMatrixCpuNode(ElementIdHashedString("ColorMatrixAdaptive", "m"),
                                                  colourtest::engineAlignment(), colourtest::heap()));
    else
        node.reset(new ColorMatrixCpuNode(ElementIdHashedString("ColorMatrix", "m"), colourtest::engineAlignment(),
                                          colourtest::heap()));
    // One message for each coefficient, row by row, with the message names in the same order as
    // the array.
    for (int i = 0; i < 9; ++i)
        node->receiveMsg(NodeMessage(ColorMatrixMessages::kSetCoefficient[i], boost::any(identity ? one[i] : m[i])));
    node->receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(256)));
    return node;
}

std::unique_ptr<GammaCurveV3CpuNode> gammaNode() {
    return std::unique_ptr<GammaCurveV3CpuNode>(new GammaCurveV3CpuNode(
        ElementIdHashedString("GammaCurveV3", "g"), colourtest::engineAlignment(), colourtest::heap()));
}

std::vector<std::vector<uint16_t>> allPlanes(const Orvik::img<unsigned short>& image) {
    // Copies the samples out, so a result can still be compared after a later frame has written
    // over the image.
    std::vector<std::vector<uint16_t>> planes;
    for (int p = 0; p < image.numPlanes(); ++p) planes.push_back(planeSamples(image, p));
    return planes;
}

// A curve in place after a matrix hands its table to the matrix, whose rows then look their
// results up; the samples are those of the two nodes one by one. Not handed: a curve into a new
// image, a fourth plane; not taken: the identity (its rows compute nothing), a processor without
// the rows that look up.
TEST(CurveCpuNode, HandsItsTableToTheMatrixBeforeItWithTheSamplesOfBothNodes) {
    struct Case {
        const char* name;
        bool adaptive, identity, matrixCopy, curveCopy;
        int planes;
    };
    const Case cases[] = {
        {"matrix, in place", false, false, false, false, 3},
        {"adaptive, in place", true, false, false, false, 3},
        {"matrix into a new image, curve in place", false, false, true, false, 3},
        {"curve into a new image", true, false, false, true, 3},
        {"identity matrix", false, true, false, false, 3},
        {"four planes", true, false, false, false, 4},
    };
    // 141 columns leave 5 samples after groups of eight, and 9 rows leave a last band of a single
    // row.
    const int rows = 9, cols = 141;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<std::vector<uint16_t>> planes = spreadPlanes(k.planes, rows, cols);
        // One pair of nodes for the reference and one for the chain, new for each case, since the
        // settings differ in kind and not just in value.
        std::unique_ptr<ColourRowNode> mAlone = matrixNode(k.adaptive, k.identity),
                                       mChain = matrixNode(k.adaptive, k.identity);
        std::unique_ptr<GammaCurveV3CpuNode> gAlone = gammaNode(), gChain = gammaNode();

        colourtest::ImageSource aloneSource(colourtest::makeImage(rows, cols, planes));
        mAlone->inPort().connect(&aloneSource.out());
        mAlone->inPort().setCopyMark(k.matrixCopy);
        gAlone->inPort().connect(&mAlone->outPort());
        gAlone->inPort().setCopyMark(k.curveCopy);
        mAlone->process(nullptr, nullptr);
        gAlone->process(nullptr, nullptr);
        const std::vector<std::vector<uint16_t>> expected = allPlanes(gAlone->outPort().getImage());

        colourtest::ImageSource chainSource(colourtest::makeImage(rows, cols, planes));
        mChain->inPort().connect(&chainSource.out());
        mChain->inPort().setCopyMark(k.matrixCopy);
        gChain->inPort().connect(&mChain->outPort());
        gChain->inPort().setCopyMark(k.curveCopy);
        ASSERT_TRUE(mChain->beginRows(nullptr, nullptr));
        ASSERT_TRUE(gChain->beginRows(nullptr, nullptr));
        const CellSampleMap* map = gChain->cellMap();
        // A curve that fills an image of its own hands nothing on, and neither does one with a
        // fourth plane.
        ASSERT_EQ(map == nullptr, k.curveCopy || k.planes > 3);
        if (map != nullptr) {
            const bool taken = mChain->takeCellMap(*map);
            // Taking the table depends on the matrix and on the processor. Where it is declined,
            // the chain still has to give the expected samples, each node doing its own work.
            ASSERT_EQ(taken, !k.identity && colour::matrixRowsLookUp());
            // Keeps the curve from looking up values that the matrix rows have already looked up,
            // which would apply the gamma twice.
            if (taken) gChain->cellMapTaken();
        }
        for (int r = 0; r < rows; r += 2) {
            ASSERT_FALSE(mChain->runRows(r, std::min(rows, r + 2)).isError());
            ASSERT_FALSE(gChain->runRows(r, std::min(rows, r + 2)).isError());
        }
        mChain->endRows(ErrorValue());
        gChain->endRows(ErrorValue());
        EXPECT_EQ(allPlanes(gChain->outPort().getImage()), expected);
    }
}

// A root node handing on a fresh copy of its planes every frame (the nodes after it work in place).
class PlanesSource : public NodeImgProcRootMonadic {
public:
    // Keeps the samples as plain vectors, out of reach of the nodes that overwrite the images made
    // from them.
    explicit PlanesSource(const std::vector<std::vector<uint16_t>>& planes, int rows, int cols)
        : NodeImgProcRootMonadic(ElementIdHashedString("Source", "src"), colourtest::engineAlignment(),
                                 colourtest::heap()),
          mPlanes(planes),
          mRows(rows),
          mCols(cols) {}
    // The base class does its part for the frame first; then the new image goes onto the single
    // output port used here.
    void process(NodePortOut* port, FrameInfo* frameInfo) override {
        NodeImgProcRootMonadic::process(port, frameInfo);
        getOutPortAt(0)->setImage(colourtest::makeImage(mRows, mCols, mPlanes));
    }
    void onInputManagerSet() override {}
    // Never announces input by itself, so the test has to mark the graph dirty when it wants
    // another frame.
    bool hasNewInput() override { return false; }

private:
    std::vector<std::vector<uint16_t>> mPlanes;
    int mRows, mCols;
};

// Through the graph, frame after frame with the settings changed between frames (the curve's, the
// matrix's, either node disabled and enabled again): the target's samples are those of the two
// nodes one by one, and both nodes keep their time.
TEST(CurveCpuNode, AMatrixAndTheCurveAfterItInAGraphGiveTheSamplesOfTheNodesOneByOne) {
    const int rows = 40, cols = 700;
    const std::vector<std::vector<uint16_t>> planes = spreadPlanes(3, rows, cols);
    for (const bool adaptive : {false, true}) {
        SCOPED_TRACE(adaptive ? "adaptive" : "matrix");
        std::unique_ptr<ColourRowNode> matrix = matrixNode(adaptive, false), mAlone = matrixNode(adaptive, false);
        std::unique_ptr<GammaCurveV3CpuNode> curve = gammaNode(), gAlone = gammaNode();
        // Both matrix nodes run on three threads, so the chain in the graph and the reference are
        // set up alike.
        for (ColourRowNode* m : {matrix.get(), mAlone.get()})
            m->receiveMsg(NodeMessage("setNumCpuThreads", boost::any(3)));
        PlanesSource source(planes, rows, cols);
        Graph graph;
        graph.connect(&source, "out", matrix.get(), "in");
        graph.connect(matrix.get(), "out", curve.get(), "in");
        const std::vector<NodeMessage> curveSteps = {NodeMessage("colorSpace", boost::any(std::string("P3"))),
                                                     NodeMessage("disable", boost::any(true)),
                                                     NodeMessage("disable", boost::any(false))};
        const std::vector<NodeMessage> matrixSteps = {NodeMessage("set01", boost::any(-0.3)),
                                                      NodeMessage("disable", boost::any(true)),
                                                      NodeMessage("disable", boost::any(false))};
        // Frame 0 runs with the initial settings, frames 1 to 3 follow the curve's messages and 4
        // to 6 the matrix's. Settings stay from frame to frame: the curve is enabled again at
        // frame 3 and keeps P3 for the rest.
        for (size_t frame = 0; frame <= curveSteps.size() + matrixSteps.size(); ++frame) {
            SCOPED_TRACE(frame);
            if (frame > 0) {
                const bool curveStep = frame <= curveSteps.size();
                const NodeMessage& msg = curveStep ? curveSteps[frame - 1] : matrixSteps[frame - 1 - curveSteps.size()];
                // The node in the graph and its counterpart outside it, so both get the same
                // message. The casts give the two branches of the conditional the common type
                // Node*.
                Node* const pair[2] = {curveStep ? static_cast<Node*>(curve.get()) : matrix.get(),
                                       curveStep ? static_cast<Node*>(gAlone.get()) : mAlone.get()};
                for (Node* n : pair) n->receiveMsg(msg);
                // The source reports no new input, and the nodes have written over its last image;
                // marking it dirty makes it supply the original samples again.
                graph.setGraphDirty(&source);
            }
            FrameInfo info{0, 0};
            graph.process(curve.get(), "out", &info, nullptr);
            const std::vector<std::vector<uint16_t>> got = allPlanes(curve->outPort().getImage());

            colourtest::ImageSource aloneSource(colourtest::makeImage(rows, cols, planes));
            // The source is new for each frame and so is connected each time; its image is
            // overwritten in place just as in the graph.
            mAlone->inPort().connect(&aloneSource.out());
            gAlone->inPort().connect(&mAlone->outPort());
            mAlone->process(nullptr, nullptr);
            gAlone->process(nullptr, nullptr);
            EXPECT_EQ(got, allPlanes(gAlone->outPort().getImage()));

            // Even when the matrix does the curve's lookups, or one of the two is disabled, both
            // nodes must have an entry in the frame's times. Searching by id leaves room for
            // entries of other nodes.
            std::vector<std::string> timed;
            for (const Graph::NodeTime& t : graph.getNodeTimes()) timed.push_back(t.node);
            EXPECT_NE(std::find(timed.begin(), timed.end(), matrix->getId().toString()), timed.end());
            EXPECT_NE(std::find(timed.begin(), timed.end(), curve->getId().toString()), timed.end());
        }
    }
}

}  // namespace
