/*
 * Runs the CPU overlay node on small generated images and compares each output sample with a blend
 * computed separately in the test. The Overlay fixture wraps one node: messages set the blend
 * factor and offsets, then run() connects one or two image sources, processes and returns the
 * output image. The output has the size of the first input, and the second is blended in only
 * where its shifted rectangle covers it. Further tests cover a single input, no input, and the
 * replies to messages.
 */
#include "plugins/scaling/paste/OverlayCpuNode.h"

#include <gtest/gtest.h>

#include "plugins/scaling/paste/PasteTestSupport.h"

namespace {

using pastetest::kSentinel;

// Within a 5 x 7 image each plane and position gets its own value, so a shifted row, column or
// plane shows up as a mismatch.
int first(int p, int r, int c) { return 2001 + p * 3000 + r * 40 + c; }
int second(int p, int r, int c) { return 1000 + p * 7000 + r * 10 + c * 3; }

struct Overlay {
    OverlayCpuNode node{ElementIdHashedString("Overlay", "o"), pastetest::alignment(), pastetest::sentinelHeap()};
    void send(const char* name, int value) { node.receiveMsg(NodeMessage(name, boost::any(value))); }
    // A null image leaves that port unconnected. The sources are destroyed on return, so an
    // Overlay serves for one run and each case builds a new one.
    Orvik::img<unsigned short> run(const Orvik::img<unsigned short>* a, const Orvik::img<unsigned short>* b) {
        std::unique_ptr<pastetest::ImageSource> s0, s1;
        if (a != nullptr) {
            s0.reset(new pastetest::ImageSource(*a, "zero", 0));
            node.inPort0().connect(&s0->out());
        }
        if (b != nullptr) {
            s1.reset(new pastetest::ImageSource(*b, "one", 1));
            node.inPort1().connect(&s1->out());
        }
        node.process(nullptr, nullptr);
        return node.outPort().getImage();
    }
};

// Weights the second input by b and the first by 1 - b, then rounds half up and clips to 16 bits.
// With b = 1.5 the first input's weight is -0.5: samples 1000 and 2001 give 1500 - 1000.5 = 499.5,
// hence 500.
int blended(int s1, int o, double b) {
    const double v = s1 * b + o * (1.0 - b);
    return v < 0 ? 0 : v >= 65535.5 ? 65535 : int(v + 0.5);
}

TEST(OverlayCpuNode, BlendsTheSecondInputWhereItLiesAtOddSizes) {
    // The offsets place the top left corner of the second image in coordinates of the first. In
    // the first case its 3 rows and 4 columns cover rows 1 to 3 and columns 2 to 5; in the second,
    // negative offsets leave rows 0 to 3 and columns 0 to 1 covered.
    const struct {
        int percent, x, y, planes0, planes1, rows1, cols1;
    } cases[] = {
        {50, 2, 1, 3, 3, 3, 4},
        {100, -1, -2, 3, 1, 6, 3},  // one plane blended into all three
        {0, 3, 2, 1, 3, 2, 2},      // three planes, all from the one plane of in0
        {150, 0, 0, 2, 2, 9, 11},   // larger than in0; sums clipped
        {50, 7, 0, 3, 3, 2, 2},     // wholly outside: a copy of in0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << "% at " << c.x << "," << c.y);
        Overlay o;
        o.send("setBlendfactorAsPercent", c.percent);
        o.send("setXOffset", c.x);
        o.send("setYOffset", c.y);
        const Orvik::img<unsigned short> a = pastetest::makeImage(c.planes0, 5, 7, first);
        const Orvik::img<unsigned short> b = pastetest::makeImage(c.planes1, c.rows1, c.cols1, second);
        const Orvik::img<unsigned short> out = o.run(&a, &b);
        const int planes = std::max(c.planes0, c.planes1);
        ASSERT_EQ(out.numPlanes(), planes);
        ASSERT_EQ(out.height(), 5);
        ASSERT_EQ(out.width(), 7);
        for (int p = 0; p < planes; ++p)
            for (int r = 0; r < 5; ++r)
                for (int col = 0; col < 7; ++col) {
                    // An image with fewer planes than the output supplies its last plane for the
                    // remaining ones, which is what the min does here and for the second input
                    // below.
                    const int base = first(std::min(p, c.planes0 - 1), r, col);
                    const int r1 = r - c.y, c1 = col - c.x;
                    const bool covered = r1 >= 0 && r1 < c.rows1 && c1 >= 0 && c1 < c.cols1;
                    const int expected =
                        covered ? blended(second(std::min(p, c.planes1 - 1), r1, c1), base, c.percent / 100.0) : base;
                    ASSERT_EQ(out[p](r, col), expected) << p << " " << r << " " << col;
                    ASSERT_NE(out[p](r, col), kSentinel);
                }
        // The output must carry the metadata of both inputs, even in the case where the second
        // image covers no pixel.
        EXPECT_NE(o.node.outPort().getMetaData().getMetaDatum("zero"), nullptr);
        EXPECT_NE(o.node.outPort().getMetaData().getMetaDatum("one"), nullptr);
    }
    // Ties the helper to a figure worked by hand: 500 + 1000.5 = 1500.5 rounds up to 1501.
    EXPECT_EQ(blended(1000, 2001, 0.5), 1501);
}

TEST(OverlayCpuNode, OneInputConnectedGivesACopyOfIt) {
    const Orvik::img<unsigned short> a = pastetest::makeImage(3, 2, 3, first);
    for (const bool onlyFirst : {true, false}) {
        Overlay o;
        const Orvik::img<unsigned short> out = onlyFirst ? o.run(&a, nullptr) : o.run(nullptr, &a);
        ASSERT_EQ(out.numPlanes(), 3);
        // Different row addresses prove that the node filled a buffer of its own instead of
        // passing the input's on.
        EXPECT_NE(out[0].row(0), a[0].row(0));
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_EQ(out[p](r, c), first(p, r, c));
        EXPECT_EQ(o.node.outPort().getMetaData().getMetaDatum(onlyFirst ? "zero" : "one") != nullptr, true);
        EXPECT_EQ(o.node.outPort().getMetaData().getMetaDatum(onlyFirst ? "one" : "zero"), nullptr);
    }
    Overlay none;
    EXPECT_THROW(none.run(nullptr, nullptr), ErrorValue);
}

TEST(OverlayCpuNode, Messages) {
    Overlay o;
    EXPECT_EQ(o.node.getBlendFactor(), 0.5);
    // The dirty mark is cleared first so that the next checks can tell which message sets it. The
    // factor starts at 0.5, so sending 50 changes nothing and must leave the port unmarked.
    o.node.outPort().setDirty(false);
    EXPECT_FALSE(o.node.receiveMsg(NodeMessage("setBlendfactorAsPercent", boost::any(50))).isDataChanged());
    EXPECT_FALSE(o.node.outPort().isDirty());
    EXPECT_TRUE(o.node.receiveMsg(NodeMessage("setBlendfactorAsPercent", boost::any(150))).isDataChanged());
    EXPECT_TRUE(o.node.outPort().isDirty());
    EXPECT_EQ(o.node.getBlendFactor(), 1.5);
    // A numeric string is not parsed: the offset has to arrive as an int.
    EXPECT_EQ(o.node.receiveMsg(NodeMessage("setXOffset", boost::any(std::string("3")))).getResult(),
              Node::MsgInvalidData);
    const NodeMsgResponse unknown = o.node.receiveMsg(NodeMessage("setXSize", boost::any(3)));
    EXPECT_EQ(unknown.getResult(), Node::MsgUnknown);
    EXPECT_EQ(unknown.getMsg(), "ElementID(Overlay:o): unknown message type 'setXSize'");
}

}  // namespace
