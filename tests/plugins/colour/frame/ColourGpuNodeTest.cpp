/*
 * Tests the frame handling that ColourGpuNode gives its subclasses. Depending on its state, a
 * frame is either drawn into another texture with the subclass's fragment program or handed on as
 * the input texture. The probe node counts its calls to setUniforms, and together with the texture
 * ids this tells the two paths apart. A program that does not build must fail each frame.
 */
#include <gtest/gtest.h>

#include "plugins/colour/frame/ColourGpuNode.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

// A GPU node whose program may be broken and whose parameters may be neutral.
class ProbeGpuNode : public ColourGpuNode {
public:
    ProbeGpuNode(GlContextSource* source, const char* fragment, bool neutral)
        : ColourGpuNode(ElementIdHashedString("Probe", "g"), source), mFragment(fragment), mNeutral(neutral) {}
    // Stays 0 as long as no program gets as far as being given its values for drawing.
    int uniformCalls = 0;

protected:
    const char* fragmentSource() const override { return mFragment; }
    bool isNeutral() const override { return mNeutral; }
    void setUniforms(kelmo::Shader&, const kelmo::Texture&) override { ++uniformCalls; }

private:
    // Only the pointer is kept, so the text has to outlive the node, as string literals and
    // kInvert do.
    const char* mFragment;
    bool mNeutral;
};

// Inverts the colours and sets alpha to 1. Rectangle textures are addressed in pixels, not from 0
// to 1, so the texture coordinates have to be in pixels too.
const char* const kInvert =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect u_sImage;\n"
    "void main() { gl_FragColor = vec4(vec3(1.0) - texture2DRect(u_sImage, gl_TexCoord[0].st).rgb, 1.0); }\n";

TEST(ColourGpuNode, PolicyFollowsTheDisabledState) {
    GlContextSource source;
    ProbeGpuNode node(&source, kInvert, false);
    EXPECT_TRUE(node.canDisable());
    // Read only is enough here because the result goes to a texture of its own, unlike the CPU
    // node, which may write over its input.
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessReadOnly);
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_EQ(node.getDataAccessPolicy(), DataAccessPropagate);
}

TEST(ColourGpuNode, RendersNeutralAndDisabledHandOnTheInput) {
    COLOURTEST_REQUIRE_GL();
    colourtest::TextureSource source(colourtest::gpuSource());
    // Two pixels of three samples each. Inverting takes each from 65535, so 1000 becomes 64535 and
    // 300 becomes 65235.
    const std::vector<uint16_t> input = {0, 1000, 65535, 40000, 20000, 300};
    source.upload(2, 1, 3, input);
    const GLuint inputId = source.out().getTexture().getId();

    ProbeGpuNode render(colourtest::gpuSource(), kInvert, false);
    render.inPort().connect(&source.out());
    render.process(nullptr, nullptr);
    EXPECT_EQ(render.uniformCalls, 1);
    EXPECT_NE(render.outPort().getTexture().getId(), inputId);
    EXPECT_EQ(colourtest::readBack(render.outPort().getTexture()),
              (std::vector<uint16_t>{65535, 64535, 0, 25535, 45535, 65235}));
    EXPECT_EQ(boost::any_cast<int>(render.outPort().getMetaData().getMetaDatum("frame")->getValue()), 7);

    // With neutral parameters drawing would change nothing, so the input texture is passed on with
    // its metadata. The inverting program would show at once if it were used.
    ProbeGpuNode neutral(colourtest::gpuSource(), kInvert, true);
    neutral.inPort().connect(&source.out());
    neutral.process(nullptr, nullptr);
    EXPECT_EQ(neutral.uniformCalls, 0);
    EXPECT_EQ(neutral.outPort().getTexture().getId(), inputId);
    EXPECT_EQ(boost::any_cast<int>(neutral.outPort().getMetaData().getMetaDatum("frame")->getValue()), 7);

    // The text could not be built as a program, so getting through the frame shows that a disabled
    // node does not even try.
    ProbeGpuNode disabled(colourtest::gpuSource(), "not a shader", false);
    disabled.inPort().connect(&source.out());
    disabled.receiveMsg(NodeMessage("disable", boost::any(true)));
    disabled.process(nullptr, nullptr);
    EXPECT_FALSE(disabled.isInitialized());
    EXPECT_EQ(disabled.outPort().getTexture().getId(), inputId);
}

TEST(ColourGpuNode, BrokenProgramFailsTheFrameWithTheNodeInFront) {
    COLOURTEST_REQUIRE_GL();
    colourtest::CaptureOutput& log = colourtest::capture();
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(1, 1, 3, {1, 2, 3});
    ProbeGpuNode node(colourtest::gpuSource(), "void main() { this is no glsl }", false);
    node.inPort().connect(&source.out());
    // The second frame fails the same way instead of drawing without the program.
    for (int frame = 0; frame < 2; ++frame) {
        const std::string text = colourtest::thrownText([&] { node.process(nullptr, nullptr); });
        // Only the start is compared, because what follows is the message of the shader compiler,
        // which differs between drivers.
        EXPECT_EQ(text.rfind("Processing failed in node ElementID(Probe:g).\n  - Internal shader error.\n  - ", 0), 0u)
            << text;
    }
    EXPECT_EQ(node.uniformCalls, 0);
    EXPECT_TRUE(log.has(" ERR: ", "ElementID(Probe:g)::Process failed: Internal shader error."));
}

} // namespace
