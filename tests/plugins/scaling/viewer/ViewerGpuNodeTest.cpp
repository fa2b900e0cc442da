/*
 * Checks on a live OpenGL context that a ViewerGpuNode hands its input texture on with the
 * metadata, and that it throws when nothing is connected. The fixture makes the test's own thread
 * hold the context, and the nodes and the texture take it through the same GlContextSource. A
 * second viewer node serves as data source: its out port is filled by hand and connected to the
 * node under test, whose process call then moves the data from in port to out port.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gl/EglContextManager.h"
#include "support/GpuTestContext.h"
#include "plugins/scaling/viewer/ViewerGpuNode.h"

namespace {

// A context thread whose loop never runs: only its context is used.
class ContextOnlyThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    void work() override {}
};

// A surfaceless context current on the test's thread for the fixture's lifetime; tests skip when
// the machine has none.
class ViewerGpuNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs that switch OpenGL off (the thread sanitizer's) skip here before any context is made.
        KORVANETEST_REQUIRE_GL();
        ErrorValue err = mManager.requestContext(&mThread);
        // Tried only after the request succeeded, so err holds the first failure and one check
        // covers both steps.
        if (!err.isError())
            err = mManager.makeCurrent(&mThread);
        if (err.isError())
            GTEST_SKIP() << "no OpenGL context: " << err.getMsg();
    }

    // The order of these members matters: mSource points to mManager and mThread to mSource, and
    // destruction runs in reverse.
    EglContextManager mManager;
    GlContextSource mSource{&mManager};
    ContextOnlyThread mThread{&mSource};
};

TEST_F(ViewerGpuNodeTest, HandsOnTheInputTextureItselfWithItsMetadata) {
    // Only lends its out port; its process is not called.
    ViewerGpuNode source(ElementIdHashedString("Viewer", "src"), &mSource);
    ViewerGpuNode viewer(ElementIdHashedString("Viewer", "view"), &mSource);
    kelmo::Texture texture(&mSource);
    ASSERT_FALSE(texture.create(4, 2, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                GL_CLAMP_TO_EDGE)
                     .isError());
    source.outPort().setTexture(texture);
    source.outPort().getMetaData().setMetaDatum(new MetaDatum("frame", 3));
    viewer.inPort().connect(&source.outPort());

    // Set by hand so that the clean state checked below must come from process.
    viewer.outPort().setDirty(true);
    viewer.process(nullptr, nullptr);
    EXPECT_TRUE(viewer.outPort().getTexture().isValid());
    // The same OpenGL name means the texture object is shared, not copied.
    EXPECT_EQ(viewer.outPort().getTexture().getId(), texture.getId());
    EXPECT_EQ(viewer.outPort().getTexture().getWidth(), 4);
    EXPECT_FALSE(viewer.outPort().isDirty());
    const MetaDatum* datum = viewer.outPort().getMetaData().getMetaDatum("frame");
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(boost::any_cast<int>(datum->getValue()), 3);
}

TEST_F(ViewerGpuNodeTest, PropagatesAndFailsUnconnected) {
    ViewerGpuNode viewer(ElementIdHashedString("Viewer", "view"), &mSource);
    EXPECT_EQ(viewer.getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_EQ(viewer.inPort().getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_FALSE(viewer.canDisable());
    try {
        viewer.process(nullptr, nullptr);
        FAIL() << "nothing thrown";
    } catch (const ErrorValue& e) {
        EXPECT_EQ(e.getMsg(), "Processing failed in node ElementID(Viewer:view)\n  - Node port in is not connected");
    }
}

} // namespace
