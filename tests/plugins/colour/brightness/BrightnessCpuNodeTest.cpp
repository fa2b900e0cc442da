/*
 * Checks the CPU brightness node in two steps: how messages change its stored values, and how
 * those values act on a frame. A changed value sets the flag in the reply and marks the output
 * port dirty, while a repeated or refused one leaves things as they were. For the frame, the
 * settings are sent first, then the source is connected, the copy mark set and process called, and
 * the result is read from the output port.
 */
#include <gtest/gtest.h>

#include "plugins/colour/brightness/BrightnessCpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(BrightnessCpuNode, MessagesStoreChangedValuesAndMarkTheNodeDirty) {
    colourtest::CaptureOutput& log = colourtest::capture();
    BrightnessCpuNode node(ElementIdHashedString("Brightness", "b"), colourtest::engineAlignment(), colourtest::heap());
    EXPECT_EQ(node.getBrightness(), 1.0);
    EXPECT_EQ(node.getImageDataOffset(), 0);

    // The port flag is reset before a message whose effect on it is checked; otherwise an earlier
    // change would still show.
    node.outPort().setDirty(false);
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("setBrightness", boost::any(2.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_EQ(node.getBrightness(), 2.0);
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Brightness:b)::BrightnessCpuNode set new brightness 2.000000"));

    node.outPort().setDirty(false);
    // Sending the stored value again is handled, not refused, but it must not trigger a new
    // computation downstream.
    reply = node.receiveMsg(NodeMessage("setBrightness", boost::any(2.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_FALSE(node.outPort().isDirty());

    reply = node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(256)));
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_EQ(node.getImageDataOffset(), 256);

    // An int where a double belongs: code 2 naming the held type and the message; nothing changes.
    reply = node.receiveMsg(NodeMessage("setBrightness", boost::any(3)));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    // Only the beginning is compared, since the text goes on after the bracket; rfind with
    // position 0 matches nowhere but at the start.
    EXPECT_EQ(reply.getMsg().rfind("ElementID(Brightness:b): invalid data type int in message 'setBrightness' (", 0),
              0u)
        << reply.getMsg();
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_EQ(node.getBrightness(), 2.0);

    reply = node.receiveMsg(NodeMessage("setSaturation", boost::any(3.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    EXPECT_EQ(reply.getMsg(), "ElementID(Brightness:b): unknown message type 'setSaturation'");

    // The brightness code does not need its own name for this; the message is handled and shows in
    // isDisabled.
    reply = node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
}

TEST(BrightnessCpuNode, ProcessesEveryPlaneAndLogsTheFrame) {
    colourtest::CaptureOutput& log = colourtest::capture();
    // Four planes of one row and two columns, each with its own samples, so that a skipped or
    // swapped plane is noticed.
    colourtest::ImageSource source(colourtest::makeImage(1, 2, {{1000, 40000}, {100, 256}, {0, 65535}, {300, 301}}));
    BrightnessCpuNode node(ElementIdHashedString("Brightness", "b"), colourtest::engineAlignment(), colourtest::heap());
    node.receiveMsg(NodeMessage("setBrightness", boost::any(2.0)));
    node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(256)));
    node.inPort().connect(&source.out());
    node.inPort().setCopyMark(true);
    node.process(nullptr, nullptr);
    const Orvik::img<unsigned short>& out = node.outPort().getImage();
    ASSERT_EQ(out.numPlanes(), 4);
    EXPECT_EQ(colourtest::planeSamples(out, 0), (std::vector<uint16_t>{1744, 65535}));
    // 100 lies 156 below the offset, which doubles to 312 below and clamps at 0; 256 is the offset
    // itself and does not move.
    EXPECT_EQ(colourtest::planeSamples(out, 1), (std::vector<uint16_t>{0, 256}));
    EXPECT_EQ(colourtest::planeSamples(out, 2), (std::vector<uint16_t>{0, 65535}));
    // The fourth plane is scaled like the others: 300 is 44 above the offset and becomes 256 + 88
    // = 344.
    EXPECT_EQ(colourtest::planeSamples(out, 3), (std::vector<uint16_t>{344, 346}));
    // The size is logged as planes x rows x columns.
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Brightness:b)::BrightnessCpuNode processing 4x1x2 brightness 2.000000"));
}

} // namespace
