/*
 * Runs the CPU paste node, which places an input image at an offset on a canvas filled with a
 * background colour, and compares the result sample by sample. Messages set the canvas size,
 * offsets and colours; runPaste() then connects a source, processes and returns the images, and
 * expectCanvas() works out what each canvas sample should be. Without a canvas size the output is
 * a copy of the input. The last test covers which messages count as a change and how a disabled
 * node passes its input through.
 */
#include "plugins/scaling/paste/PasteCpuNode.h"

#include <gtest/gtest.h>

#include "plugins/scaling/paste/PasteTestSupport.h"

namespace {

using pastetest::kSentinel;

struct PasteRun {
    Orvik::img<unsigned short> input;
    Orvik::img<unsigned short> output;
};

// The caller must send the node its settings beforehand. The metadata check is an EXPECT because
// gtest's ASSERT macros return without a value and so cannot be used in a function that returns
// one.
PasteRun runPaste(PasteCpuNode& node, const Orvik::img<unsigned short>& input) {
    pastetest::ImageSource source(input);
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    EXPECT_NE(node.outPort().getMetaData().getMetaDatum("frame"), nullptr);
    return PasteRun{input, node.outPort().getImage()};
}


void send(PasteCpuNode& node, const char* name, int value) { node.receiveMsg(NodeMessage(name, boost::any(value))); }

// Values start at 1, so an input sample cannot be mistaken for a background of 0.
int sample(int p, int r, int c) { return 1 + p * 1000 + r * 50 + c; }

TEST(PasteCpuNode, WithoutACanvasSizeTheOutputEqualsTheInputInANewBuffer) {
    PasteCpuNode node(ElementIdHashedString("Paste", "p"), pastetest::alignment(), pastetest::sentinelHeap());
    const Orvik::img<unsigned short> in = pastetest::makeImage(3, 5, 7, sample);
    const PasteRun run = runPaste(node, in);
    ASSERT_EQ(run.output.numPlanes(), 3);
    // Equal samples at a different address: the node copies even when there is nothing to place.
    EXPECT_NE(run.output[0].row(0), in[0].row(0));
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 7; ++c) EXPECT_EQ(run.output[p](r, c), sample(p, r, c));
}

// Every canvas sample is either the input's at its placed position or the plane's background, and
// none is left as allocated.
void expectCanvas(const Orvik::img<unsigned short>& out, int planes, int height, int width, int x, int y, int inRows,
                  int inCols, const std::vector<int>& background) {
    // A failed ASSERT leaves only this helper, so the caller's loop still goes on to its next
    // case. The sizes are checked first because the loops below index the image by the expected
    // ones.
    ASSERT_EQ(out.numPlanes(), planes);
    ASSERT_EQ(out.height(), height);
    ASSERT_EQ(out.width(), width);
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                // Subtracting the offset turns a canvas position into an input position. With an
                // offset of -4, -6, canvas row 0, column 0 comes from input row 6, column 4, which
                // is 305 in plane 0.
                const bool inside = r - y >= 0 && r - y < inRows && c - x >= 0 && c - x < inCols;
                const int expected = inside ? sample(p, r - y, c - x) : background[size_t(p)];
                ASSERT_EQ(out[p](r, c), expected) << "plane " << p << " row " << r << " column " << c;
                ASSERT_NE(out[p](r, c), kSentinel);
            }
}

TEST(PasteCpuNode, PlacesTheInputOnABackgroundCanvasAtOddSizesAndOffsets) {
    const struct {
        int width, height, x, y, rows, cols, planes;
    } cases[] = {
        {100, 50, -10, 20, 40, 40, 3},  // rows 20..49, columns 0..29 of the canvas
        {13, 7, 3, 2, 3, 5, 1},
        {9, 11, -4, -6, 17, 15, 5},     // larger than the canvas on every side
        {5, 3, 4, 2, 2, 2, 2},          // one pixel in the corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        PasteCpuNode node(ElementIdHashedString("Paste", "p"), pastetest::alignment(), pastetest::sentinelHeap());
        send(node, "setXSize", c.width);
        send(node, "setYSize", c.height);
        send(node, "setXOffset", c.x);
        send(node, "setYOffset", c.y);
        send(node, "setBgColorRed", 255);  // the sample value 255, not full intensity
        send(node, "setBgColorGreen", 65535);
        send(node, "setBgColorBlue", 7);
        const PasteRun run = runPaste(node, pastetest::makeImage(c.planes, c.rows, c.cols, sample));
        // Red, green and blue serve planes 0 to 2, and planes beyond those are filled with 0.
        // Images with fewer planes use just the leading entries.
        std::vector<int> background = {255, 65535, 7, 0, 0};
        expectCanvas(run.output, c.planes, c.height, c.width, c.x, c.y, c.rows, c.cols, background);
    }
}

TEST(PasteCpuNode, AnInputWhollyOutsideTheCanvasGivesTheBackgroundCanvas) {
    // The input is 5 columns wide and the canvas 11. At 20 it starts beyond the right edge, and at
    // -5 its last column falls on -1, just left of the canvas.
    for (const int x : {20, -5}) {
        PasteCpuNode node(ElementIdHashedString("Paste", "p"), pastetest::alignment(), pastetest::sentinelHeap());
        send(node, "setXSize", 11);
        send(node, "setYSize", 3);
        send(node, "setXOffset", x);
        send(node, "setBgColorGreen", 300);
        // Declared outside the macro because ASSERT_NO_THROW wraps its statement in a block, and
        // the result is needed after it.
        PasteRun run;
        ASSERT_NO_THROW(run = runPaste(node, pastetest::makeImage(2, 4, 5, sample)));
        // An input of zero rows and columns makes expectCanvas() expect background everywhere. Red
        // was not sent, so plane 0 stays at 0.
        expectCanvas(run.output, 2, 3, 11, 0, 100, 0, 0, {0, 300});
    }
}

TEST(PasteCpuNode, MessagesStoreChangedIntsAndHandTheRestToTheBase) {
    PasteCpuNode node(ElementIdHashedString("Paste", "p"), pastetest::alignment(), pastetest::sentinelHeap());
    node.outPort().setDirty(false);
    // All rows go to the same node in order, so whether a message counts as a change depends on
    // the rows before it. After 65541 has been stored as 5, sending 5 is no change, which shows
    // that the comparison uses the stored value.
    const struct {
        const char* name;
        boost::any value;
        Node::MsgReturnType code;
        bool changed;
    } cases[] = {
        {"setXSize", 0, Node::MsgHandled, false},  // the value it starts with
        {"setXSize", 640, Node::MsgHandled, true},
        {"setXSize", 640, Node::MsgHandled, false},
        {"setBgColorRed", 0, Node::MsgHandled, false},
        {"setBgColorRed", 65536 + 5, Node::MsgHandled, true},  // stored truncated to 16 bits: 5
        {"setBgColorRed", 5, Node::MsgHandled, false},
        {"setYOffset", 2.0, Node::MsgInvalidData, false},
        {"setBlendfactorAsPercent", 50, Node::MsgUnknown, false},
        {"disable", true, Node::MsgHandled, true},
    };
    for (const auto& c : cases) {
        const NodeMsgResponse reply = node.receiveMsg(NodeMessage(c.name, c.value));
        EXPECT_EQ(reply.getResult(), c.code) << c.name;
        EXPECT_EQ(reply.isDataChanged(), c.changed) << c.name;
    }
    EXPECT_EQ(node.getCanvasWidth(), 640);
    EXPECT_EQ(node.getBackground(0), 5);
    // The rejected double must leave the offset as it was.
    EXPECT_EQ(node.getYOffset(), 0);
    EXPECT_TRUE(node.isDisabled());
    // The exception text is taken from boost at run time, so the test does not depend on the
    // library's wording.
    EXPECT_EQ(node.receiveMsg(NodeMessage("setYOffset", boost::any(2.0))).getMsg(),
              "ElementID(Paste:p): invalid data type double in message 'setYOffset' (" +
                  std::string(boost::bad_any_cast().what()) + ").");

    const Orvik::img<unsigned short> in = pastetest::makeImage(1, 2, 2, sample);
    const PasteRun run = runPaste(node, in);  // disabled: the input itself
    // The same buffer must come out although a canvas width of 640 is set: disabling takes
    // precedence over the placement settings.
    EXPECT_EQ(run.output[0].row(0), in[0].row(0));
}

}  // namespace
