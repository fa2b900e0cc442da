/*
 * Repairs marked pixels of a Bayer mosaic through the CPU node and checks what comes out and what
 * the node replies. A test connects the out port of an ImageSource to the node's in port, calls
 * process with null arguments and reads the node's out port. Messages sent before that choose the
 * method, the pattern or the bypass, and the reply tells whether the data changed. The mosaic from
 * fixture is laid out so that different repair modes give different values at one marked site.
 */
#include "plugins/bayer/deadpixel/BayerDeadPixelCpuNode.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/MemoryManager.h"
#include "nodegraph/NodeImgProcRoot.h"

namespace {

using Image16 = Orvik::img<unsigned short>;

// The function-local static lives until the program ends, so images and nodes may hold this
// pointer for as long as they exist.
const Vexa::Memory::MemAllocator* heap() {
    static const Vexa::Memory::StandardMemAllocator allocator;
    return &allocator;
}
Orvik::ImgAlignment alignment() { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }

// A root node handing on the image it was given, with the metadata datum "frame" = 7.
class ImageSource : public NodeImgProcRootMonadic {
public:
    explicit ImageSource(const Image16& image)
        : NodeImgProcRootMonadic(ElementIdHashedString("Source", "src"), alignment(), heap()) {
        // Image and datum go onto the port here because process does nothing; the source can be
        // read as soon as it is built.
        getOutPortAt(0)->setImage(image);
        getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
    }
    void process(NodePortOut*, FrameInfo*) override {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
    NodePortOutImg& out() { return *getOutPortAt(0); }
};

// 20 x 20 mosaic, GRBG: blue sites 60000 except the four diagonal neighbours of the red (8,9), which
// are 0; red sites 100; green 1000; (8,9) marked. The closest-to-mean modes repair (8,9) to 100 from
// its reds; the colour-difference median gives a negative value, clamped to 0.
Image16 fixture() {
    Image16 image(1, 20, 20, alignment(), *heap());
    // Odd row with even column is blue, even row with odd column is red, the rest green: (9, 12)
    // gets 60000, (8, 9) gets 100 and (8, 8) gets 1000.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image[0](y, x) = (y & 1) == 1 && (x & 1) == 0 ? 60000 : ((y & 1) == 0 && (x & 1) == 1 ? 100 : 1000);
    // These four are blue sites that the loop above has just set to 60000, so the zeros have to be
    // written after it.
    for (int y : {7, 9})
        for (int x : {8, 10}) image[0](y, x) = 0;
    image[0](8, 9) = 65535;
    return image;
}

struct Run {
    Image16 input, output;
    const MetaDatum* frame = nullptr;
};

// Both names come back in the error texts below as ElementID(BayerDeadPixel:dp).
const ElementIdHashedString kId("BayerDeadPixel", "dp");

TEST(BayerDeadPixelCpuNode, RepairsByTheCurrentModeIntoANewOnePlaneImage) {
    const struct {
        const char* method;
        int want;
    } cases[] = {{nullptr, 100}, {"MarkDeadPixel", 100}, {"ElvonStatic", 100}, {"K31Static", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method ? c.method : "default");
        const Image16 input = fixture();
        ImageSource source(input);
        // A new node per case, so the method chosen in one case cannot carry over into the next.
        BayerDeadPixelCpuNode node(kId, alignment(), heap());
        // Null sends no message: the first case runs the mode a fresh node starts with and wants
        // the same 100 as ElvonStatic.
        if (c.method) {
            ASSERT_EQ(Node::MsgHandled, node.receiveMsg(NodeMessage("method", std::string(c.method))).getResult());
        }
        // The source is declared before the node and so destroyed after it; the connected port
        // exists for the node's whole life.
        node.inPort0().connect(&source.out());
        node.process(nullptr, nullptr);
        const Image16& out = node.outPort().getImage();
        ASSERT_EQ(1, out.numPlanes());
        ASSERT_EQ(20, out.height());
        ASSERT_EQ(20, out.width());
        // With a shared buffer the repair would be written into the caller's input.
        EXPECT_NE(input[0].data(), out[0].data());
        EXPECT_EQ(c.want, out[0](8, 9));
        EXPECT_EQ(65535, input[0](8, 9)); // the input is only read
        // An unmarked blue site outside the four zeroed ones keeps its value.
        EXPECT_EQ(60000, out[0](9, 12));
        const MetaDatum* frame = node.outPort().getMetaData().getMetaDatum("frame");
        // ASSERT leaves the test on null, which the next line would dereference.
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(7, boost::any_cast<int>(frame->getValue()));
    }
}

TEST(BayerDeadPixelCpuNode, DisabledNodeHandsOnTheInputItself) {
    const Image16 input = fixture();
    ImageSource source(input);
    BayerDeadPixelCpuNode node(kId, alignment(), heap());
    // Cleared first, so that the dirty flag checked below can come only from the message.
    node.outPort().setDirty(false);
    NodeMsgResponse r = node.receiveMsg(NodeMessage("disable", true));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_TRUE(r.isDataChanged());
    EXPECT_TRUE(r.isDataAccessPolicyChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    // The policy follows the switch: propagate while disabled, when the out port hands on the
    // input's own image, and read-only again once enabled.
    EXPECT_EQ(DataAccessPropagate, node.inPort0().getDataAccessPolicy());
    // Sending the value already in force is handled but reports no change.
    r = node.receiveMsg(NodeMessage("disable", true));
    EXPECT_FALSE(r.isDataChanged());

    node.inPort0().connect(&source.out());
    node.process(nullptr, nullptr);
    // Equal pointers prove that nothing was copied, so the marked pixel is still in the output.
    EXPECT_EQ(input[0].data(), node.outPort().getImage()[0].data());
    EXPECT_NE(nullptr, node.outPort().getMetaData().getMetaDatum("frame"));

    r = node.receiveMsg(NodeMessage("disable", false));
    EXPECT_TRUE(r.isDataChanged());
    EXPECT_TRUE(r.isDataAccessPolicyChanged());
    EXPECT_EQ(DataAccessReadOnly, node.inPort0().getDataAccessPolicy());
    EXPECT_FALSE(node.isDisabled());
}

TEST(BayerDeadPixelCpuNode, MessagesGoToTheModelThenTheBase) {
    BayerDeadPixelCpuNode node(kId, alignment(), heap());
    node.outPort().setDirty(false);
    // Pattern text is accepted in lower case and read back in upper case.
    NodeMsgResponse r = node.receiveMsg(NodeMessage("pattern", std::string("rggb")));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_EQ("RGGB", node.getPattern());

    node.outPort().setDirty(false);
    // Method names, unlike patterns, must match in case. The refusal leaves mode 1 in force and
    // the out port not dirty.
    r = node.receiveMsg(NodeMessage("method", std::string("elvonstatic")));
    EXPECT_EQ(Node::MsgInvalidData, r.getResult());
    EXPECT_EQ("ElementID(BayerDeadPixel:dp): cannot process message: invalid method 'elvonstatic'", r.getMsg());
    EXPECT_FALSE(node.outPort().isDirty());
    EXPECT_EQ(1, node.getMode());

    r = node.receiveMsg(NodeMessage("threshold", 3));
    EXPECT_EQ(Node::MsgUnknown, r.getResult());
    EXPECT_EQ("ElementID(BayerDeadPixel:dp): unknown message type 'threshold'", r.getMsg());

    // The value is held as an int, and an int is not taken for a bool even though 1 would convert
    // in plain C++.
    r = node.receiveMsg(NodeMessage("disable", 1));
    EXPECT_EQ(Node::MsgInvalidData, r.getResult());
    // A find result of 0 means the text starts with this prefix; what follows is left open.
    EXPECT_EQ(0u, r.getMsg().find("ElementID(BayerDeadPixel:dp): invalid data type ")) << r.getMsg();
    EXPECT_FALSE(node.isDisabled());
}

TEST(BayerDeadPixelCpuNode, ProcessErrorsNameTheNode) {
    // Braces are needed: with parentheses this line would declare a function instead of an object.
    ImageSource source{Image16()};
    BayerDeadPixelCpuNode node(kId, alignment(), heap());
    node.inPort0().connect(&source.out());
    try {
        node.process(nullptr, nullptr);
        FAIL() << "nothing thrown";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(std::string("Processing failed in node ElementID(BayerDeadPixel:dp)") + ErrorValue::kPrependSeparator +
                      "input image is empty",
                  e.getMsg());
    }
}

TEST(BayerDeadPixelCpuNode, ImageWithinTheBorderComesOutUnchanged) {
    Image16 input(1, 10, 14, alignment(), *heap());
    // The marking value stands at each site of this 10 x 14 frame, so a repair anywhere would show
    // as a value other than 65535.
    input[0].fill(65535);
    ImageSource source(input);
    BayerDeadPixelCpuNode node(kId, alignment(), heap());
    node.inPort0().connect(&source.out());
    node.process(nullptr, nullptr);
    const Image16& out = node.outPort().getImage();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x) ASSERT_EQ(65535, out[0](y, x));
}

} // namespace
