/*
 * Drives the CPU node first through messages and then through whole frames. The message test
 * follows one node from its default of 3200 K through a change, a repeat and refused values, with
 * each step relying on the state before it. The frame test checks the samples that come out, both
 * for a new image and for writing in place, and then a case where the factors are 1.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/colortemperature/ColorTemperatureCpuNode.h"

namespace {

using colourtest::makeImage;
using colourtest::planeSamples;

TEST(ColorTemperatureCpuNode, MessagesLookUpOnceAndDisableReachesTheBase) {
    colourtest::CaptureOutput& log = colourtest::capture();
    ColorTemperatureCpuNode node(ElementIdHashedString("ColorTemperature", "t"), colourtest::engineAlignment(),
                                 colourtest::heap());
    EXPECT_EQ(node.getParameters().getTemperature(), 3200.0);
    EXPECT_EQ(node.getParameters().getFactors()[2], 2.951);
    // Cleared by hand so that the dirty mark seen below can only come from the message that
    // follows.
    node.outPort().setDirty(false);

    NodeMsgResponse reply = node.receiveMsg(NodeMessage("setColorTemperature", boost::any(3250.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_DOUBLE_EQ(node.getParameters().getFactors()[0], 1.55775);
    EXPECT_DOUBLE_EQ(node.getParameters().getFactors()[2], 2.90055);
    EXPECT_TRUE(log.has(" DBG: ", "ColorTemperatureCpuNode set new color temperature 3250.000000"));
    EXPECT_TRUE(log.has(" DBG: ", "ColorTemperatureCpuNode set new color temperature 3250.000000 to "
                                  "(1.557750,1.000000,2.900550)"));

    // The captured text still holds the lines of the first message, so it has to be emptied before
    // the absence of a new line can mean anything.
    log.clear();
    node.outPort().setDirty(false);
    // Repeating the stored temperature is handled without a change: the port stays clean and no
    // new lookup is logged.
    EXPECT_FALSE(node.receiveMsg(NodeMessage("setColorTemperature", boost::any(3250.0))).isDataChanged());
    EXPECT_FALSE(node.outPort().isDirty());
    EXPECT_FALSE(log.has(" DBG: ", "set new color temperature"));

    reply = node.receiveMsg(NodeMessage("setColorTemperature", boost::any(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(), "ElementID(ColorTemperature:t): cannot process message: color temperature nan is "
                              "not a finite number");
    // An int is refused although 3200 would be a valid temperature, since the value must hold
    // exactly a double. After this and the NaN, both the temperature and its factors must still be
    // those of 3250 K.
    reply = node.receiveMsg(NodeMessage("setColorTemperature", boost::any(3200)));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(node.getParameters().getTemperature(), 3250.0);
    EXPECT_DOUBLE_EQ(node.getParameters().getFactors()[0], 1.55775);

    EXPECT_TRUE(node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(16))).isDataChanged());
    // Unlike the image offset, a thread count is not a message this node knows.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setNumCpuThreads", boost::any(2))).getResult(), Node::MsgUnknown);
    // This is no colour temperature message, so it has to be passed on to the base class to take
    // effect.
    reply = node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
}

TEST(ColorTemperatureCpuNode, ScalesColourPlanesByTheFactors) {
    colourtest::CaptureOutput& log = colourtest::capture();
    // Both ways of writing must give the same samples.
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        ColorTemperatureCpuNode node(ElementIdHashedString("ColorTemperature", "t"), colourtest::engineAlignment(),
                                     colourtest::heap());
        // 3200 K: 1.5386, 1.0, 2.951.
        const colourtest::CpuFrame run =
            colourtest::runCpuFrame(node, makeImage(1, 2, {{1000, 60000}, {1000, 3}, {1000, 30000}, {5, 6}}), copyMark);
        ASSERT_EQ(run.error, "<nothing thrown>");
        const Orvik::img<unsigned short>& out = run.output;
        ASSERT_EQ(out.numPlanes(), 4);
        // Results are rounded and then held at the top of the range: 1000 * 1.5386 = 1538.6 gives
        // 1539, and 60000 * 1.5386 = 92316 gives 65535. The fourth plane has no factor and keeps
        // its 5 and 6.
        EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{1539, 65535}));
        EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{1000, 3}));
        EXPECT_EQ(planeSamples(out, 2), (std::vector<uint16_t>{2951, 65535}));
        EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{5, 6}));
    }
    // The size reads planes x height x width, and the planes are counted from 0, so channel 2 is
    // the one with the blue factor.
    EXPECT_TRUE(log.has(" DBG: ", "ColorTemperatureCpuNode processing color channel 2: 4x1x2 factor 2.951000"));

    // Below 0 K the factors are 1: with an offset the image stays as it is.
    ColorTemperatureCpuNode node(ElementIdHashedString("ColorTemperature", "t"), colourtest::engineAlignment(),
                                 colourtest::heap());
    node.receiveMsg(NodeMessage("setColorTemperature", boost::any(-100.0)));
    node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(256)));
    const colourtest::CpuFrame run =
        colourtest::runCpuFrame(node, makeImage(1, 2, {{0, 65535}, {256, 1000}, {7, 9}}), true);
    ASSERT_EQ(run.error, "<nothing thrown>");
    const Orvik::img<unsigned short>& same = run.output;
    // The 0 lies below the offset of 256 and must still come back as 0, not lifted to the offset.
    EXPECT_EQ(planeSamples(same, 0), (std::vector<uint16_t>{0, 65535}));
    EXPECT_EQ(planeSamples(same, 1), (std::vector<uint16_t>{256, 1000}));
    EXPECT_EQ(planeSamples(same, 2), (std::vector<uint16_t>{7, 9}));
}

} // namespace
