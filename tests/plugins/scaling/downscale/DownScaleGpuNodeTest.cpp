/*
 * Renders the GPU down-scaling nodes and compares the textures they publish with the CPU result of
 * the same filter set. A source node publishes an uploaded texture on its output port, the node
 * under test is connected to that port and set up by messages, and process then renders into its
 * own output port. The fixture makes a context current first, since uploads, rendering and
 * read-back all need one.
 */
#include "plugins/scaling/downscale/DownScaleGpuNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../ScalingFixtures.h"
#include "gl/EglContextManager.h"
#include "support/GpuTestContext.h"
#include "support/TextureTransfer.h"
#include "plugins/scaling/downscale/DownScale32GpuNode.h"

namespace {

using korvanetest::readBack;
using scalingtest::Image16;

class ContextOnlyThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    // Does nothing, as this thread object only stands for the owner of the context; the tests make
    // the context current through the manager and never start the thread.
    void work() override {}
};

// A GPU root that publishes one uploaded texture.
class TextureSource : public NodeGpuProcKadic {
public:
    explicit TextureSource(GlContextSource* source)
        : NodeGpuProcKadic(0, 1, ElementIdHashedString("TexSource", "t"), source)
    {
    }
    PortDependencyList getPortDependencies() override { return PortDependencyList(); }
    // Nothing to compute: upload() puts the texture and its metadata on the port before the node
    // under test runs.
    void process(NodePortOut*, FrameInfo*) override {}
    NodePortOutTexture& out() { return *getOutPortAt(0); }
};

// A surfaceless context current on the test's thread; tests skip when the machine has none.
class DownScaleGpuNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs that switch OpenGL off (the thread sanitizer's) skip here before any context is made.
        KORVANETEST_REQUIRE_GL();
        // The context must be granted before it can be made current, so the second call is made
        // only if the first succeeded, and the skip message shows whichever error came first.
        ErrorValue err = mManager.requestContext(&mThread);
        if (!err.isError()) err = mManager.makeCurrent(&mThread);
        if (err.isError()) GTEST_SKIP() << "no OpenGL context: " << err.getMsg();
    }

    // The image's three planes as one interleaved 16-bit texture.
    void upload(TextureSource& source, const Image16& image)
    {
        // Samples go in by row, then column, then plane, so plane p of pixel (r, c) lies at (r *
        // width + c) * 3 + p, the index expectAgree() uses on the way back.
        std::vector<uint16_t> samples;
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c)
                for (int p = 0; p < 3; ++p) samples.push_back(image[p](r, c));
        kelmo::Texture texture(&mSource);
        ASSERT_FALSE(korvanetest::uploadRectangleTexture(texture, image.width(), image.height(), 3, samples).isError());
        source.out().setTexture(texture);
        // A marker on the input that must turn up again on the node's output port.
        source.out().getMetaData().setMetaDatum(new MetaDatum("frame", 7));
    }

    // The GPU result against the CPU application of the same filter set: both round each pass to
    // 16 bits, the GPU in single precision, so they may differ by one step per pass.
    static void expectAgree(kelmo::Texture& texture, const Image16& in, const MultiphaseFilterSet& set)
    {
        Image16 cpu;
        ASSERT_FALSE(downscaleReferenceImplemenation(cpu, in, set).isError());
        // Both sizes must match before the loops, because the read-back samples are indexed with
        // the CPU image's width.
        ASSERT_EQ(cpu.width(), texture.getWidth());
        ASSERT_EQ(cpu.height(), texture.getHeight());
        const std::vector<uint16_t> gpu = readBack(texture);
        int worst = 0;
        for (int r = 0; r < cpu.height(); ++r)
            for (int c = 0; c < cpu.width(); ++c)
                for (int p = 0; p < 3; ++p) {
                    const int d = std::abs(static_cast<int>(gpu[(static_cast<size_t>(r) * cpu.width() + c) * 3 + p]) -
                                           cpu[p](r, c));
                    worst = std::max(worst, d);
                }
        // Two passes, horizontal and vertical, each allowed one step.
        EXPECT_LE(worst, 2);
    }

    // The order of these members matters: the source points to the manager and the thread to the
    // source, and C++ builds members in this order and destroys them in reverse.
    EglContextManager mManager;
    GlContextSource mSource{&mManager};
    ContextOnlyThread mThread{&mSource};
};

TEST_F(DownScaleGpuNodeTest, AgreesWithTheCpuFilterSet)
{
    // The ramp reaches 29 * 1500 + 44 * 700 = 74300 and wraps at 60000, which adds a hard edge to
    // the smooth slopes.
    const Image16 in = scalingtest::makeImage(3, 30, 45, [](int r, int c) { return (r * 1500 + c * 700) % 60000; });
    TextureSource source(&mSource);
    upload(source, in);
    for (const char* ratio : {"1_50", "1_40"}) {
        for (int method : {0, 1}) {
            DownScaleGpuNode node(ElementIdHashedString("DownScale", "g"), &mSource);
            node.inPort().connect(&source.out());
            node.receiveMsg(NodeMessage("setDownScale", std::string(ratio)));
            node.receiveMsg(NodeMessage("setMethod", method));
            node.process(nullptr, nullptr);
            SCOPED_TRACE(std::string(ratio) + " method " + std::to_string(method));
            expectAgree(node.outPort().getTexture(), in, node.filterSet());
            EXPECT_EQ(node.outputTexture().getWidth(), node.intermediateTexture().getWidth());
            // The intermediate texture already has the output width but still all 30 input rows,
            // so the horizontal pass runs first.
            EXPECT_EQ(30, node.intermediateTexture().getHeight());
            EXPECT_NE(nullptr, node.outPort().getMetaData().getMetaDatum("frame"));
        }
    }
}

TEST_F(DownScaleGpuNodeTest, OffHandsOnTheInputTexture)
{
    const Image16 in = scalingtest::makeImage(3, 4, 6, scalingtest::noise);
    TextureSource source(&mSource);
    upload(source, in);
    DownScaleGpuNode node(ElementIdHashedString("DownScale", "g"), &mSource);
    node.inPort().connect(&source.out());
    node.receiveMsg(NodeMessage("setDownScale", std::string("off")));
    node.process(nullptr, nullptr);
    // The same texture id on both ports shows that the input is handed on without a copy.
    EXPECT_EQ(source.out().getTexture().getId(), node.outPort().getTexture().getId());
}

TEST_F(DownScaleGpuNodeTest, DownScale32AgreesWithTheCpu)
{
    const Image16 in = scalingtest::makeImage(3, 21, 33, [](int r, int c) { return (r * 2100 + c * 900) % 60000; });
    TextureSource source(&mSource);
    upload(source, in);
    DownScale32GpuNode node(ElementIdHashedString("DownScale32", "g"), &mSource);
    node.inPort().connect(&source.out());
    // These two replace 401 and 187; the sum of the nine coefficients stays 512, so the overall
    // brightness does not move.
    node.receiveMsg(NodeMessage("setFilterCoeff4", 400));
    node.receiveMsg(NodeMessage("setFilterCoeff5", 188));
    node.process(nullptr, nullptr);
    expectAgree(node.outPort().getTexture(), in, node.settings().filterSet());
}

}  // namespace
