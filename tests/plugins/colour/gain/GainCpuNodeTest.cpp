/*
 * Tests the gain node's messages and the samples it produces. The gain is given in stops, so
 * samples are scaled by 2 to the power of the gain around the image offset. The helper runGain
 * builds a node, sends it the messages, runs one frame and returns input and output together, so
 * that the tests can compare both the values and the storage. A gain of 0 is a case of its own,
 * with no pixel work.
 */
#include <gtest/gtest.h>

#include "plugins/colour/gain/GainCpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

TEST(GainCpuNode, ModelMessagesFirstThenTheBase) {
    GainCpuNode node(ElementIdHashedString("Gain", "g"), colourtest::engineAlignment(), colourtest::heap());
    node.outPort().setDirty(false);
    // Counts as a change because a new node starts with a gain of 1, not 0.
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("setGain", boost::any(0.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    node.outPort().setDirty(false);
    EXPECT_FALSE(node.receiveMsg(NodeMessage("setGain", boost::any(0.0))).isDataChanged());
    EXPECT_FALSE(node.outPort().isDirty());
    reply = node.receiveMsg(NodeMessage("setGain", boost::any(std::string("1"))));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    // Neither the gain model nor the base class knows this name, so the reply is the final one for
    // an unknown message.
    reply = node.receiveMsg(NodeMessage("setBrightness", boost::any(1.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    EXPECT_EQ(reply.getMsg(), "ElementID(Gain:g): unknown message type 'setBrightness'");
    reply = node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
}

// The input is kept next to the output because a run in place writes into it; afterwards both then
// show the same samples.
struct GainRun {
    Orvik::img<unsigned short> input;
    Orvik::img<unsigned short> output;
};

// The width comes from the first plane, so at least one is needed; an empty list throws at
// planes.at(0). The replies to the messages are dropped, so a refused message would show only in
// the samples.
GainRun runGain(const std::vector<NodeMessage>& messages, const std::vector<std::vector<uint16_t>>& planes,
            bool copyMark) {
    GainRun run;
    run.input = colourtest::makeImage(1, static_cast<int>(planes.at(0).size()), planes);
    colourtest::ImageSource source(run.input);
    GainCpuNode node(ElementIdHashedString("Gain", "g"), colourtest::engineAlignment(), colourtest::heap());
    for (const NodeMessage& m : messages)
        node.receiveMsg(m);
    node.inPort().connect(&source.out());
    node.inPort().setCopyMark(copyMark);
    node.process(nullptr, nullptr);
    run.output = node.outPort().getImage();
    return run;
}

TEST(GainCpuNode, WithoutMessagesTheGainIsOneStop) {
    // One stop doubles the samples: 1000 * 2 = 2000.
    const GainRun run = runGain({}, {{1000, 7}}, true);
    EXPECT_EQ(planeSamples(run.output, 0), (std::vector<uint16_t>{2000, 14}));
}

TEST(GainCpuNode, ColourPlanesScaledFurtherPlanesCarried) {
    colourtest::CaptureOutput& log = colourtest::capture();
    const std::vector<NodeMessage> gain = {NodeMessage("setGain", boost::any(-1.0)),
                                           NodeMessage("setImageDataOffsetValue", boost::any(256))};
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        const GainRun run = runGain(gain, {{1256, 256}, {2256, 0}, {65535, 100}, {1256, 9}}, copyMark);
        ASSERT_EQ(run.output.numPlanes(), 4);
        // A gain of -1 halves the distance to the offset of 256: (1256 - 256) * 0.5 + 256 = 756.
        // Samples below the offset move up towards it, so 0 gives 128 and 100 gives 178. For 65535
        // the result is 32895.5, which rounds to 32896.
        EXPECT_EQ(planeSamples(run.output, 0), (std::vector<uint16_t>{756, 256}));
        EXPECT_EQ(planeSamples(run.output, 1), (std::vector<uint16_t>{1256, 128}));
        EXPECT_EQ(planeSamples(run.output, 2), (std::vector<uint16_t>{32896, 178}));
        // Only the first three planes are scaled; the fourth must arrive unchanged in a new image
        // as well, where it has to be copied.
        EXPECT_EQ(planeSamples(run.output, 3), (std::vector<uint16_t>{1256, 9}));
        EXPECT_EQ(run.output[0].data() == run.input[0].data(), !copyMark);
    }
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Gain:g)::GainCpuNode processing 4x1x2, gain -1.000000"));

    // Three stops multiply by 8, so 10000 would give 80000 and is held at 65535.
    const GainRun one = runGain({NodeMessage("setGain", boost::any(3.0))}, {{10000, 1}}, true);
    EXPECT_EQ(planeSamples(one.output, 0), (std::vector<uint16_t>{65535, 8}));
}

TEST(GainCpuNode, ZeroGainCopiesOrTouchesNothing) {
    colourtest::CaptureOutput& log = colourtest::capture();
    const std::vector<NodeMessage> zero = {NodeMessage("setGain", boost::any(0.0))};
    const GainRun copied = runGain(zero, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}, true);
    ASSERT_EQ(copied.output.numPlanes(), 5);
    // The copy mark still calls for new storage, even though no sample changes. All five planes
    // have to be filled, not just the colour planes.
    EXPECT_NE(copied.output[0].data(), copied.input[0].data());
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(planeSamples(copied.output, p), planeSamples(copied.input, p));
    const GainRun inPlace = runGain(zero, {{1, 2}, {3, 4}, {5, 6}}, false);
    EXPECT_EQ(inPlace.output[2].data(), inPlace.input[2].data());
    EXPECT_EQ(planeSamples(inPlace.output, 2), (std::vector<uint16_t>{5, 6}));
    // The processing line is missing for both runs, which shows that a gain of 0 skips the scaling
    // and does not multiply by 1.
    EXPECT_FALSE(log.has(" DBG: ", "GainCpuNode processing"));
}

} // namespace
