/*
 * Runs the paste and overlay nodes on a real OpenGL context and compares the textures they produce
 * with values computed on the CPU. The fixture makes a context current before each test, or skips
 * the test if there is none. A TextureSource uploads generated samples and feeds the node under
 * test; after process(), readBack() copies the output texture into a vector for comparison. The
 * tests also pin down where a node hands on its input texture instead of drawing a new one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gl/EglContextManager.h"
#include "support/GpuTestContext.h"
#include "gl/PixelTransfer.h"
#include "plugins/scaling/paste/OverlayGpuNode.h"
#include "plugins/scaling/paste/PasteGpuNode.h"

namespace {

// A context thread whose loop never runs: only its context is used.
class ContextOnlyThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    void work() override {}
};

// A GPU node with one out port holding an uploaded texture and a metadatum.
class TextureSource : public NodeGpuProcKadic {
public:
    // Keeps only the pointer to the datum name, so the string must outlive the source; the tests
    // pass literals.
    TextureSource(GlContextSource* source, const char* datum)
        : NodeGpuProcKadic(0, 1, ElementIdHashedString("TexSource", datum), source), mDatum(datum) {}
    PortDependencyList getPortDependencies() override { return {}; }
    // Interleaved samples, planes per pixel.
    void upload(int width, int height, int planes, const std::vector<uint16_t>& samples) {
        // May be called again on a connected source: the port then holds the new texture, and the
        // next process() of the node downstream works on it.
        kelmo::Texture texture(getContextSource());
        ASSERT_FALSE(texture.create(width, height, planes, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                                    GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
                         .isError());
        ASSERT_FALSE(texture.setData(samples.data()).isError());
        getOutPortAt(0)->setTexture(texture);
        getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum(mDatum, 1));
    }
    NodePortOutTexture& out() { return *getOutPortAt(0); }

private:
    const char* mDatum;
};

// Needs the context to be current. The byte size is halved because each sample takes two bytes.
std::vector<uint16_t> readBack(kelmo::Texture& texture) {
    std::vector<uint16_t> out(static_cast<size_t>(texture.getDataSize() / 2));
    void* mapped = nullptr;
    ErrorValue err = kelmoPixelTransfer::map(texture, &mapped, kelmoPixelTransfer::READ);
    if (err.isError()) {
        // Reported without ASSERT because the function returns a value. The vector handed back has
        // its full size, filled with zeros, so callers can still index it.
        ADD_FAILURE() << err.getMsg();
        return out;
    }
    // The samples are copied before the unmap because the mapped pointer must not be used after
    // it.
    std::memcpy(out.data(), mapped, out.size() * 2);
    EXPECT_FALSE(kelmoPixelTransfer::unmap(texture, kelmoPixelTransfer::READ).isError());
    return out;
}

// Interleaved RGB samples of a w x h image, none 0 or 65535.
std::vector<uint16_t> picture(int w, int h, int seed) {
    std::vector<uint16_t> s;
    // The remainder keeps samples between 1000 and 60999, within 16 bits. With seed 1 the first
    // pixel is 1977, 4688, 7399, so channels and neighbouring pixels differ and a mix-up is
    // noticed.
    for (int i = 0; i < w * h * 3; ++i) s.push_back(static_cast<uint16_t>(1000 + (i * 2711 + seed * 977) % 60000));
    return s;
}

class PasteGpuNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs that switch OpenGL off (the thread sanitizer's) skip here before any context is made.
        KORVANETEST_REQUIRE_GL();
        // The context has to be requested before it can be made current, and the second call is
        // made only if the first succeeded. Skipping in SetUp() keeps the test body from running.
        ErrorValue err = mManager.requestContext(&mThread);
        if (!err.isError()) err = mManager.makeCurrent(&mThread);
        if (err.isError()) GTEST_SKIP() << "no OpenGL context: " << err.getMsg();
    }

    // The order of these members matters: the source takes the manager's address and the thread
    // the source's, so each is built after what it points to and destroyed before it.
    EglContextManager mManager;
    GlContextSource mSource{&mManager};
    ContextOnlyThread mThread{&mSource};
};

TEST_F(PasteGpuNodesTest, PasteWithoutPlacementHandsTheInputTextureOn) {
    TextureSource source(&mSource, "frame");
    source.upload(6, 4, 3, picture(6, 4, 1));
    PasteGpuNode node(ElementIdHashedString("Paste", "p"), &mSource);
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    // With no size or offset set there is nothing to draw, so the very same texture must come out,
    // where the CPU node makes a copy.
    EXPECT_EQ(node.outPort().getTexture().getId(), source.out().getTexture().getId());
    EXPECT_NE(node.outPort().getMetaData().getMetaDatum("frame"), nullptr);
    EXPECT_EQ(node.getCanvasWidth(), 6);  // the replacement is kept

    // A smaller input keeps the canvas of the first run.
    source.upload(3, 2, 3, picture(3, 2, 2));
    node.process(nullptr, nullptr);
    // The 3 x 2 input no longer fills the 6 x 4 canvas kept from the first run, so this time the
    // node has to draw into a texture of its own.
    EXPECT_NE(node.outPort().getTexture().getId(), source.out().getTexture().getId());
    EXPECT_EQ(node.outPort().getTexture().getWidth(), 6);
    EXPECT_EQ(node.outPort().getTexture().getHeight(), 4);
}

TEST_F(PasteGpuNodesTest, PastePlacesTheInputLikeTheCpuOnAnEightBitBackground) {
    const int w = 3, h = 2, W = 7, H = 5;
    const struct {
        // The 3 x 2 input lies wholly inside the 7 x 5 canvas, then is cut at the left and bottom,
        // then at the top and right, and finally lies outside it. At 5, -1 only input row 1 is
        // seen, in canvas row 0 at columns 5 and 6.
        int x, y;
    } offsets[] = {{2, 1}, {-1, 4}, {5, -1}, {9, 0}};
    for (const auto& o : offsets) {
        SCOPED_TRACE(::testing::Message() << o.x << "," << o.y);
        TextureSource source(&mSource, "frame");
        const std::vector<uint16_t> in = picture(w, h, 3);
        source.upload(w, h, 3, in);
        PasteGpuNode node(ElementIdHashedString("Paste", "p"), &mSource);
        // Green is left unsent, so its background is expected to stay 0.
        for (const auto& m : {NodeMessage("setXSize", boost::any(W)), NodeMessage("setYSize", boost::any(H)),
                              NodeMessage("setXOffset", boost::any(o.x)), NodeMessage("setYOffset", boost::any(o.y)),
                              NodeMessage("setBgColorRed", boost::any(255)),
                              NodeMessage("setBgColorBlue", boost::any(51))})
            node.receiveMsg(m);
        node.inPort().connect(&source.out());
        node.process(nullptr, nullptr);
        const std::vector<uint16_t> out = readBack(node.outPort().getTexture());
        ASSERT_EQ(out.size(), size_t(W * H * 3));
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                for (int k = 0; k < 3; ++k) {
                    const int r1 = r - o.y, c1 = c - o.x;
                    const bool inside = r1 >= 0 && r1 < h && c1 >= 0 && c1 < w;
                    // 255 is full intensity here, 51 a fifth of it.
                    const int background = k == 0 ? 65535 : k == 2 ? 13107 : 0;
                    // The eight-bit colour scales by 65535 / 255 = 257, so 51 becomes exactly
                    // 13107 and the comparison can ask for equality. Row 0 read back is the first
                    // row uploaded, so a vertical flip would fail here.
                    const int expected = inside ? in[size_t((r1 * w + c1) * 3 + k)] : background;
                    ASSERT_EQ(out[size_t((r * W + c) * 3 + k)], expected) << r << " " << c << " " << k;
                }
    }
}

TEST_F(PasteGpuNodesTest, OverlayBlendsTheSecondTextureAtItsOffsets) {
    const int W = 6, H = 5, w = 3, h = 2;
    const std::vector<uint16_t> a = picture(W, H, 4);
    const std::vector<uint16_t> b = picture(w, h, 5);
    // At 0 percent the first picture must come through unchanged even where it is covered, and at
    // 100 percent the second replaces it. The other two cases hang over the left edge and over the
    // bottom right corner, where only row 4, columns 4 and 5 are covered.
    const struct {
        int percent, x, y;
    } cases[] = {{0, 1, 1}, {100, 2, 3}, {50, -1, 0}, {25, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << "% at " << c.x << "," << c.y);
        TextureSource s0(&mSource, "zero"), s1(&mSource, "one");
        s0.upload(W, H, 3, a);
        s1.upload(w, h, 3, b);
        OverlayGpuNode node(ElementIdHashedString("Overlay", "o"), &mSource);
        node.receiveMsg(NodeMessage("setBlendfactorAsPercent", boost::any(c.percent)));
        node.receiveMsg(NodeMessage("setXOffset", boost::any(c.x)));
        node.receiveMsg(NodeMessage("setYOffset", boost::any(c.y)));
        node.inPort0().connect(&s0.out());
        node.inPort1().connect(&s1.out());
        node.process(nullptr, nullptr);
        ASSERT_EQ(node.outPort().getTexture().getPlanes(), 3);
        EXPECT_NE(node.outPort().getMetaData().getMetaDatum("zero"), nullptr);
        EXPECT_NE(node.outPort().getMetaData().getMetaDatum("one"), nullptr);
        const std::vector<uint16_t> out = readBack(node.outPort().getTexture());
        for (int r = 0; r < H; ++r)
            for (int col = 0; col < W; ++col)
                for (int k = 0; k < 3; ++k) {
                    const int r1 = r - c.y, c1 = col - c.x;
                    const bool covered = r1 >= 0 && r1 < h && c1 >= 0 && c1 < w;
                    const double o = a[size_t((r * W + col) * 3 + k)];
                    const double bl = c.percent / 100.0;
                    // At 25 percent, a sample of 10000 over one of 20000 gives 2500 + 15000 =
                    // 17500.
                    const double expected = covered ? b[size_t((r1 * w + c1) * 3 + k)] * bl + o * (1.0 - bl) : o;
                    // One step of difference is allowed because the expected value is an unrounded
                    // double while the texture holds whole 16-bit samples.
                    ASSERT_LE(std::abs(out[size_t((r * W + col) * 3 + k)] - expected), 1.0)
                        << r << " " << col << " " << k;
                }
    }
}

TEST_F(PasteGpuNodesTest, OverlayWithOneInputOrMixedChannels) {
    TextureSource s0(&mSource, "zero"), s1(&mSource, "one");
    s0.upload(4, 3, 3, picture(4, 3, 6));
    // Four channels for each of 2 x 2 pixels, all 30000, so the alpha uploaded is well below full.
    std::vector<uint16_t> rgba(2 * 2 * 4, 30000);
    s1.upload(2, 2, 4, rgba);
    OverlayGpuNode only(ElementIdHashedString("Overlay", "a"), &mSource);
    only.inPort1().connect(&s1.out());
    only.process(nullptr, nullptr);
    // A lone input is handed on as the same texture, and this also holds when it sits on the
    // second port.
    EXPECT_EQ(only.outPort().getTexture().getId(), s1.out().getTexture().getId());
    EXPECT_NE(only.outPort().getMetaData().getMetaDatum("one"), nullptr);

    OverlayGpuNode both(ElementIdHashedString("Overlay", "b"), &mSource);
    both.inPort0().connect(&s0.out());
    both.inPort1().connect(&s1.out());
    both.process(nullptr, nullptr);
    // The output takes the larger channel count, here from the second input, but its width from
    // the first.
    EXPECT_EQ(both.outPort().getTexture().getPlanes(), 4);
    EXPECT_EQ(both.outPort().getTexture().getWidth(), 4);
    const std::vector<uint16_t> out = readBack(both.outPort().getTexture());
    // Index 3 is the fourth channel of the first pixel. It must be full although the second
    // texture carries 30000 there and the first has no alpha at all.
    EXPECT_EQ(out[3], 65535);  // alpha 1.0
}

}  // namespace
