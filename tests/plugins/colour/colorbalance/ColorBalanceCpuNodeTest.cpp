/*
 * Checks the CPU colour balance node, which scales the first three planes by the red, green and
 * blue gains about an offset and carries further planes along. Messages are tested first, with the
 * difference between settings that alter the image and thread settings that do not. The frame
 * tests then cover writing in place and to a new image, images with fewer planes, and the split
 * into stripes, where the kernel run in a single call gives the reference. Gains and thread
 * settings persist in a node, so each test, and each pass of a loop over modes, starts with a new
 * one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plugins/colour/colorbalance/ColorBalanceCpuNode.h"
#include "plugins/colour/colorbalance/ColorBalanceKernel.h"
#include "plugins/colour/colorbalance/ColourNodeRun.h"

namespace {

using colourtest::makeImage;
using colourtest::planeSamples;

// Hands over ownership; the callers wrap the node in a unique_ptr. The id appears in replies as
// "ElementID(ColorBalance:c)".
ColorBalanceCpuNode* makeNode() {
    return new ColorBalanceCpuNode(ElementIdHashedString("ColorBalance", "c"), colourtest::engineAlignment(),
                                   colourtest::heap());
}

// The messages go to one node in sequence, so the later checks rely on the values stored earlier:
// gain 2.0, three threads, the model "None" and the group "grp".
TEST(ColorBalanceCpuNode, ModelThenThreadMessagesThenTheBase) {
    std::unique_ptr<ColorBalanceCpuNode> node(makeNode());
    node->outPort().setDirty(false);
    EXPECT_TRUE(node->receiveMsg(NodeMessage("setColorBalanceRed", boost::any(2.0))).isDataChanged());
    EXPECT_TRUE(node->outPort().isDirty());
    // Cleared once more after the accepted gain. From here to the check below, the port has to
    // stay clean through the refused gains and the thread messages alike.
    node->outPort().setDirty(false);
    // A gain that is not a number has no defined product: refused, the gain stays.
    NodeMsgResponse refused =
        node->receiveMsg(NodeMessage("setColorBalanceRed", boost::any(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(refused.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(refused.getMsg().rfind("ElementID(ColorBalance:c): cannot process message: ", 0), 0u)
        << refused.getMsg();
    EXPECT_EQ(node->getRedGain(), 2.0);
    // An int is not converted to a double, not even when the value would be exact.
    EXPECT_EQ(node->receiveMsg(NodeMessage("setColorBalanceGreen", boost::any(1))).getResult(),
              Node::MsgInvalidData);

    // A changed thread setting sets only the reply's dirty flag, not the node's.
    EXPECT_TRUE(node->receiveMsg(NodeMessage("setNumCpuThreads", boost::any(3))).isDataChanged());
    EXPECT_FALSE(node->receiveMsg(NodeMessage("setNumCpuThreads", boost::any(3))).isDataChanged());
    EXPECT_TRUE(node->receiveMsg(NodeMessage("setThreadingModel", boost::any(std::string("None")))).isDataChanged());
    EXPECT_TRUE(
        node->receiveMsg(NodeMessage("setThreadingGroupId", boost::any(std::string("grp")))).isDataChanged());
    // Threading decides how a frame is computed and not what comes out, so the stored output
    // remains valid and need not be marked for a new run.
    EXPECT_FALSE(node->outPort().isDirty());
    EXPECT_EQ(node->getThreadSettings().getThreadCount(), 3);
    EXPECT_EQ(node->getThreadSettings().getModelName(), "None");
    EXPECT_EQ(node->getThreadSettings().getGroupId(), "grp");

    // Wrong types and an unknown model are answered, never thrown, and change nothing.
    NodeMsgResponse reply = node->receiveMsg(NodeMessage("setNumCpuThreads", boost::any(2.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg().rfind("ElementID(ColorBalance:c): invalid data type double in message "
                                   "'setNumCpuThreads' (",
                                   0),
              0u)
        << reply.getMsg();
    reply = node->receiveMsg(NodeMessage("setThreadingModel", boost::any(7)));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    // The payload type is right this time and the name is not, which leads to the same result code
    // with a different text.
    reply = node->receiveMsg(NodeMessage("setThreadingModel", boost::any(std::string("fibres"))));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(), "ElementID(ColorBalance:c): cannot process message: invalid threading model 'fibres'");
    // The refused 2.0, 7 and "fibres" have left the earlier settings in place.
    EXPECT_EQ(node->getThreadSettings().getThreadCount(), 3);
    EXPECT_EQ(node->getThreadSettings().getModelName(), "None");

    reply = node->receiveMsg(NodeMessage("setGamma", boost::any(1.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    EXPECT_EQ(reply.getMsg(), "ElementID(ColorBalance:c): unknown message type 'setGamma'");
    EXPECT_EQ(node->receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node->isDisabled());
}

// The expected samples are the same for both modes; what differs is whose buffer holds them.
TEST(ColorBalanceCpuNode, ScalesColourPlanesAndCarriesTheRest) {
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        std::unique_ptr<ColorBalanceCpuNode> node(makeNode());
        node->receiveMsg(NodeMessage("setColorBalanceRed", boost::any(2.0)));
        node->receiveMsg(NodeMessage("setColorBalanceGreen", boost::any(0.5)));
        // A huge gain drives the samples next to the offset 100 to both ends: 101 becomes 40100,
        // 99 falls far below zero and clamps to 0.
        node->receiveMsg(NodeMessage("setColorBalanceBlue", boost::any(40000.0)));
        node->receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(100)));
        const colourtest::CpuFrame run = colourtest::runCpuFrame(
            *node, makeImage(1, 3, {{300, 50, 100}, {301, 100, 0}, {65535, 101, 99}, {7, 8, 9}}), copyMark);
        ASSERT_EQ(run.error, "<nothing thrown>");
        const Orvik::img<unsigned short>& out = run.output;
        // All four planes are present in a new image too, so the one without a gain has to be
        // copied there.
        ASSERT_EQ(out.numPlanes(), 4);
        // (300 - 100) * 2 + 100 = 500, and 50 lands exactly on 100 - 100 = 0 without needing the
        // clamp.
        EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{500, 0, 100}));
        // 201 * 0.5 + 100 = 200.5 is rounded up to 201. The Bayer kernel would truncate here, so
        // the two are not interchangeable.
        EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{201, 100, 50}));
        EXPECT_EQ(planeSamples(out, 2), (std::vector<uint16_t>{65535, 40100, 0}));
        EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{7, 8, 9}));
        EXPECT_EQ(out[0].data() == run.input[0].data(), !copyMark);
    }
}

// Gains go by plane index: a single plane takes the red gain, a second one the green gain, and no
// third plane is needed.
TEST(ColorBalanceCpuNode, FewerPlanesUseTheFirstGains) {
    std::unique_ptr<ColorBalanceCpuNode> node(makeNode());
    node->receiveMsg(NodeMessage("setColorBalanceRed", boost::any(2.0)));
    node->receiveMsg(NodeMessage("setColorBalanceGreen", boost::any(3.0)));
    EXPECT_EQ(planeSamples(colourtest::runCpuFrame(*node, makeImage(1, 2, {{10, 20}}), true).output, 0),
              (std::vector<uint16_t>{20, 40}));
    const colourtest::CpuFrame two = colourtest::runCpuFrame(*node, makeImage(1, 2, {{10, 20}, {10, 20}}), true);
    EXPECT_EQ(planeSamples(two.output, 1), (std::vector<uint16_t>{30, 60}));
    // An empty image is a permitted input and comes out with no planes.
    EXPECT_EQ(colourtest::runCpuFrame(*node, Orvik::img<unsigned short>(), true).output.numPlanes(), 0);
}

// Every model and thread count gives the single-threaded result on a frame taller than the stripes.
TEST(ColorBalanceCpuNode, StripesOnEveryModelGiveTheSameImage) {
    // 11 rows do not divide evenly among 4 threads, so the stripes cannot all be the same height;
    // a lost or doubled row at a border would change the result.
    const int rows = 11, cols = 7;
    std::vector<std::vector<uint16_t>> planes(3);
    // Consecutive values go to the three planes in turn, 77 to each, so no two planes hold the
    // same data.
    for (int i = 0; i < rows * cols * 3; ++i)
        planes[static_cast<size_t>(i % 3)].push_back(static_cast<uint16_t>((i * 7919u) % 65536u));
    const Orvik::img<unsigned short> in = makeImage(rows, cols, planes);
    // Starts as a copy of the input to get the right size; the kernel then overwrites the three
    // planes.
    Orvik::img<unsigned short> expected = makeImage(rows, cols, planes);
    const double gains[3] = {1.3, 0.7, 2.2};
    // The reference is one call over rows 0 to 11 without any threads. Its gains and offset must
    // match the messages sent in the loop.
    colour::applyChannelGains(in, expected, gains, 64, 0, rows);

    for (const char* model : {"default", "pthread-pool", "OpenMP", "None"}) {
        SCOPED_TRACE(model);
        std::unique_ptr<ColorBalanceCpuNode> node(makeNode());
        node->receiveMsg(NodeMessage("setThreadingModel", boost::any(std::string(model))));
        node->receiveMsg(NodeMessage("setNumCpuThreads", boost::any(4)));
        node->receiveMsg(NodeMessage("setColorBalanceRed", boost::any(1.3)));
        node->receiveMsg(NodeMessage("setColorBalanceGreen", boost::any(0.7)));
        node->receiveMsg(NodeMessage("setColorBalanceBlue", boost::any(2.2)));
        node->receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(64)));
        // The input image is built anew for each model, so no run can see samples left by another.
        const colourtest::CpuFrame run = colourtest::runCpuFrame(*node, makeImage(rows, cols, planes), true);
        ASSERT_EQ(run.error, "<nothing thrown>");
        const Orvik::img<unsigned short>& out = run.output;
        // The requested count is reported under each of the models, "None" included.
        EXPECT_EQ(node->getProcessor().getNumThreads(), 4);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(planeSamples(out, p), planeSamples(expected, p)) << p;
    }
}

} // namespace
