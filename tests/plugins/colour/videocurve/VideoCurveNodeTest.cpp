/*
 * Tests the video curve first as numbers and tables, then inside the CPU node. Messages change the
 * node's settings and mark its table out of date, and the next process call rebuilds the table
 * before mapping the samples. The second test depends on its order, since each step starts from
 * the settings the previous one left.
 */
#include <gtest/gtest.h>

#include "plugins/colour/support/ColourTestSupport.h"
#include "plugins/colour/videocurve/VideoCurveCpuNode.h"
#include "plugins/colour/videocurve/VideoCurveKernel.h"

namespace {

using colourtest::planeSamples;

TEST(VideoCurveKernel, DefaultCurveBothWays) {
    const colour::VideoCurve curve(0.45, 4.5, 1.099);
    // x0 is where 4.5 * x and 1.099 * x^0.45 have equal slopes, b is the gap between them there,
    // and y0 is 4.5 * x0.
    EXPECT_DOUBLE_EQ(curve.x0, 0.018045106134948866);
    EXPECT_DOUBLE_EQ(curve.b, 0.09924808374221873);
    EXPECT_DOUBLE_EQ(curve.y0, 0.0812029776072699);
    std::vector<uint16_t> toVideo, toLinear;
    colour::buildVideoTable(curve, true, toVideo);
    colour::buildVideoTable(curve, false, toLinear);
    ASSERT_EQ(toVideo.size(), 65536u);
    EXPECT_EQ(toVideo[0], 0);
    EXPECT_EQ(toVideo[1], 5);
    EXPECT_EQ(toVideo[100], 450);
    EXPECT_EQ(toVideo[32768], 46220);
    // White becomes 1.099 - b = 0.99975, and 65535 times that is 65518.74, stored rounded as
    // 65519.
    EXPECT_EQ(toVideo[65535], 65519);
    EXPECT_EQ(toLinear[65535], 65535);
    // Below y0 the inverse divides by the black gain: 100 / 4.5 = 22.2, stored as 22.
    EXPECT_EQ(toLinear[100], 22);
}

TEST(VideoCurveCpuNode, MessagesRebuildTheTableLazily) {
    VideoCurveCpuNode node(ElementIdHashedString("VideoCurve", "v"), colourtest::engineAlignment(), colourtest::heap());
    EXPECT_TRUE(node.isTableOutOfDate());
    const Orvik::img<unsigned short> image = colourtest::makeImage(1, 2, {{100, 65535}, {1, 0}, {32768, 0}, {100, 7}});
    colourtest::ImageSource source(image);
    node.inPort().connect(&source.out());
    // Without the copy mark the node works in place, and the second process call would read
    // converted samples.
    node.inPort().setCopyMark(true);
    node.process(nullptr, nullptr);
    EXPECT_FALSE(node.isTableOutOfDate());
    // Every plane, the fourth included.
    EXPECT_EQ(planeSamples(node.outPort().getImage(), 0), (std::vector<uint16_t>{450, 65519}));
    EXPECT_EQ(planeSamples(node.outPort().getImage(), 2), (std::vector<uint16_t>{46220, 0}));
    // 7 * 4.5 = 31.5 is rounded up to 32.
    EXPECT_EQ(planeSamples(node.outPort().getImage(), 3), (std::vector<uint16_t>{450, 32}));

    // Sending the value already set is no change and keeps the table.
    EXPECT_FALSE(node.receiveMsg(NodeMessage("setConvertToVideo", boost::any(true))).isDataChanged());
    EXPECT_FALSE(node.isTableOutOfDate());
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setConvertToVideo", boost::any(false))).isDataChanged());
    EXPECT_TRUE(node.isTableOutOfDate());
    node.process(nullptr, nullptr);
    EXPECT_EQ(planeSamples(node.outPort().getImage(), 0), (std::vector<uint16_t>{22, 65535}));

    struct Case {
        const char* name;
        boost::any value;
        Node::MsgReturnType code;
        const char* text;
    };
    const Case cases[] = {
        {"setGamma", boost::any(1.0), Node::MsgInvalidData,
         "ElementID(VideoCurve:v): cannot process message: video gamma 1.0 leaves the curve undefined"},
        {"setBlackGain", boost::any(4), Node::MsgInvalidData, nullptr},
        {"setConvertToVideo", boost::any(1), Node::MsgInvalidData, nullptr},
        {"setWhiteGain", boost::any(1.1), Node::MsgHandled, ""},
        {"setSaturation", boost::any(1.0), Node::MsgUnknown,
         "ElementID(VideoCurve:v): unknown message type 'setSaturation'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeMsgResponse reply = node.receiveMsg(NodeMessage(c.name, c.value));
        EXPECT_EQ(reply.getResult(), c.code);
        if (c.text) {
            EXPECT_EQ(reply.getMsg(), c.text);
        }
    }
    // The refused messages left gamma and black gain alone; only the accepted white gain moved.
    EXPECT_EQ(node.getGamma(), 0.45);
    EXPECT_EQ(node.getBlackGain(), 4.5);
    EXPECT_EQ(node.getWhiteGain(), 1.1);
}

} // namespace
