/*
 * Tests the node that hands an image on without copying it, fed by an ImageInputCpuNode that wraps
 * a caller's buffer. Addresses are compared from the buffer through to the viewer's out port. The
 * first test runs both nodes by hand, source first; the last leaves that to a Graph, where a
 * message to the source makes the next run show new data.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "foundation/MemoryManager.h"
#include "nodegraph/Graph.h"
#include "plugins/scaling/input/ImageInputCpuNode.h"
#include "plugins/scaling/viewer/ViewerCpuNode.h"

namespace {

// The nodes take allocator and alignment in their initialisers, so these two must be declared
// first; they are also destroyed last.
struct ViewerChain {
    Vexa::Memory::StandardMemAllocator allocator;
    const Orvik::ImgAlignment alignment{64, 16, 0, 8, 1};
    ImageInputCpuNode source{ElementIdHashedString("ImageInput", "src"), alignment, &allocator};
    ViewerCpuNode viewer{ElementIdHashedString("Viewer", "view"), alignment, &allocator};
};

TEST(ViewerCpuNode, HandsOnTheInputImageItselfWithItsMetadata) {
    ViewerChain chain;
    // Three planes of 4 x 2 samples, back to back. The image points into this buffer, so it has to
    // outlive the runs and the reads.
    std::vector<unsigned short> buffer(3 * 4 * 2, 5);
    chain.source.receiveMsg(NodeMessage("setWidth", 4));
    chain.source.receiveMsg(NodeMessage("setHeight", 2));
    chain.source.receiveMsg(NodeMessage("setColorPlanes", 3));
    chain.source.receiveMsg(NodeMessage("setInputImage", buffer.data()));
    chain.source.process(nullptr, nullptr);
    NodePortOutImg& sourceOut = *chain.source.getOutPortAt(0);
    sourceOut.getMetaData().setMetaDatum(new MetaDatum("frame", 17));
    chain.viewer.inPort().connect(&sourceOut);

    // Set so that the false after the run is known to come from process().
    chain.viewer.outPort().setDirty(true);
    chain.viewer.process(nullptr, nullptr);
    const Orvik::img<unsigned short>& shown = chain.viewer.outPort().getImage();
    ASSERT_EQ(shown.numPlanes(), 3);
    // A plane is 8 samples long, so the planes start at 0, 8 and 16; equal addresses show that no
    // samples were copied.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(shown[p].data(), buffer.data() + p * 8) << "plane " << p;
    EXPECT_FALSE(chain.viewer.outPort().isDirty());
    const MetaDatum* datum = chain.viewer.outPort().getMetaData().getMetaDatum("frame");
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(boost::any_cast<int>(datum->getValue()), 17);
}

TEST(ViewerCpuNode, PropagatesAndCannotBeDisabled) {
    ViewerChain chain;
    EXPECT_EQ(chain.viewer.getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_EQ(chain.viewer.inPort().getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_FALSE(chain.viewer.canDisable());
    // The reply is not looked at; what counts is that the node stays enabled.
    chain.viewer.receiveMsg(NodeMessage("disable", true));
    EXPECT_FALSE(chain.viewer.isDisabled());
    EXPECT_EQ(chain.viewer.receiveMsg(NodeMessage("setGamma", 1.0)).getResult(), Node::MsgUnknown);
}

TEST(ViewerCpuNode, UnconnectedInputFailsTheRunWithTheNodeName) {
    ViewerChain chain;
    try {
        chain.viewer.process(nullptr, nullptr);
        FAIL() << "nothing thrown";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "Processing failed in node ElementID(Viewer:view)\n  - Node port in is not connected");
    }
    // The failed run leaves the out port without an image.
    EXPECT_EQ(chain.viewer.outPort().getImage().numPlanes(), 0);
}

TEST(ViewerCpuNode, ShowsEachFrameOfTheInputNodeInAGraph) {
    ViewerChain chain;
    Graph graph;
    graph.connect(&chain.source, "out", &chain.viewer, "in");
    const ElementIdHashedString sourceId("ImageInput", "src");
    std::vector<unsigned short> first(6, 1), second(6, 2);
    bool structureChanged = false;
    graph.sendMsg(sourceId, NodeMessage("setWidth", 3), &structureChanged);
    graph.sendMsg(sourceId, NodeMessage("setHeight", 2), &structureChanged);
    graph.sendMsg(sourceId, NodeMessage("setInputImage", first.data()), &structureChanged);
    // The same frame info serves both runs, so the second result comes from the message and not
    // from a new frame number.
    FrameInfo frame(0, 0);
    graph.process(&chain.viewer, "out", &frame, nullptr);
    ASSERT_EQ(chain.viewer.outPort().getImage().numPlanes(), 1);
    EXPECT_EQ(chain.viewer.outPort().getImage()[0].data(), first.data());

    // A new frame address alone makes the next run show the new frame.
    graph.sendMsg(sourceId, NodeMessage("setInputImage", second.data()), &structureChanged);
    EXPECT_TRUE(chain.viewer.outPort().isDirty());
    graph.process(&chain.viewer, "out", &frame, nullptr);
    EXPECT_EQ(chain.viewer.outPort().getImage()[0].data(), second.data());
    // Row 1, column 2 is the last of the 3 x 2 samples.
    EXPECT_EQ(chain.viewer.outPort().getImage()[0](1, 2), 2);
    EXPECT_FALSE(structureChanged);
}

} // namespace
