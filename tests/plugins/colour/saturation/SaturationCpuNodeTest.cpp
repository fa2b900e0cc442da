/*
 * Tests the CPU saturation node: its one message, the fallback to its base, and what a frame does
 * to the planes. The first three planes are converted and later ones carried over, either in a new
 * image or in place, depending on the copy mark of the input port. A neutral factor of 1 leaves
 * the values alone, and fewer than three planes fail the frame.
 */
#include <gtest/gtest.h>

#include "plugins/colour/saturation/SaturationCpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

TEST(SaturationCpuNode, OwnMessageThenTheBaseWhichTakesDisable) {
    colourtest::CaptureOutput& log = colourtest::capture();
    SaturationCpuNode node(ElementIdHashedString("Saturation", "s"), colourtest::engineAlignment(), colourtest::heap());
    EXPECT_EQ(node.getSaturation(), 1.0);
    node.outPort().setDirty(false);
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("setSaturation", boost::any(0.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Saturation:s)::SaturationCpuNode set new saturation 0.000000"));
    // 0.0 was set just before, so the message is handled without reporting a change.
    EXPECT_FALSE(node.receiveMsg(NodeMessage("setSaturation", boost::any(0.0))).isDataChanged());
    reply = node.receiveMsg(NodeMessage("setSaturation", boost::any(std::string("0.5"))));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    // The refused string must not disturb the value set earlier.
    EXPECT_EQ(node.getSaturation(), 0.0);

    reply = node.receiveMsg(NodeMessage("setSaturationAsPercent", boost::any(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    EXPECT_EQ(reply.getMsg(), "ElementID(Saturation:s): unknown message type 'setSaturationAsPercent'");

    // "disable" reaches the base: the node is switched off and hands its input on.
    reply = node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
    const Orvik::img<unsigned short> image = colourtest::makeImage(1, 1, {{1000}, {3000}, {2000}});
    colourtest::ImageSource source(image);
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    // The saturation is still 0.0, which would turn this pixel into 2000 in all planes. Plane 1
    // keeping its 3000 shows that the disabled node did no conversion.
    EXPECT_EQ(planeSamples(node.outPort().getImage(), 1), (std::vector<uint16_t>{3000}));
}

TEST(SaturationCpuNode, ConvertsTheColourPlanesAndCarriesTheRestOver) {
    colourtest::CaptureOutput& log = colourtest::capture();
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        // The first pixel has three different colours and must end as 2000 in each. The second is
        // already grey, so removing saturation leaves it at 500.
        const Orvik::img<unsigned short> image =
            colourtest::makeImage(1, 2, {{1000, 500}, {3000, 500}, {2000, 500}, {11, 12}});
        colourtest::ImageSource source(image);
        SaturationCpuNode node(ElementIdHashedString("Saturation", "s"), colourtest::engineAlignment(),
                               colourtest::heap());
        node.receiveMsg(NodeMessage("setSaturation", boost::any(0.0)));
        node.inPort().connect(&source.out());
        // True asks for a new output image; false lets the node write into the image it was given.
        node.inPort().setCopyMark(copyMark);
        node.process(nullptr, nullptr);
        const Orvik::img<unsigned short>& out = node.outPort().getImage();
        ASSERT_EQ(out.numPlanes(), 4);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(planeSamples(out, p), (std::vector<uint16_t>{2000, 500}));
        EXPECT_EQ(planeSamples(out, 3), (std::vector<uint16_t>{11, 12}));
        // The source shares its samples with this image. In place the conversion therefore shows
        // up here as 2000, while with the copy mark set the 1000 must survive, since others may
        // still read it.
        EXPECT_EQ(planeSamples(image, 0)[0], copyMark ? 1000 : 2000);
    }
    // The size reads planes x rows x columns.
    EXPECT_TRUE(log.has(" DBG: ", "SaturationCpuNode processing 4x1x2 saturation 0.000000"));
}

TEST(SaturationCpuNode, NeutralFactorCopiesOrLeavesTheImage) {
    const Orvik::img<unsigned short> image = colourtest::makeImage(1, 1, {{1}, {2}, {3}, {4}, {5}});
    colourtest::ImageSource source(image);
    // No message is sent, so the node runs with its default saturation of 1.0.
    SaturationCpuNode node(ElementIdHashedString("Saturation", "s"), colourtest::engineAlignment(), colourtest::heap());
    node.inPort().connect(&source.out());
    node.inPort().setCopyMark(true);
    node.process(nullptr, nullptr);
    const Orvik::img<unsigned short>& out = node.outPort().getImage();
    ASSERT_EQ(out.numPlanes(), 5);
    // Equal values alone would not show a copy. The copy mark requires separate memory even when
    // there is nothing to convert.
    EXPECT_NE(out[0].data(), image[0].data());
    // Planes are filled with 1 to 5, so a plane that was lost, swapped or left out is noticed,
    // including the two beyond the colours.
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(out[p](0, 0), p + 1);
}

TEST(SaturationCpuNode, FewerThanThreePlanesFailTheFrame) {
    for (const int planes : {1, 2}) {
        // Builds one or two planes of a single sample each; both counts are below the three that
        // the conversion needs.
        std::vector<std::vector<uint16_t>> samples(static_cast<size_t>(planes), std::vector<uint16_t>{5});
        colourtest::ImageSource source(colourtest::makeImage(1, 1, samples));
        SaturationCpuNode node(ElementIdHashedString("Saturation", "s"), colourtest::engineAlignment(),
                               colourtest::heap());
        node.inPort().connect(&source.out());
        EXPECT_EQ(colourtest::thrownText([&] { node.process(nullptr, nullptr); }),
                  "Processing failed in node ElementID(Saturation:s)\n  - saturation needs at least 3 color channels "
                  "(image has only " + std::to_string(planes) + ")");
        // After the exception the output port must hold no planes, so a failed frame cannot be
        // taken for a result.
        EXPECT_EQ(node.outPort().getImage().numPlanes(), 0);
    }
}

} // namespace
