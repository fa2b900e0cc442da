/*
 * Drives NodeImgProcResize through its ports: settings go in as messages, an image arrives from a
 * connected source, process() runs and the out port is read. send(), run() and failure() wrap
 * these steps, so a test sets the node up and then asks for an image or for the text of the error.
 * Settings stay in the node between runs, and several tests rely on that by sending another
 * message and running again.
 */
#include "plugins/scaling/resize/NodeImgProcResize.h"

#include <gtest/gtest.h>

#include "../ScalingFixtures.h"
#include "../ScalingNodeFixtures.h"

namespace {

using scalingtest::Image16;

const ElementIdHashedString kId("ResampleByScale", "DownScaleProxy");

std::string idText() { return kId.toString(); }

// boost::any keeps the exact type it is given, so callers wrap text in std::string; a bare literal
// would arrive as const char*. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void send(NodeImgProcResize& node, const char* name, boost::any value)
{
    const NodeMsgResponse reply = node.receiveMsg(NodeMessage(name, value));
    ASSERT_EQ(Node::MsgHandled, reply.getResult()) << name << ": " << reply.getMsg();
}

// A frame of the size with every plane constant (cheap to make at full size).
Image16 flat(int planes, int rows, int cols, unsigned short value = 2000)
{
    Image16 im(planes, rows, cols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    // Plane p holds value + p, so planes that get mixed up show in the samples.
    for (int p = 0; p < planes; ++p) im[p].fill(static_cast<unsigned short>(value + p));
    return im;
}

// Each call connects a source of its own, because the previous one ended with its call. The
// metadatum check applies to every successful run, whether the node resamples, copies or is
// disabled.
Image16 run(NodeImgProcResize& node, const Image16& input)
{
    scalingtest::ImageSource source(input);
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    EXPECT_NE(nullptr, node.outPort().getMetaData().getMetaDatum("frame"));
    return node.outPort().getImage();
}

// Runs a node that is expected to throw and returns the text. The node remains usable, so a test
// can change a setting and call this again.
std::string failure(NodeImgProcResize& node, const Image16& input)
{
    scalingtest::ImageSource source(input);
    node.inPort().connect(&source.out());
    return scalingtest::thrownText([&] { node.process(nullptr, nullptr); });
}

TEST(NodeImgProcResize, InitialValues)
{
    NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), false);
    EXPECT_FALSE(node.isResampleMode());
    // The size before any message. The resample test that clears only the width relies on the 798.
    EXPECT_EQ(1140, node.getOutputWidth());
    EXPECT_EQ(798, node.getOutputHeight());
    EXPECT_EQ(0, node.getScaleNumerator());
    EXPECT_EQ(1, node.getScaleDenominator());
    EXPECT_EQ(0, node.getMethod());
    EXPECT_EQ(0, node.getNumCpuThreads());
    EXPECT_EQ("default", node.getThreadingModel());
    EXPECT_TRUE(node.canDisable());
    EXPECT_EQ(DataAccessReadOnly, node.getDataAccessPolicy());
}

TEST(NodeImgProcResize, ScaleSizes)
{
    // 2880 x 1620 at 1/2 gives 1440 x 810. With anamorph the height is halved once more, to 405,
    // and the width stays. With pad, 2/3 gives 1920 x 1080, and a border of 12 on each side makes
    // it 1944 x 1104.
    const struct {
        int num, den;
        bool anamorph, pad;
        int rows, cols;
    } cases[] = {{1, 2, false, false, 810, 1440}, {1, 2, true, false, 405, 1440}, {2, 3, false, true, 1104, 1944}};
    const Image16 input = flat(3, 1620, 2880);
    for (const auto& c : cases) {
        NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), false);
        send(node, "setMethod", 1);  // nearest neighbour keeps the large frames quick
        send(node, "setScaleFractionNumerator", c.num);
        send(node, "setScaleFractionDenominator", c.den);
        send(node, "setScaleAnamorph", c.anamorph);
        send(node, "setFor83DownSampling", c.pad);
        const Image16 out = run(node, input);
        EXPECT_EQ(c.rows, out.height());
        EXPECT_EQ(c.cols, out.width());
        if (!c.pad) continue;
        // The picture at row 12, column 12, 1080 x 1920; the border is zero.
        EXPECT_EQ(1920, node.getOutputWidth());
        EXPECT_EQ(1080, node.getOutputHeight());
        EXPECT_EQ(0, out[0](11, 500));
        EXPECT_EQ(2000, out[0](12, 12));
        // Last picture sample: row 12 + 1080 - 1, column 12 + 1920 - 1. The border starts one row
        // further.
        EXPECT_EQ(2002, out[2](1091, 1931));
        EXPECT_EQ(0, out[2](1092, 1931));
        EXPECT_EQ(0, out[1](500, 11));
        EXPECT_EQ(0, out[1](500, 1932));
    }
}

TEST(NodeImgProcResize, ResampleModeDerivesAndKeepsAMissingSide)
{
    NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), true);
    send(node, "setMethod", 1);
    // Width 0 asks for a derived width: 798 * 2880 / 1620 = 1418.67, cut to 1418.
    send(node, "setOutputImgWidth", 0);
    const Image16 out = run(node, flat(3, 1620, 2880));
    EXPECT_EQ(1418, out.width());
    EXPECT_EQ(798, out.height());
    // Another frame size keeps the derived width (bilinear: nearest neighbour cannot enlarge).
    send(node, "setMethod", 0);
    // Derived afresh, a square frame would give 798.
    EXPECT_EQ(1418, run(node, flat(3, 100, 100)).width());
}

TEST(NodeImgProcResize, RefusedInputsAndSizes)
{
    for (int planes : {1, 2, 6}) {
        NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), false);
        EXPECT_EQ("Processing failed in node " + idText() + "\n  - invalid number of colors",
                  failure(node, flat(planes, 4, 4)));
    }
    // With both sides 0 there is nothing to derive either one from. find() == 0 compares the start
    // of the text and leaves open what follows the colon.
    NodeImgProcResize empty(kId, scalingtest::nodeAlignment(), scalingtest::heap(), true);
    send(empty, "setOutputImgWidth", 0);
    send(empty, "setOutputImgHeight", 0);
    EXPECT_EQ(0u, failure(empty, flat(3, 8, 8)).find("Processing failed in node " + idText() +
                                                     "\n  - Failed to resample the image bilinearly: "));
    // A width derived from an outsized height lies beyond the int range.
    NodeImgProcResize tall(kId, scalingtest::nodeAlignment(), scalingtest::heap(), true);
    // The frame is 8 wide and 2 high, so the width would be 2000000000 * 8 / 2 = 8000000000, above
    // INT_MAX. The expected text shows the sizes as set, with the width still 0.
    send(tall, "setOutputImgWidth", 0);
    send(tall, "setOutputImgHeight", 2000000000);
    EXPECT_EQ("Processing failed in node " + idText() + "\n  - invalid output size for 0 x 2000000000",
              failure(tall, flat(3, 2, 8)));
    // The filter resamplers divide by the scale: an empty output side is refused, not filtered.
    send(empty, "setMethod", 3);
    EXPECT_EQ("Processing failed in node " + idText() + "\n  - could not resample hermite\n  - invalid resampling "
              "scale 0 x 0",
              failure(empty, flat(3, 8, 8)));
}

TEST(NodeImgProcResize, ZeroDenominatorIsRefused)
{
    NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), false);
    // Zero is refused when the message arrives, not at the next run, and the old denominator 1
    // stays in force.
    const NodeMsgResponse reply = node.receiveMsg(NodeMessage("setScaleFractionDenominator", 0));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_EQ(idText() + ": cannot process message: invalid scale fraction denominator 0", reply.getMsg());
    EXPECT_EQ(1, node.getScaleDenominator());
}

TEST(NodeImgProcResize, MethodMessages)
{
    NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), false);
    const struct {
        const char* name;
        int method;
    } names[] = {{"NN", 1}, {"bilinear", 0}, {"cspline", 13}, {"bicubic", 2}};
    for (const auto& n : names) {
        send(node, "setMethodByName", std::string(n.name));
        EXPECT_EQ(n.method, node.getMethod()) << n.name;
    }
    // Names are case-sensitive. The loop ended on bicubic, so a method of 2 below shows that a
    // refused name changes nothing.
    const NodeMsgResponse reply = node.receiveMsg(NodeMessage("setMethodByName", std::string("Bicubic")));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_EQ(idText() + ": cannot process message: unknown resampling method 'Bicubic'", reply.getMsg());
    EXPECT_EQ(2, node.getMethod());
    const NodeMsgResponse wrong = node.receiveMsg(NodeMessage("setMethodByName", 3));
    EXPECT_EQ(Node::MsgInvalidData, wrong.getResult());
    EXPECT_NE(std::string::npos, wrong.getMsg().find("invalid data type int in message 'setMethodByName'"));
    EXPECT_EQ(Node::MsgUnknown, node.receiveMsg(NodeMessage("setGain", 1.0)).getResult());

    // An unknown method is stored; the next run that resamples fails on it.
    send(node, "setMethod", 15);
    send(node, "setScaleFractionNumerator", 1);
    send(node, "setScaleFractionDenominator", 2);
    EXPECT_EQ("Processing failed in node " + idText() +
                  "\n  -  could not resize\n  -  undefined resizing method. Please send a \"setMethod\" message",
              failure(node, flat(3, 8, 8)));
    // Scale 1 copies, whatever the method.
    send(node, "setScaleFractionNumerator", 3);
    send(node, "setScaleFractionDenominator", 3);
    const Image16 in = scalingtest::makeImage(3, 5, 7, scalingtest::noise);
    EXPECT_TRUE(scalingtest::samePixels(in, run(node, in)));
}

TEST(NodeImgProcResize, ChangesWhileDisabledAreStoredSilently)
{
    NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), false);
    send(node, "disable", true);
    // The value is stored, but the reply reports no changed data, as the output of a disabled node
    // does not depend on it.
    const NodeMsgResponse reply = node.receiveMsg(NodeMessage("setMethod", 1));
    EXPECT_EQ(Node::MsgHandled, reply.getResult());
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_EQ(1, node.getMethod());
    const Image16 in = flat(3, 6, 6);
    // Disabled, the node hands on the very planes of the input. The addresses can match only
    // because copies of an Image16 share their sample memory.
    EXPECT_EQ(in[0].data(), run(node, in)[0].data());
    send(node, "disable", false);
    send(node, "setScaleFractionNumerator", 1);
    send(node, "setScaleFractionDenominator", 2);
    // 6 * 1/2: the settings take effect once the node is enabled again.
    EXPECT_EQ(3, run(node, in).width());
    // Threading settings are stored and mark the node whatever its state.
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setNumCpuThreads", 4)).isDataChanged());
    EXPECT_FALSE(node.receiveMsg(NodeMessage("setNumCpuThreads", 4)).isDataChanged());
}

TEST(NodeImgProcResize, PlanesBeyondTheThirdAreZero)
{
    for (int planes : {4, 5}) {
        NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), false);
        send(node, "setMethod", 1);
        send(node, "setScaleFractionNumerator", 1);
        send(node, "setScaleFractionDenominator", 2);
        const Image16 out = run(node, flat(planes, 10, 14, 3000));
        ASSERT_EQ(planes, out.numPlanes());
        // 10 x 14 at 1/2 is 5 x 7, 35 samples. The input planes from the fourth on hold 3003 and
        // up, so zeros there cannot come from the source.
        EXPECT_EQ(scalingtest::Values(35, 3000), scalingtest::values(out[0]));
        for (int p = 3; p < planes; ++p) EXPECT_EQ(scalingtest::Values(35, 0), scalingtest::values(out[p]));
    }
}

TEST(NodeImgProcResize, AreaOfInterestAndEveryThreadCount)
{
    const Image16 in = scalingtest::makeImage(3, 30, 40, scalingtest::noise);
    for (int method : {0, 1, 2, 4, 12}) {
        // Filled by the run with one thread, which therefore has to come first in the list; the
        // other counts are compared with it. 33 threads are more than the 15 output rows.
        Image16 want;
        for (int threads : {1, 2, 3, 8, 33}) {
            NodeImgProcResize node(kId, scalingtest::nodeAlignment(), scalingtest::heap(), false);
            send(node, "setMethod", method);
            send(node, "setScaleFractionNumerator", 1);
            send(node, "setScaleFractionDenominator", 2);
            send(node, "setNumCpuThreads", threads);
            send(node, "setThreadingModel", std::string("pthread-pool"));
            // First row 2, 20 rows, first column 4, 30 columns, inside the 30 x 40 input.
            send(node, "setInputAOI", Orvik::AOI(2, 20, 4, 30));
            const Image16 out = run(node, in);
            // The size comes from the whole input, the samples from the area.
            ASSERT_EQ(20, out.width());
            ASSERT_EQ(15, out.height());
            if (threads == 1)
                want = out;
            else
                EXPECT_TRUE(scalingtest::samePixels(want, out)) << method << " " << threads;
        }
    }
}

}  // namespace
