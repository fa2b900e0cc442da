/*
 * Tests the frame handling that ColourCpuNode gives its subclasses, using a small node that adds 1
 * to each sample. A frame goes from a connected source through checkInput to processImage and on
 * to the output port, and a disabled node skips the processing and passes the input along. The
 * tests tell writing in place from writing a copy by comparing the addresses of the samples. The
 * last test covers the separate check of plane sizes.
 */
#include <gtest/gtest.h>

#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::heap;
using colourtest::makeImage;
using colourtest::planeSamples;

// Adds 1 to every sample of every plane; refuses images of 5 planes or more.
class PlusOneNode : public ColourCpuNode {
public:
    PlusOneNode() : ColourCpuNode(ElementIdHashedString("PlusOne", "p"), colourtest::engineAlignment(), heap()) {}
    // Stays 0 when a frame is passed on or refused before the pixel work, which is how the tests
    // see that processImage was not reached.
    int calls = 0;
    bool lastInPlace = false;

protected:
    // Throwing is the way to refuse an image; the base class turns the exception into the log line
    // and the error for the caller.
    void checkInput(const Orvik::img<unsigned short>& in) override {
        if (in.numPlanes() >= 5)
            throw ErrorValue("too many planes (%d)", in.numPlanes());
    }
    // In place, both arguments share their samples. That works here because each result depends
    // only on the sample at the same position. The cast wraps, so 65535 would become 0.
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override {
        ++calls;
        lastInPlace = inPlace;
        for (int p = 0; p < in.numPlanes(); ++p)
            for (int r = 0; r < in.height(); ++r)
                for (int c = 0; c < in.width(); ++c)
                    out[p](r, c) = static_cast<unsigned short>(in[p](r, c) + 1);
    }
};

// Gives -1 when the datum is missing, so a lost datum shows up as a failed comparison and not as a
// null access. A value of another type than int would throw.
int frameOf(NodePortOut& port) {
    const MetaDatum* datum = port.getMetaData().getMetaDatum("frame");
    return datum ? boost::any_cast<int>(datum->getValue()) : -1;
}

TEST(ColourCpuNode, PolicyFollowsTheDisabledState) {
    PlusOneNode node;
    EXPECT_TRUE(node.canDisable());
    // The node may write over its input, so it asks for copy on write; once disabled it only
    // passes data on. The policy has to follow on the port and on the node alike.
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessCopyOnWrite);
    EXPECT_EQ(node.getDataAccessPolicy(), DataAccessCopyOnWrite);
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_EQ(node.getDataAccessPolicy(), DataAccessPropagate);
}

// Without a copy mark the node writes over its input; with one it leaves the input alone and
// writes a new image of the same planes and size.
TEST(ColourCpuNode, InPlaceUnlessTheGraphAsksForACopy) {
    for (const bool copyMark : {false, true}) {
        SCOPED_TRACE(copyMark ? "copy" : "in place");
        // This handle shares its samples with the image in the source, so it shows afterwards
        // whether the node wrote over its input.
        const Orvik::img<unsigned short> image = makeImage(1, 2, {{10, 20}, {30, 40}});
        colourtest::ImageSource source(image);
        PlusOneNode node;
        node.inPort().connect(&source.out());
        node.inPort().setCopyMark(copyMark);
        node.process(nullptr, nullptr);
        const Orvik::img<unsigned short>& out = node.outPort().getImage();
        EXPECT_EQ(node.lastInPlace, !copyMark);
        EXPECT_EQ(planeSamples(out, 0), (std::vector<uint16_t>{11, 21}));
        EXPECT_EQ(planeSamples(out, 1), (std::vector<uint16_t>{31, 41}));
        // The same address means that no new image was made, which must be so exactly when there
        // is no copy mark.
        EXPECT_EQ(out[0].data() == image[0].data(), !copyMark);
        EXPECT_EQ(planeSamples(image, 0), copyMark ? (std::vector<uint16_t>{10, 20}) : (std::vector<uint16_t>{11, 21}));
        EXPECT_EQ(frameOf(node.outPort()), 7);
        EXPECT_FALSE(node.outPort().isDirty());
    }
}

TEST(ColourCpuNode, DisabledNodeHandsItsInputOnUntouched) {
    const Orvik::img<unsigned short> image = makeImage(1, 2, {{10, 20}});
    colourtest::ImageSource source(image);
    PlusOneNode node;
    node.inPort().connect(&source.out());
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    node.process(nullptr, nullptr);
    EXPECT_EQ(node.calls, 0);
    // Equal addresses show that the image itself was handed on and not a copy with the same
    // values.
    EXPECT_EQ(node.outPort().getImage()[0].data(), image[0].data());
    EXPECT_EQ(planeSamples(node.outPort().getImage(), 0), (std::vector<uint16_t>{10, 20}));
    EXPECT_EQ(frameOf(node.outPort()), 7);
}

TEST(ColourCpuNode, ImageOfNoPlanesGivesAnImageOfNoPlanes) {
    colourtest::ImageSource source{Orvik::img<unsigned short>()};
    // With no planes there is no plane 0 to take a size from, so both ways of making the output
    // have to cope with that.
    for (const bool copyMark : {false, true}) {
        PlusOneNode node;
        node.inPort().connect(&source.out());
        node.inPort().setCopyMark(copyMark);
        node.process(nullptr, nullptr);
        EXPECT_EQ(node.outPort().getImage().numPlanes(), 0);
    }
}

TEST(ColourCpuNode, FailureIsLoggedAndThrownWithTheNodeInFront) {
    colourtest::CaptureOutput& log = colourtest::capture();
    colourtest::ImageSource source(makeImage(1, 1, {{1}, {2}, {3}, {4}, {5}}));
    PlusOneNode node;
    node.inPort().connect(&source.out());
    // The thrown text carries the node on a line of its own with the cause below it, while the log
    // has both in one line.
    EXPECT_EQ(colourtest::thrownText([&] { node.process(nullptr, nullptr); }),
              "Processing failed in node ElementID(PlusOne:p)\n  - too many planes (5)");
    EXPECT_TRUE(log.has(" ERR: ", "ElementID(PlusOne:p)::process failed: too many planes (5)"));
    // The input check comes before the pixel work, so a refused image is never partly written.
    EXPECT_EQ(node.calls, 0);

    // A missing connection is reported in the same form. Only the start of the text is checked,
    // not the cause that follows.
    PlusOneNode unconnected;
    EXPECT_NE(colourtest::thrownText([&] { unconnected.process(nullptr, nullptr); })
                  .rfind("Processing failed in node ElementID(PlusOne:p)\n  - ", 0),
              std::string::npos);
}

// The pixel loops walk every plane they read with plane 0's size.
TEST(ColourFrame, PlanesSmallerThanPlaneZeroAreRefused) {
    Orvik::img<unsigned short> image =
        makeImage(2, 3, {std::vector<uint16_t>(6), std::vector<uint16_t>(6), std::vector<uint16_t>(6)});
    EXPECT_NO_THROW(colourframe::checkPlaneSizes(image, 3));
    const Orvik::img<unsigned short> narrow = makeImage(2, 2, {std::vector<uint16_t>(4)});
    // Replaces a single plane, which leaves planes 0 and 1 at 2x3 and plane 2 at 2x2.
    image[2] = narrow[0];
    EXPECT_EQ(colourtest::thrownText([&] { colourframe::checkPlaneSizes(image, 3); }),
              "plane 2 (2x2) is smaller than plane 0 (2x3)");
    // Only the planes the loop reads count.
    EXPECT_NO_THROW(colourframe::checkPlaneSizes(image, 2));
}

} // namespace
