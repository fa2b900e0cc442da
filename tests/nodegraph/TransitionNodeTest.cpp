/*
 * Tests how a TransitionNode carries images and their metadata between two meta nodes that each
 * render on the CPU (mode 1) or the GPU (mode 2). The Link fixture builds a producer, a transition
 * and a consumer and connects both sides up front; sides() then selects the ports in use, and the
 * nodes are processed from producer to consumer. The static transfer functions are also called
 * directly, for exact round trips and for layouts they refuse. Tests that need real GL work start
 * with NODETEST_REQUIRE_GL and use the shared gpuSource(); the others get by with a
 * GlContextSource of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

#include "gl/GlHeaders.h"
#include "gl/PixelTransfer.h"
#include "nodegraph/Graph.h"
#include "nodegraph/MetaNode.h"
#include "nodegraph/TransitionNode.h"
#include "nodegraph/support/GpuTestContext.h"
#include "nodegraph/support/MetaTestNodes.h"
#include "nodegraph/support/NodeTestSupport.h"
#include "support/TextureTransfer.h"

namespace {

using Image = Orvik::img<unsigned short>;
using metatest::Calls;

// Only an ErrorValue is turned into text; other exceptions pass through and fail the test. The
// marker for the case without an exception makes a comparison fail with a readable message.
std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

// Links a transition between two meta nodes the way the meta-graph processor does: every present
// implementation side to the transition port of the same side.
void linkThrough(TransitionNode& t, MetaNode& parent, MetaNode& child) {
    // The render mode plays no part here: both sides are linked at once, so a later mode change
    // finds its connection ready. Where a meta node lacks an implementation, the transition's port
    // of that side stays unconnected.
    if (parent.hasGpuImplementation())
        t.getInPortFor(2)->connect(parent.getOutPortOf("out", 2));
    if (parent.hasCpuImplementation())
        t.getInPortFor(1)->connect(parent.getOutPortOf("out", 1));
    if (child.hasGpuImplementation())
        child.getInPortOf("in", 2)->connect(t.getOutPortFor(2));
    if (child.hasCpuImplementation())
        child.getInPortOf("in", 1)->connect(t.getOutPortFor(1));
}

// A source "Source:p" with a CPU and a GPU root, a consumer "Pass:c" with a recording CPU node and a
// GPU node that hands its texture on, and the transition between them.
struct Link {
    // The producer and the consumer must exist before the transition, which is given plain
    // pointers to both, and linkThrough needs all three.
    explicit Link(GlContextSource* src) : source(src) {
        // The plain pointers are kept after the nodes are handed to their meta node, so that tests
        // can set images and samples on them later. Nothing here deletes them.
        srcCpu = new nodetest::SourceCpuNode("p");
        srcGpu = new metatest::GpuSourceNode("Source", "p", source);
        producer.reset(new MetaNode(ElementIdHashedString("Source", "p"), srcCpu, srcGpu));
        consumerGpu = new metatest::PassGpuNode("Pass", "c", source);
        consumer.reset(new MetaNode(ElementIdHashedString("Pass", "c"),
                                    new metatest::RecordingCpuNode("Pass", "c", calls), consumerGpu));
        transition.reset(new TransitionNode(ElementIdHashedString("Transition", "Pass_c_in"), source, consumer.get(),
                                            producer.get(), nodetest::engineAlignment(), nodetest::heap()));
        linkThrough(*transition, *producer, *consumer);
    }

    // Call this before processing. Without it both sides are on the CPU, which the CPU to CPU test
    // relies on.
    void sides(int32_t producerMode, int32_t consumerMode) {
        producer->setRenderMode(producerMode);
        consumer->setRenderMode(consumerMode);
    }

    GlContextSource* source;
    Calls calls;
    nodetest::SourceCpuNode* srcCpu;
    metatest::GpuSourceNode* srcGpu;
    metatest::PassGpuNode* consumerGpu;
    std::unique_ptr<MetaNode> producer;
    std::unique_ptr<MetaNode> consumer;
    // Declared last and so destroyed first, while the two meta nodes it was given pointers to
    // still exist.
    std::unique_ptr<TransitionNode> transition;
};

// The seed is an offset into one number sequence, so images of equal size but different seeds hold
// shifted content. The sequence is made longer by the seed to keep the last read in range: 3
// planes of 4 x 33 with seed 1 need 396 values, read at indices 1 to 396 of 397.
Image imageWith(int planes, int rows, int cols, const Orvik::ImgAlignment& alignment, unsigned seed) {
    Image image(planes, rows, cols, alignment, Vexa::Memory::StandardMemAllocator());
    const std::vector<uint16_t> values = metatest::spread(static_cast<size_t>(planes * rows * cols) + seed);
    size_t i = seed;
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                image[p](r, c) = values[i++];
    return image;
}

// Number of samples of the first planes of a and b that differ (sizes must agree).
size_t differences(const Image& a, const Image& b, int planes) {
    // The bounds come from a alone, so a smaller b would be read out of range. Counting gives one
    // failure per image instead of one per sample.
    size_t wrong = 0;
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < a.height(); ++r)
            for (int c = 0; c < a.width(); ++c)
                wrong += a[p](r, c) != b[p](r, c);
    return wrong;
}

using korvanetest::readBack;

// Uses EXPECT because the ASSERT macros return without a value and so can't stand in a function
// that returns a texture. After a failure the caller still receives the texture object.
kelmo::Texture rectangleTexture(int width, int height, int planes) {
    kelmo::Texture texture(nodetest::gpuSource());
    const ErrorValue err = korvanetest::createRectangleTexture(texture, width, height, planes);
    EXPECT_FALSE(err.isError()) << err.getMsg();
    return texture;
}

// Tells whether earlier transfers have given the lock back. A lock obtained here is released at
// once, so the check leaves it as it found it.
bool transferLockIsFree() {
    std::mutex& lock = kelmo::getPixelTransferLock(nodetest::gpuSource());
    if (!lock.try_lock())
        return false;
    lock.unlock();
    return true;
}

TEST(TransitionNode, PortsFollowTheRenderModesOfBothSides) {
    GlContextSource source;
    Link link(&source);
    TransitionNode& t = *link.transition;
    struct Case {
        int32_t producer;
        int32_t consumer;
        NodePortIn* in;
        NodePortOut* out;
    };
    // The two choices are independent: the producer's mode picks the in port and the consumer's
    // mode picks the out port. With {1, 2} an image comes in and a texture goes out.
    const Case cases[] = {
        {1, 1, &t.imageInPort(), &t.imageOutPort()},
        {1, 2, &t.imageInPort(), &t.textureOutPort()},
        {2, 1, &t.textureInPort(), &t.imageOutPort()},
        {2, 2, &t.textureInPort(), &t.textureOutPort()},
    };
    // One Link serves all the cases, so the ports must follow the modes at the time of the call
    // and not those at construction.
    for (const Case& c : cases) {
        link.sides(c.producer, c.consumer);
        EXPECT_EQ(t.getInPort("in"), c.in) << c.producer << c.consumer;
        EXPECT_EQ(t.getOutPort("out"), c.out) << c.producer << c.consumer;
    }
    // Asking for a side by number ignores the render modes: both meta nodes are on the GPU after
    // the loop, yet 1 still gives the image ports. The number 0 gives the texture port on the out
    // side.
    EXPECT_EQ(t.getInPortFor(1), &t.imageInPort());
    EXPECT_EQ(t.getInPortFor(2), &t.textureInPort());
    EXPECT_EQ(t.getOutPortFor(1), &t.imageOutPort());
    EXPECT_EQ(t.getOutPortFor(0), &t.textureOutPort());

    // One id per side of the graph, whichever port is presented.
    EXPECT_EQ(t.imageInPort().getId().toString(), "ElementID(Transition:Pass_c_in:in)");
    EXPECT_EQ(t.textureInPort().getId().getHash(), t.imageInPort().getId().getHash());
    EXPECT_EQ(t.textureOutPort().getId().getHash(), t.imageOutPort().getId().getHash());
    // Since both ports of a side share an id, a single in/out pair describes the dependency for
    // all four mode combinations.
    const PortDependencyList deps = t.getPortDependencies();
    ASSERT_EQ(deps.size(), 1u);
    EXPECT_EQ(deps[0].first.toString(), "ElementID(Transition:Pass_c_in:in)");
    EXPECT_EQ(deps[0].second.toString(), "ElementID(Transition:Pass_c_in:out)");
    EXPECT_EQ(t.imageInPort().getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_EQ(t.textureInPort().getDataAccessPolicy(), DataAccessPropagate);
    // The out texture is tied to the transition's context source before anything has been
    // processed.
    EXPECT_EQ(t.textureOutPort().getTexture().getContext(), &source);

    // A message the transition has no use for counts as handled and reports no change, so a sender
    // gets no error from it.
    const NodeMsgResponse reply = t.receiveMsg(NodeMessage("setGain", boost::any(1.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_EQ(reply.getMsg(), "");
    EXPECT_FALSE(reply.isDataChanged() || reply.isPortDependenciesChanged() || reply.isDataAccessPolicyChanged());

    // Just the texture port is presented at this point, but setDirty() must reach both. Otherwise
    // a mode change could present a port that still passes for up to date.
    t.imageOutPort().setDirty(false);
    t.textureOutPort().setDirty(false);
    t.setDirty();
    EXPECT_TRUE(t.imageOutPort().isDirty());
    EXPECT_TRUE(t.textureOutPort().isDirty());
    // The transition stays the owner of its ports even when asked to hand them to another node.
    t.reparentPorts(link.producer.get());
    EXPECT_EQ(t.imageInPort().getOwner(), &t);
}

TEST(TransitionNode, OtherPortNamesAreLoggedAndThrown) {
    nodetest::CaptureOutput& log = nodetest::capture();
    GlContextSource source;
    Link link(&source);
    EXPECT_EQ(thrownText([&] { link.transition->getInPort("out"); }), "In port with ID 'out' not found");
    EXPECT_EQ(thrownText([&] { link.transition->getOutPort("in"); }),
              "Out port with ID 'in' not found in node ElementID(Transition:Pass_c_in)");
    // The text thrown for an in port lacks the node id, which is added in the log. The text for an
    // out port carries the id in both places.
    EXPECT_TRUE(log.has(" ERR: ", "ElementID(Transition:Pass_c_in)::In port with ID 'out' not found"));
    EXPECT_TRUE(log.has(" ERR: ", "Out port with ID 'in' not found in node ElementID(Transition:Pass_c_in)"));
}

TEST(TransitionNode, SourceMetaNodeIsFoundThroughTheLinks) {
    GlContextSource source;
    Link link(&source);
    TransitionNode& t = *link.transition;
    EXPECT_EQ(t.getSourceMetaNode(), link.producer.get());
    // Either in port is enough to find the producer: with the image link cut, the texture link
    // still leads there. The answer is null only once both are cut.
    t.imageInPort().connect(nullptr);
    EXPECT_EQ(t.getSourceMetaNode(), link.producer.get());
    t.textureInPort().connect(nullptr);
    EXPECT_EQ(t.getSourceMetaNode(), nullptr);
    // Nothing to move and no side to ask: the run is told so.
    EXPECT_EQ(thrownText([&] { t.process(nullptr, nullptr); }), "Node port in is not connected");

    // This node sits in no meta node, so following the link ends at a plain node of type "Source".
    // That is reported as an error and not returned as null, which would look like an unconnected
    // port.
    nodetest::SourceCpuNode bare("b");
    t.imageInPort().connect(bare.getOutPort("out"));
    EXPECT_EQ(thrownText([&] { t.getSourceMetaNode(); }),
              "Internal error: Node of type 'Source' is not of type MetaNode. If you have more in or out ports in your "
              "node than the base class provides, you have to reimplement Node::reparentPorts() and reparent your own "
              "ports and call reparentPorts() of your base class.");
}

TEST(TransitionNode, CpuToCpuHandsOnTheSameImage) {
    nodetest::CaptureOutput& log = nodetest::capture();
    GlContextSource source;
    Link link(&source);
    link.srcCpu->setSourceImage(nodetest::makeImage(3, 4, 5));
    // Metadata is set on the producer's out port and must arrive at the transition's out port
    // together with the image.
    link.srcCpu->getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
    // The order matters: the transition hands on what the producer's out port holds, so the
    // producer has to run first.
    link.producer->process(nullptr, nullptr);
    link.transition->process(nullptr, nullptr);
    NodePortOutImg& out = link.transition->imageOutPort();
    EXPECT_FALSE(out.isDirty());
    ASSERT_EQ(out.getImage().numPlanes(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(nodetest::planeData(out.getImage(), p),
                  nodetest::planeData(link.srcCpu->getOutPortAt(0)->getImage(), p));
    const MetaDatum* datum = out.getMetaData().getMetaDatum("frame");
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(boost::any_cast<int>(datum->getValue()), 7);
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Transition:Pass_c_in)::process: CPU -> CPU"));
    // The consumer reads the same image through its own in port.
    auto* consumerIn = dynamic_cast<NodePortInImg*>(link.consumer->getInPortOf("in", 1));
    ASSERT_NE(consumerIn, nullptr);
    EXPECT_EQ(nodetest::planeData(consumerIn->getImage(), 0), nodetest::planeData(out.getImage(), 0));
}

TEST(TransitionNode, ImagesWithoutATextureLayoutAreRefusedBeforeAnyGlWork) {
    GlContextSource source;
    struct Case {
        Image image;
        std::string text;
    };
    // The image alone decides these cases: zero and two planes have no matching texture layout.
    // process() puts a heading in front and the cause on a second line.
    const Case cases[] = {
        {Image(), "Error in transition from CPU to GPU\n  - Image has zero color channels"},
        {nodetest::makeImage(2, 3, 5),
         "Error in transition from CPU to GPU\n  - Unsupported number of color channels 2"},
    };
    for (const Case& c : cases) {
        // A new Link for each case, so the texture checked below can't be one left by the case
        // before.
        Link link(&source);
        link.sides(1, 2);
        link.srcCpu->setSourceImage(c.image);
        link.producer->process(nullptr, nullptr);
        EXPECT_EQ(thrownText([&] { link.transition->process(nullptr, nullptr); }), c.text);
        EXPECT_FALSE(link.transition->textureOutPort().getTexture().isValid());
    }
    kelmo::Texture texture(&source);
    // The static function returns the error instead of throwing it, and without the heading that
    // process() adds.
    EXPECT_EQ(TransitionNode::transitionCpuGpu(Image(), texture).getMsg(), "Image has zero color channels");
}

TEST(TransitionNode, TransfersRoundTripExactly) {
    NODETEST_REQUIRE_GL();
    // Each image is uploaded with one of these alignments and read back with the other, so a
    // transfer that confuses row length with image width shows up in one direction or the other.
    const Orvik::ImgAlignment padded = nodetest::engineAlignment();
    const Orvik::ImgAlignment tight(1, 1, 0, 1, 0);
    struct Case {
        int planes;
        int rows;
        int cols;
        Orvik::ImgAlignment alignment;
    };
    const Case cases[] = {
        {1, 5, 37, padded}, {1, 5, 37, tight}, {1, 1, 1, padded},  {1, 3, 64, tight},
        {3, 4, 33, padded}, {3, 3, 7, tight},  {4, 2, 9, padded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.planes << " x " << c.rows << " x " << c.cols);
        const Image source = imageWith(c.planes, c.rows, c.cols, c.alignment, 3);
        // One plane stays one, while three or four planes use a four-plane texture.
        const int texturePlanes = c.planes < 3 ? c.planes : 4;
        kelmo::Texture texture = rectangleTexture(c.cols, c.rows, texturePlanes);
        ErrorValue err = TransitionNode::transitionCpuGpu(source, texture);
        ASSERT_FALSE(err.isError()) << err.getMsg();

        const std::vector<uint16_t> texels = readBack(texture);
        size_t wrong = 0;
        for (int r = 0; r < c.rows; ++r)
            for (int x = 0; x < c.cols; ++x) {
                // Texels lie row by row with their planes side by side. In the 4 x 33 case with
                // four texture planes, row 2, column 1 starts at (2 * 33 + 1) * 4 = 268.
                const uint16_t* texel = &texels[static_cast<size_t>((r * c.cols + x) * texturePlanes)];
                for (int k = 0; k < texturePlanes; ++k)
                    wrong += texel[k] != (k < 3 ? source[k](r, x) : 65535);
            }
        EXPECT_EQ(wrong, 0u);

        // Back into an image of the other alignment, and into a single plane.
        const int backPlanes = c.planes < 3 ? c.planes : 3;
        // A scanlinestart of 1 is taken as the mark of the tight alignment, so the swap relies on
        // engineAlignment() having another value.
        const Orvik::ImgAlignment other = c.alignment.scanlinestart == 1 ? padded : tight;
        Image back(backPlanes, c.rows, c.cols, other, Vexa::Memory::StandardMemAllocator());
        err = TransitionNode::transitionGpuCpu(texture, back);
        ASSERT_FALSE(err.isError()) << err.getMsg();
        EXPECT_EQ(differences(back, source, backPlanes), 0u);
        // A four-plane texture can also fill a single plane, which then receives the first one.
        // For a one-plane texture the transfer above has covered this already.
        if (texturePlanes == 4) {
            Image first(1, c.rows, c.cols, other, Vexa::Memory::StandardMemAllocator());
            err = TransitionNode::transitionGpuCpu(texture, first);
            ASSERT_FALSE(err.isError()) << err.getMsg();
            EXPECT_EQ(differences(first, source, 1), 0u);
        }
    }
    EXPECT_TRUE(transferLockIsFree());
    // GL keeps an error until it is queried, so this also catches one that an earlier transfer
    // left behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TransitionNode, TransfersRefuseLayoutsTheyCannotFill) {
    NODETEST_REQUIRE_GL();
    const Orvik::ImgAlignment align = nodetest::engineAlignment();
    struct Case {
        const char* what;
        // The texture is given width first but the image rows first: {8, 4, 1, 1, 4, 7} is an 8x4
        // texture of one plane and an image of one plane with 4 rows and 7 columns.
        int texW, texH, texPlanes;
        int imgPlanes, imgRows, imgCols;
        bool upload;
        std::string text;
    };
    // Two rules are covered. The plane counts must fit: a four-plane texture fills one or three
    // planes but not two, and a single plane can't be uploaded into it. The image must also be at
    // least as large as the texture in both directions, for uploads as well as for reading back.
    const Case cases[] = {
        {"3-plane texture", 6, 4, 3, 3, 4, 6, false, "Unsupported number of color channels 3"},
        {"two planes from RGBA", 6, 4, 4, 2, 4, 6, false, "Unsupported number of color channels 2"},
        {"three planes from one", 6, 4, 1, 3, 4, 6, false, "Unsupported number of color channels 3"},
        {"narrow image", 8, 4, 1, 1, 4, 7, false, "Image plane 0 of 7x4 is smaller than the texture of 8x4"},
        {"short image", 8, 4, 4, 3, 3, 8, false, "Image plane 0 of 8x3 is smaller than the texture of 8x4"},
        {"one plane into RGBA", 6, 4, 4, 1, 4, 6, true, "Unsupported number of color channels 1"},
        {"narrow upload", 6, 4, 4, 3, 4, 5, true, "Image plane 0 of 5x4 is smaller than the texture of 6x4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kelmo::Texture texture = rectangleTexture(c.texW, c.texH, c.texPlanes);
        Image image = imageWith(c.imgPlanes, c.imgRows, c.imgCols, align, 0);
        const ErrorValue err = c.upload ? TransitionNode::transitionCpuGpu(image, texture)
                                        : TransitionNode::transitionGpuCpu(texture, image);
        EXPECT_TRUE(err.isError());
        EXPECT_EQ(err.getMsg(), c.text);
        // Checked after each case, because a refusal that returned early with the lock held would
        // block later transfers.
        EXPECT_TRUE(transferLockIsFree());
    }
    kelmo::Texture invalid(nodetest::gpuSource());
    Image image = imageWith(1, 2, 2, align, 0);
    // Both calls are made before the loop body runs: one reads from the invalid texture, the other
    // writes to it. Only part of the text is compared.
    for (const ErrorValue& err :
         {TransitionNode::transitionGpuCpu(invalid, image), TransitionNode::transitionCpuGpu(image, invalid)}) {
        EXPECT_TRUE(err.isError());
        EXPECT_NE(err.getMsg().find("The texture is invalid."), std::string::npos) << err.getMsg();
    }
    EXPECT_TRUE(transferLockIsFree());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(TransitionNode, ProcessCarriesAFrameToTheGpuAndBack) {
    NODETEST_REQUIRE_GL();
    nodetest::CaptureOutput& log = nodetest::capture();
    for (int planes : {1, 3}) {
        SCOPED_TRACE(planes);
        // Source (CPU) -> t1 -> Pass (GPU) -> t2 -> Sink (CPU only).
        Link link(nodetest::gpuSource());
        link.sides(1, 2);
        Calls sinkCalls;
        // Without a GPU node in the sink, linkThrough leaves the texture out port of t2
        // unconnected.
        MetaNode sink(ElementIdHashedString("Sink", "d"), new metatest::RecordingCpuNode("Sink", "d", sinkCalls),
                      nullptr);
        TransitionNode t2(ElementIdHashedString("Transition", "Sink_d_in"), nodetest::gpuSource(), &sink,
                          link.consumer.get(), nodetest::engineAlignment(), nodetest::heap());
        linkThrough(t2, *link.consumer, sink);

        const Image frame = imageWith(planes, 5, 37, nodetest::engineAlignment(), 11);
        link.srcCpu->setSourceImage(frame);
        link.srcCpu->getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 42));
        // Each node reads what the one before left on its out port, so the four process() calls
        // must follow the chain from source to sink.
        link.producer->process(nullptr, nullptr);
        link.transition->process(nullptr, nullptr);
        EXPECT_FALSE(link.transition->textureOutPort().isDirty());
        // The three-plane frame travels as a four-plane texture, the one-plane frame as it is.
        EXPECT_EQ(link.transition->textureOutPort().getTexture().getPlanes(), planes == 1 ? 1 : 4);
        link.consumer->process(nullptr, nullptr);
        t2.process(nullptr, nullptr);

        // The sink itself is never processed; its in port reads the image of t2 through the link.
        auto* sinkIn = dynamic_cast<NodePortInImg*>(sink.getInPort("in"));
        ASSERT_NE(sinkIn, nullptr);
        const Image& result = sinkIn->getImage();
        // For the colour frame the texture had four planes, yet the image must come back with
        // three, the count of the original frame.
        ASSERT_EQ(result.numPlanes(), planes);
        ASSERT_EQ(result.width(), 37);
        ASSERT_EQ(result.height(), 5);
        EXPECT_EQ(differences(result, frame, planes), 0u);
        EXPECT_FALSE(t2.imageOutPort().isDirty());
        const MetaDatum* datum = sinkIn->getMetaData().getMetaDatum("frame");
        ASSERT_NE(datum, nullptr);
        EXPECT_EQ(boost::any_cast<int>(datum->getValue()), 42);
    }
    // The log covers both rounds. The size is written as width, height and texture planes, so
    // 37x5x4 can only come from the three-plane frame.
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Transition:Pass_c_in)::process: BENCH CPU -> GPU (id:"));
    EXPECT_TRUE(log.has(" DBG: ", " 37x5x4): "));
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Transition:Sink_d_in)::transitionGpuCpu: BENCH GPU -> CPU (id:"));
    EXPECT_TRUE(log.has(" DBG: ", "[MB/sec]"));
}

TEST(TransitionNode, UploadTextureIsMadeAgainOnlyWhenSizeOrPlanesChange) {
    NODETEST_REQUIRE_GL();
    Link link(nodetest::gpuSource());
    link.sides(1, 2);
    // Runs the producer and the transition for one image and returns the id of the texture that
    // was presented, so equal ids mean that the texture was used again.
    auto upload = [&](const Image& image) {
        link.srcCpu->setSourceImage(image);
        link.producer->process(nullptr, nullptr);
        link.transition->process(nullptr, nullptr);
        return link.transition->textureOutPort().getTexture().getId();
    };
    const Orvik::ImgAlignment align = nodetest::engineAlignment();
    const GLuint first = upload(imageWith(3, 4, 33, align, 1));
    const Image second = imageWith(3, 4, 33, align, 2);
    EXPECT_EQ(upload(second), first);
    Image back(3, 4, 33, align, Vexa::Memory::StandardMemAllocator());
    // An unchanged id alone could also mean that nothing was uploaded; reading back shows that the
    // kept texture holds the second image.
    ASSERT_FALSE(TransitionNode::transitionGpuCpu(link.transition->textureOutPort().getTexture(), back).isError());
    EXPECT_EQ(differences(back, second, 3), 0u);

    const GLuint wider = upload(imageWith(3, 4, 34, align, 1));
    // The new id is not compared with the first one, because GL may give out the name of a deleted
    // texture again. The width shows that the texture was replaced.
    EXPECT_NE(wider, 0u);
    EXPECT_EQ(link.transition->textureOutPort().getTexture().getWidth(), 34);
    // Four planes give the same texture layout as three.
    EXPECT_EQ(upload(imageWith(4, 4, 34, align, 1)), wider);
    // The size is the same as before, so the plane count alone must cause the change from four
    // planes to one.
    upload(imageWith(1, 4, 34, align, 1));
    EXPECT_EQ(link.transition->textureOutPort().getTexture().getPlanes(), 1);
}

TEST(TransitionNode, GpuToGpuSharesTheTextureAndAnUploadNeverWritesIntoIt) {
    NODETEST_REQUIRE_GL();
    nodetest::CaptureOutput& log = nodetest::capture();
    Link link(nodetest::gpuSource());
    const Orvik::ImgAlignment align = nodetest::engineAlignment();
    // A first upload, so the transition has a texture of that size of its own.
    link.sides(1, 2);
    link.srcCpu->setSourceImage(imageWith(3, 3, 9, align, 5));
    link.producer->process(nullptr, nullptr);
    link.transition->process(nullptr, nullptr);

    link.sides(2, 2);
    // 9 columns, 3 rows and 4 planes make 108 samples, the same texture layout as that of the
    // three-plane upload above.
    const std::vector<uint16_t> samples = metatest::spread(9 * 3 * 4);
    link.srcGpu->setSamples(9, 3, 4, samples);
    link.producer->process(nullptr, nullptr);
    link.transition->process(nullptr, nullptr);
    // A reference to the producer's own texture, needed again below to see whether the next upload
    // touched it.
    kelmo::Texture& producerTexture = link.srcGpu->getOutPortAt(0)->getTexture();
    EXPECT_EQ(link.transition->textureOutPort().getTexture().getId(), producerTexture.getId());
    EXPECT_FALSE(link.transition->textureOutPort().isDirty());
    EXPECT_TRUE(log.has(" DBG: ", "process: GPU -> GPU: Setting output texture."));

    // Back to uploading with a size and plane count that match the shared texture exactly. A
    // transition that compared the layout alone would take that texture for its own and overwrite
    // the producer's data.
    link.sides(1, 2);
    link.srcCpu->setSourceImage(imageWith(3, 3, 9, align, 6));
    link.producer->process(nullptr, nullptr);
    link.transition->process(nullptr, nullptr);
    EXPECT_NE(link.transition->textureOutPort().getTexture().getId(), producerTexture.getId());
    // The content is compared as well as the id, since the producer's texture must come through
    // the second upload unchanged.
    EXPECT_EQ(readBack(producerTexture), samples);
}

TEST(TransitionNode, ReadBackOfAThreePlaneTextureFails) {
    NODETEST_REQUIRE_GL();
    Link link(nodetest::gpuSource());
    link.sides(2, 1);
    // The GPU source can present three planes, but reading back has no layout for them, so the
    // failure appears only in the transition.
    link.srcGpu->setSamples(6, 2, 3, metatest::spread(6 * 2 * 3));
    link.producer->process(nullptr, nullptr);
    EXPECT_EQ(thrownText([&] { link.transition->process(nullptr, nullptr); }),
              "Error in transition from GPU to CPU\n  - Unsupported number of color channels 3");
    // The lock must also be free when process() ends with an exception.
    EXPECT_TRUE(transferLockIsFree());
}

// The graph sees one "in" and one "out" per transition whatever side is presented, so a render-mode
// change reroutes a run without any new connection.
TEST(TransitionNode, GraphRunsThroughTransitionsOnEitherSide) {
    NODETEST_REQUIRE_GL();
    nodetest::CaptureOutput& log = nodetest::capture();
    GlContextSource* gpu = nodetest::gpuSource();
    const Orvik::ImgAlignment align = nodetest::engineAlignment();
    auto* sourceCpu = new nodetest::SourceCpuNode("p");
    MetaNode source(ElementIdHashedString("Source", "p"), sourceCpu, nullptr);
    // The middle node hands its input on, on either side (disabled on the CPU).
    auto* passCpu = new nodetest::InvertCpuNode("c", true, DataAccessReadOnly);
    passCpu->receiveMsg(NodeMessage("disable", boost::any(true)));
    // Carries the type "Invert" although its nodes just hand the image on; the messages below are
    // addressed to this same id.
    MetaNode pass(ElementIdHashedString("Invert", "c"), passCpu, new metatest::PassGpuNode("Invert", "c", gpu));
    MetaNode sink(ElementIdHashedString("Invert", "d"), new nodetest::InvertCpuNode("d", false, DataAccessReadOnly),
                  nullptr);
    TransitionNode t1(ElementIdHashedString("Transition", "Invert_c_in"), gpu, &pass, &source, align,
                      nodetest::heap());
    TransitionNode t2(ElementIdHashedString("Transition", "Invert_d_in"), gpu, &sink, &pass, align, nodetest::heap());
    // Declared after the nodes, so the graph is destroyed while they still exist.
    Graph graph;
    graph.connect(&source, "out", &t1, "in");
    graph.connect(&t1, "out", &pass, "in");
    graph.connect(&pass, "out", &t2, "in");
    graph.connect(&t2, "out", &sink, "in");
    // Follows the graph's connections, which name the ports only as "in" and "out", and links each
    // side separately.
    linkThrough(t1, source, pass);
    linkThrough(t2, pass, sink);
    graph.sendMsg(ElementIdHashedString("Invert", "c"), NodeMessage("rendermode", boost::any(std::string("gpu"))),
                  nullptr);
    ASSERT_TRUE(pass.isRenderingOnGpu());

    FrameInfo frameInfo(0, 0);
    for (const char* side : {"gpu", "cpu"}) {
        SCOPED_TRACE(side);
        // Emptied for each round, because the checks below also require that certain lines are
        // absent.
        log.clear();
        graph.sendMsg(ElementIdHashedString("Invert", "c"), NodeMessage("rendermode", boost::any(std::string(side))),
                      nullptr);
        // The character code of 'g' or 'c' serves as the seed, so the two rounds use different
        // frames and a result left over from the first would be noticed.
        const Image frame = imageWith(3, 5, 37, align, side[0]);
        sourceCpu->setSourceImage(frame);
        // Comes after the new image is set and before the run, so that the second round does not
        // stop at results of the first.
        graph.setGraphDirty(&source);
        graph.process(&sink, "out", &frameInfo, nullptr);

        auto* out = dynamic_cast<NodePortOutImg*>(sink.getOutPort("out"));
        ASSERT_NE(out, nullptr);
        const Image& result = out->getImage();
        ASSERT_EQ(result.numPlanes(), 3);
        ASSERT_EQ(result.width(), 37);
        // Only the sink inverts, so a sample of 1000 must arrive as 64535. If the middle node
        // inverted as well, the frame would come out unchanged.
        size_t wrong = 0;
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 37; ++c)
                    wrong += result[p](r, c) != 65535 - frame[p](r, c);
        EXPECT_EQ(wrong, 0u);
        // Comparing with onGpu tests both presence and absence: the GPU round needs an upload and
        // a read-back, while the CPU round may show neither and must pass the image on directly.
        const bool onGpu = side[0] == 'g';
        EXPECT_EQ(log.has(" DBG: ", "ElementID(Transition:Invert_c_in)::process: BENCH CPU -> GPU"), onGpu);
        EXPECT_EQ(log.has(" DBG: ", "ElementID(Transition:Invert_d_in)::transitionGpuCpu: BENCH GPU -> CPU"), onGpu);
        EXPECT_EQ(log.has(" DBG: ", "ElementID(Transition:Invert_d_in)::process: CPU -> CPU"), !onGpu);
    }
}

} // namespace
