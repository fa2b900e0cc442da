/*
 * Tests the node that brings a caller's 16-bit buffer into the graph as an image. Messages store
 * the size, the number of planes and the buffer pointer without judging them together; process
 * then checks them and publishes views on the buffer, or throws an ErrorValue. The samples are not
 * copied, so the buffer has to live as long as the published image is read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "foundation/MemoryManager.h"
#include "plugins/scaling/input/ImageInputCpuNode.h"

namespace {

const char* const kZeroText = "ImageInputCpuNode not parameterised correctly! At least one parameter is zero.";
const char* const kPlanesText = "ImageInputCpuNode not parameterised correctly! Incorrect Number of color planes.";
// The printed form of the id given to the node in InputNode; it appears in replies and in errors.
const char* const kIdText = "ElementID(ImageInput:ImageInput)";

// A node with the allocator it needs. The allocator comes first because the node's initialiser
// takes its address, and members are built in the order of their declaration.
struct InputNode {
    Vexa::Memory::StandardMemAllocator allocator;
    ImageInputCpuNode node{ElementIdHashedString("ImageInput", "ImageInput"), Orvik::ImgAlignment(64, 16, 0, 8, 1),
                           &allocator};

    NodeMsgResponse send(const char* name, const boost::any& value) { return node.receiveMsg(NodeMessage(name, value)); }
    // Sends a complete set of parameters and ignores the replies. The buffer stays with the caller
    // and must hold width * height * planes samples by the time a run's image is read.
    void frame(unsigned short* data, int width, int height, int planes) {
        send("setWidth", width);
        send("setHeight", height);
        send("setColorPlanes", planes);
        send("setInputImage", data);
    }
    NodePortOutImg& out() { return *node.getOutPortAt(0); }
    // The message of the error process throws; empty when it succeeds.
    std::string runError() {
        // process returns nothing and reports a failure by throwing, so the error is caught here
        // and turned into a text to compare.
        try {
            node.process(nullptr, nullptr);
        } catch (const ErrorValue& e) {
            return e.getMsg();
        }
        return "";
    }
};

// The cause appears twice in the full text: in the line that names the node, and as the nested
// error below it.
std::string wrapped(const std::string& cause) {
    return std::string("Processing failed in node ") + kIdText + ": " + cause + "\n  - " + cause;
}

TEST(ImageInputCpuNode, IsARootThatTakesNoInputFromTheManager) {
    InputNode in;
    EXPECT_FALSE(in.node.hasNewInput());
    // Even after this call the node holds no input manager, as it has no input to ask for.
    in.node.onInputManagerSet();
    EXPECT_EQ(in.node.getInputManager(), nullptr);
    EXPECT_TRUE(in.node.getPortDependencies().empty());
    EXPECT_THROW(in.node.getInPort("in"), ErrorValue);
    EXPECT_EQ(in.node.getOutPort("out"), &in.out());
    EXPECT_EQ(in.node.getWidth(), 0);
    EXPECT_EQ(in.node.getHeight(), 0);
    // The number of planes starts at 1 and the other parameters at zero or null, so a new node
    // cannot run until a width, a height and a buffer have been sent.
    EXPECT_EQ(in.node.getColorPlanes(), 1);
    EXPECT_EQ(in.node.getImageData(), nullptr);
}

TEST(ImageInputCpuNode, ParameterMessagesStoreAndMarkOutDirty) {
    InputNode in;
    std::vector<unsigned short> buffer(8);
    // The second width of 4 still counts as a change and marks the output dirty, unlike a repeated
    // value in DownScaleNodeBase. The -7 is stored as it is, since the number of planes is checked
    // only when the node runs.
    const struct {
        const char* name;
        boost::any value;
    } messages[] = {{"setWidth", 4}, {"setWidth", 4}, {"setHeight", 2}, {"setColorPlanes", 2},
                    {"setColorPlanes", -7}, {"setInputImage", buffer.data()}};
    for (const auto& m : messages) {
        // Cleared before each message, or a flag left by the one before would hide a message that
        // fails to set it.
        in.out().setDirty(false);
        const NodeMsgResponse reply = in.send(m.name, m.value);
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << m.name;
        EXPECT_TRUE(reply.isDataChanged()) << m.name;
        EXPECT_TRUE(in.out().isDirty()) << m.name;
    }
    EXPECT_EQ(in.node.getWidth(), 4);
    EXPECT_EQ(in.node.getHeight(), 2);
    EXPECT_EQ(in.node.getColorPlanes(), -7);
    EXPECT_EQ(in.node.getImageData(), buffer.data());
}

TEST(ImageInputCpuNode, NullImagePointerKeepsThePreviousOne) {
    InputNode in;
    std::vector<unsigned short> buffer(4);
    in.send("setInputImage", buffer.data());
    in.out().setDirty(false);
    // The cast matters: a plain nullptr would be stored in the boost::any as std::nullptr_t and be
    // refused as a wrong type, while a null pointer of the right type is accepted and ignored.
    const NodeMsgResponse reply = in.send("setInputImage", static_cast<unsigned short*>(nullptr));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_FALSE(in.out().isDirty());
    EXPECT_EQ(in.node.getImageData(), buffer.data());
}

TEST(ImageInputCpuNode, ValuesOfTheWrongTypeAreRefusedAndChangeNothing) {
    InputNode in;
    std::vector<unsigned short> buffer(4);
    // Valid parameters come first, so the checks at the end can tell that none of the refused
    // messages replaced a value.
    in.frame(buffer.data(), 2, 2, 1);
    const unsigned short* constData = buffer.data();
    // The stored type has to match exactly. A double, an unsigned int or a pointer to const
    // samples is not converted, and the integer 0 does not pass for a null pointer. An empty
    // boost::any reports its type as void.
    const struct {
        const char* name;
        boost::any value;
        const char* heldType;
    } cases[] = {{"setWidth", 4.0, "double"},
                 {"setHeight", std::string("2"), ""},
                 {"setColorPlanes", 3u, "unsigned int"},
                 {"setInputImage", constData, ""},
                 {"setInputImage", 0, "int"},
                 {"setWidth", boost::any(), "void"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        in.out().setDirty(false);
        const NodeMsgResponse reply = in.send(c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
        EXPECT_FALSE(reply.isDataChanged());
        EXPECT_FALSE(in.out().isDirty());
        const std::string prefix = std::string(kIdText) + ": invalid data type ";
        EXPECT_EQ(reply.getMsg().compare(0, prefix.size(), prefix), 0) << reply.getMsg();
        if (*c.heldType != '\0') {
            // The added space makes the whole type name count, so 'int' does not match a longer
            // name that begins the same way.
            const std::string held = std::string(c.heldType) + " ";
            EXPECT_EQ(reply.getMsg().compare(prefix.size(), held.size(), held), 0) << reply.getMsg();
        }
        // After the type, the reply names the message and gives the reason in parentheses.
        EXPECT_NE(reply.getMsg().find(std::string(" in message '") + c.name + "' ("), std::string::npos);
        EXPECT_EQ(reply.getMsg().back(), '.');
    }
    EXPECT_EQ(in.node.getWidth(), 2);
    EXPECT_EQ(in.node.getHeight(), 2);
    EXPECT_EQ(in.node.getColorPlanes(), 1);
    EXPECT_EQ(in.node.getImageData(), buffer.data());
}

TEST(ImageInputCpuNode, OtherMessagesGoToTheRootBase) {
    InputNode in;
    in.out().setDirty(false);
    // Names are compared with their case, so 'setwidth' is as unknown as a message meant for
    // another kind of node.
    for (const char* name : {"disable", "setwidth", "setNumCpuThreads", ""}) {
        const NodeMsgResponse reply = in.send(name, true);
        EXPECT_EQ(reply.getResult(), Node::MsgUnknown) << name;
        EXPECT_EQ(reply.getMsg(), std::string(kIdText) + ": unknown message type '" + name + "'");
    }
    EXPECT_FALSE(in.out().isDirty());
    EXPECT_EQ(in.node.getWidth(), 0);

    // The node itself has no 'mode' message; the root base class handles it, which shows that
    // unmatched names are passed on.
    const NodeMsgResponse mode = in.send("mode", std::string("Playback"));
    EXPECT_EQ(mode.getResult(), Node::MsgHandled);
    EXPECT_TRUE(mode.isDataChanged());
    EXPECT_EQ(in.node.getMode(), RootNode::ModePlayback);
}

TEST(ImageInputCpuNode, RunFailsOnBadParameters) {
    // One sample is enough for every case, even the huge sizes, because the parameters are refused
    // before the buffer is read.
    unsigned short sample = 0;
    const std::string tooLarge = "ImageInputCpuNode not parameterised correctly! Image of ";
    // Zero planes count as a wrong number of planes, not as a missing parameter. The sizes are
    // chosen around the range of int: 65536 * 32768 is 2147483648, one more than the largest int;
    // 32768 * 32768 fits, but three such planes do not; and 65536 * 65536 is 2^32, which would
    // wrap to 0 in 32 bits and look like an empty image.
    const struct {
        const char* what;
        unsigned short* data;
        int width, height, planes;
        std::string cause;
    } cases[] = {
        {"nothing set", nullptr, 0, 0, 1, kZeroText},
        {"zero width", &sample, 0, 1, 1, kZeroText},
        {"zero height", &sample, 1, 0, 1, kZeroText},
        {"no buffer", nullptr, 1, 1, 1, kZeroText},
        {"negative width", &sample, -1, 1, 1,
         "ImageInputCpuNode not parameterised correctly! Width (-1) and height (1) must be positive."},
        {"negative height", &sample, 1, std::numeric_limits<int>::min(), 3,
         "ImageInputCpuNode not parameterised correctly! Width (1) and height (-2147483648) must be positive."},
        {"two planes", &sample, 1, 1, 2, kPlanesText},
        {"four planes", &sample, 1, 1, 4, kPlanesText},
        {"no planes", &sample, 1, 1, 0, kPlanesText},
        {"2^31 samples in one plane", &sample, 65536, 32768, 1, tooLarge + "65536 x 32768 samples in 1 planes is too large."},
        {"2^30 samples in three planes", &sample, 32768, 32768, 3,
         tooLarge + "32768 x 32768 samples in 3 planes is too large."},
        {"int overflow of the product", &sample, 65536, 65536, 1, tooLarge + "65536 x 65536 samples in 1 planes is too large."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputNode in;
        in.send("setWidth", c.width);
        in.send("setHeight", c.height);
        in.send("setColorPlanes", c.planes);
        if (c.data != nullptr)
            in.send("setInputImage", c.data);
        EXPECT_EQ(in.runError(), wrapped(c.cause));
        // A failed run publishes no image.
        EXPECT_EQ(in.out().getImage().numPlanes(), 0);
    }
}

TEST(ImageInputCpuNode, PublishesViewsOnTheCallersBuffer) {
    const int width = 4, height = 2;
    // Room for three planes of 8 samples. Each sample holds its own offset in the buffer, 0 to 23,
    // so a value read through the image tells its address.
    std::vector<unsigned short> buffer(3 * width * height);
    std::iota(buffer.begin(), buffer.end(), static_cast<unsigned short>(0));
    for (int planes : {1, 3}) {
        SCOPED_TRACE(planes);
        InputNode in;
        in.frame(buffer.data(), width, height, planes);
        ASSERT_EQ(in.runError(), "");
        EXPECT_TRUE(in.node.isInitialized());
        // A successful run clears the dirty flag that the parameter messages set.
        EXPECT_FALSE(in.out().isDirty());
        const Orvik::img<unsigned short>& image = in.out().getImage();
        ASSERT_EQ(image.numPlanes(), planes);
        EXPECT_EQ(image.width(), width);
        EXPECT_EQ(image.height(), height);
        for (int p = 0; p < planes; ++p) {
            // Planes follow each other without a gap, so plane 2 starts at sample 16; equal
            // pointers prove that nothing was copied.
            EXPECT_EQ(image[p].data(), buffer.data() + p * width * height) << "plane " << p;
            // The row length is in bytes, two for each sample, with no padding despite the
            // alignment given to the node.
            EXPECT_EQ(image[p].bps(), width * 2);
            EXPECT_EQ(image[p](0, 0), p * width * height);
            // Row 1, column 3 is sample 1 * 4 + 3 = 7 of its plane.
            EXPECT_EQ(image[p](1, 3), p * width * height + 7);
        }
        EXPECT_EQ(in.out().getMetaData().getNumKeys(), 0u);
    }
}

TEST(ImageInputCpuNode, EveryRunMapsTheLatestBuffer) {
    std::vector<unsigned short> first(6, 1), second(6, 2);
    InputNode in;
    in.frame(first.data(), 3, 2, 1);
    ASSERT_EQ(in.runError(), "");
    EXPECT_EQ(in.out().getImage()[0].data(), first.data());
    // Only the pointer is sent again; the size and the number of planes stay from the first frame.
    in.send("setInputImage", second.data());
    EXPECT_TRUE(in.out().isDirty());
    ASSERT_EQ(in.runError(), "");
    EXPECT_EQ(in.out().getImage()[0].data(), second.data());
    EXPECT_EQ(in.out().getImage()[0](1, 2), 2);
    // New contents in the same buffer are seen by the next run without a message.
    second[5] = 77;
    ASSERT_EQ(in.runError(), "");
    EXPECT_EQ(in.out().getImage()[0](1, 2), 77);
}

} // namespace
