/*
 * Runs a BayerProxyCpuNode on synthetic mosaics and compares the reduced images, message replies
 * and error texts with expected ones. An ImageSource holds the finished input on its output port,
 * so a test sends the node its settings, connects the ports and calls process() directly, without
 * a graph. run() wraps that sequence for the image tests, while processError() does so for
 * failures and turns a thrown error into text. Mosaics built with at() encode the coordinates in
 * the sample values, so a wrong output value tells which input sample was read.
 */
#include "plugins/bayer/proxy/BayerProxyCpuNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/MemoryManager.h"
#include "nodegraph/NodeImgProcRoot.h"

namespace {

using Image16 = Orvik::img<unsigned short>;

const Vexa::Memory::MemAllocator* heap() {
    // Function-local static, so the allocator outlives the images that tests still hold after the
    // node and source are gone.
    static const Vexa::Memory::StandardMemAllocator allocator;
    return &allocator;
}
Orvik::ImgAlignment alignment() { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }

class ImageSource : public NodeImgProcRootMonadic {
public:
    explicit ImageSource(const Image16& image)
        : NodeImgProcRootMonadic(ElementIdHashedString("Source", "src"), alignment(), heap()) {
        getOutPortAt(0)->setImage(image);
        getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
    }
    void process(NodePortOut*, FrameInfo*) override {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
    NodePortOutImg& out() { return *getOutPortAt(0); }
};

// Fills each plane from value(y, x) and adds 1000 per plane, so a result read from plane 1 differs
// from the plane 0 sample at the same position. Values must stay within 0 to 65535, since the cast
// wraps larger ones.
Image16 mosaic(int rows, int cols, const std::function<int(int, int)>& value, int planes = 1) {
    Image16 image(planes, rows, cols, alignment(), *heap());
    for (int p = 0; p < planes; ++p)
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) image[p](y, x) = static_cast<unsigned short>(value(y, x) + 1000 * p);
    return image;
}

const ElementIdHashedString kId("BayerProxy", "px");

Image16 run(const Image16& input, const char* method, int factor) {
    ImageSource source(input);
    BayerProxyCpuNode node(kId, alignment(), heap());
    // Non-fatal checks are needed here because googletest's ASSERT macros only work in functions
    // returning void.
    EXPECT_EQ(Node::MsgHandled, node.receiveMsg(NodeMessage("Method", std::string(method))).getResult());
    EXPECT_EQ(Node::MsgHandled, node.receiveMsg(NodeMessage("Factor", factor)).getResult());
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    EXPECT_NE(nullptr, node.outPort().getMetaData().getMetaDatum("frame"));
    return node.outPort().getImage();
}

// Unique per position while x stays below 100: (3, 4) gives 304.
int at(int y, int x) { return y * 100 + x; }

TEST(BayerProxyCpuNode, NearestNeighbourCopiesInputQuads) {
    const struct {
        int rows, cols, factor;
    } cases[] = {{7, 9, 1}, {8, 12, 2}, {12, 13, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        const Image16 out = run(mosaic(c.rows, c.cols, at, 2), "NN", c.factor);
        ASSERT_EQ(1, out.numPlanes());
        const int h = c.rows / c.factor, w = c.cols / c.factor;
        ASSERT_EQ(h, out.height());
        ASSERT_EQ(w, out.width());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only complete 2 x 2 output quads are filled. A 7 x 9 image at factor 1 keeps its
                // size, but row 6 and column 8 are expected to be 0.
                const bool reached = y < h - h % 2 && x < w - w % 2;
                // An output quad comes from the input quad at factor times its position, and the
                // low bit keeps the place inside the quad. At factor 3, output row 3 reads input
                // row 3 * 2 + 1 = 7, still an odd row, so the colour phase is kept.
                const int want = reached ? at(c.factor * (y & ~1) + (y & 1), c.factor * (x & ~1) + (x & 1)) : 0;
                ASSERT_EQ(want, out[0](y, x)) << y << "," << x;
            }
    }
}

TEST(BayerProxyCpuNode, ReduceAveragesSamePhaseBlocks) {
    // Factor 2 on 4 x 4: (0,0) from (0,0),(0,2),(2,0),(2,2); (1,1) from (1,1),(1,3),(3,1),(3,3).
    const int v[4][4] = {{1, 10, 2, 20}, {100, 7, 200, 8}, {3, 30, 5, 40}, {300, 9, 400, 11}};
    Image16 out = run(mosaic(4, 4, [&](int y, int x) { return v[y][x]; }), "reduce", 2);
    ASSERT_EQ(2, out.height());
    ASSERT_EQ(2, out.width());
    // The sum is 11, so the expected 2 also pins down truncation; rounding would give 3.
    EXPECT_EQ((1 + 2 + 3 + 5) / 4, out[0](0, 0));
    EXPECT_EQ((10 + 20 + 30 + 40) / 4, out[0](0, 1));
    EXPECT_EQ((100 + 200 + 300 + 400) / 4, out[0](1, 0));
    EXPECT_EQ((7 + 8 + 9 + 11) / 4, out[0](1, 1));

    // Factor 3: nine same-phase values summed and divided by 9, truncated; large values stay exact.
    out = run(mosaic(6, 6, [](int y, int x) { return 60000 + y * 7 + x; }), "reduce", 3);
    ASSERT_EQ(2, out.height());
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            // For (0,0) the rows and columns 0, 2 and 4 sum to 540144, which gives 60016. The sum
            // is far above 65535, so a 16-bit accumulator would fail here.
            int sum = 0;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) sum += 60000 + (2 * i + a) * 7 + (2 * j + b);
            EXPECT_EQ(sum / 9, out[0](a, b)) << a << "," << b;
        }
}

TEST(BayerProxyCpuNode, OutputSizes) {
    const struct {
        int factor, rows, cols;
    } cases[] = {{3, 540, 960}, {2, 810, 1440}};
    for (const auto& c : cases) {
        const Image16 out = run(mosaic(1620, 2880, [](int, int) { return 5; }), "NN", c.factor);
        EXPECT_EQ(c.rows, out.height());
        EXPECT_EQ(c.cols, out.width());
    }
}

TEST(BayerProxyCpuNode, Messages) {
    BayerProxyCpuNode node(kId, alignment(), heap());
    EXPECT_EQ(0, node.getMethod());
    EXPECT_EQ(2, node.getFactor());
    // Cleared first so that the dirty flag seen later can only come from the messages.
    node.outPort().setDirty(false);

    // 2 is already the factor, so the message is handled but reports no change and leaves the port
    // clean.
    NodeMsgResponse r = node.receiveMsg(NodeMessage("Factor", 2));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_FALSE(r.isDataChanged());
    EXPECT_FALSE(node.outPort().isDirty());

    r = node.receiveMsg(NodeMessage("Method", std::string("reduce")));
    EXPECT_TRUE(r.isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_EQ(1, node.getMethod());

    // Method names are case-sensitive: "NN" is accepted elsewhere, while "nn" is refused and the
    // method set before stays.
    r = node.receiveMsg(NodeMessage("Method", std::string("nn")));
    EXPECT_EQ(Node::MsgInvalidData, r.getResult());
    EXPECT_EQ("ElementID(BayerProxy:px): cannot process message: invalid method 'nn'", r.getMsg());
    EXPECT_EQ(1, node.getMethod());

    r = node.receiveMsg(NodeMessage("Factor", 2.0));
    EXPECT_EQ(Node::MsgInvalidData, r.getResult());
    EXPECT_EQ(0u, r.getMsg().find("ElementID(BayerProxy:px): invalid data type ")) << r.getMsg();
    EXPECT_NE(std::string::npos, r.getMsg().find(" in message 'Factor' (")) << r.getMsg();
    EXPECT_EQ(2, node.getFactor());

    r = node.receiveMsg(NodeMessage("Pattern", std::string("RGGB")));
    EXPECT_EQ(Node::MsgUnknown, r.getResult());
    EXPECT_EQ("ElementID(BayerProxy:px): unknown message type 'Pattern'", r.getMsg());
}

TEST(BayerProxyCpuNode, DisabledNodeHandsOnItsInput) {
    const Image16 input = mosaic(8, 8, at);
    ImageSource source(input);
    BayerProxyCpuNode node(kId, alignment(), heap());
    const NodeMsgResponse r = node.receiveMsg(NodeMessage("disable", true));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_EQ(DataAccessPropagate, node.inPort().getDataAccessPolicy());
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    // Equal data pointers show that the same buffer is handed on, which equal sample values alone
    // would not.
    EXPECT_EQ(input[0].data(), node.outPort().getImage()[0].data());
    node.receiveMsg(NodeMessage("disable", false));
    EXPECT_EQ(DataAccessReadOnly, node.inPort().getDataAccessPolicy());
}

std::string processError(const char* method, int factor) {
    ImageSource source(mosaic(8, 8, at));
    BayerProxyCpuNode node(kId, alignment(), heap());
    node.receiveMsg(NodeMessage("Method", std::string(method)));
    node.receiveMsg(NodeMessage("Factor", factor));
    node.inPort().connect(&source.out());
    try {
        node.process(nullptr, nullptr);
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

TEST(BayerProxyCpuNode, ProcessErrors) {
    const std::string prefix = std::string("Processing failed in node ElementID(BayerProxy:px)") +
                               ErrorValue::kPrependSeparator;
    EXPECT_EQ(prefix + "method filter not yet implemented", processError("filter", 2));
    // The text names the factor, so the bad value got past the message and was refused only in
    // process().
    EXPECT_EQ(prefix + "invalid factor 0", processError("NN", 0));
    EXPECT_EQ(prefix + "invalid factor -2", processError("reduce", -2));
    // A factor beyond the image gives an empty output, not an error.
    EXPECT_EQ("<nothing thrown>", processError("reduce", 9));
}

} // namespace
