/*
 * Drives the GPU node bases in two ways: naming, lookups, messages and policies are checked
 * without rendering, while the last two tests push a real texture through a node. There, samples
 * are uploaded to the out port of TextureSourceNode, reach InvertGpuNode over a connected in port
 * and are read back from its out port. An enabled node draws into a texture of its own, a disabled
 * one hands the input on. The connection has to exist before process(), and a disable message sent
 * before the first pass keeps the shader from being built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gl/FrameBuffer.h"
#include "gl/GlHeaders.h"
#include "gl/Shader.h"
#include "nodegraph/NodeGpuProc.h"
#include "nodegraph/support/GpuTestContext.h"
#include "nodegraph/support/NodeTestSupport.h"
#include "support/TextureTransfer.h"

namespace {

std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

const char* const kVertexShader =
    "#version 120\n"
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
// Rectangle samplers take pixel coordinates instead of the 0 to 1 range, so the texture
// coordinates must arrive in pixels. Subtracting from vec4(1.0) inverts alpha too, which is why
// the test can compare all four channels alike.
const char* const kInvertShader =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect u_sImage;\n"
    "void main() { gl_FragColor = vec4(1.0) - texture2DRect(u_sImage, gl_TexCoord[0].st); }\n";

// A GPU node on the one-input base that renders 1 - sample, following the contract of the concrete
// GPU nodes: shader built in init, a result texture of the input's size, the input's metadata.
class InvertGpuNode : public NodeGpuProcMonadic {
public:
    InvertGpuNode(const std::string& name, GlContextSource* source, bool canDisable)
        : NodeGpuProcMonadic(ElementIdHashedString("Invert", name), source), mShader(source), mResult(source) {
        setCanDisable(canDisable);
        // Puts the policy that getDataAccessPolicy() reports on the port as well. A base
        // constructor could not fetch it, since virtual calls made there do not reach this class's
        // override.
        inPort().setDataAccessPolicy(DataAccessReadOnly);
    }
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }

    // Counts its calls so that the tests can tell a single set-up from a repeated or missing one.
    // The count goes up before the build, so a failed build is counted too.
    void init() override {
        NodeGpuProcMonadic::init();
        ++inits;
        const ErrorValue err = mShader.build("", kVertexShader, kInvertShader);
        if (err.isError())
            throw err;
    }

    // Leaves the input untouched, as the read-only policy promises: the draw goes to mResult,
    // which is then placed on the out port together with the input's metadata.
    void process(NodePortOut* port, FrameInfo* frameInfo) override {
        // Must come before the base class's process(), so that a disabled node passes its input on
        // without ever getting to init().
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        NodeGpuProcMonadic::process(port, frameInfo);
        kelmo::Texture& in = inPort().getTexture();
        // The result texture is kept between passes and made anew only when it is not valid or the
        // input's size differs. A second pass over the same 37 x 5 input draws into the texture of
        // the first.
        if (!mResult.isValid() || mResult.getWidth() != in.getWidth() || mResult.getHeight() != in.getHeight()) {
            mResult = kelmo::Texture(getContextSource());
            throwIf(mResult.createLike(in.getWidth(), in.getHeight(), in));
        }
        kelmo::FrameBuffer& fb = mResult.getFrameBuffer();
        throwIf(fb.bind(0));
        throwIf(mShader.bind(0));
        // Set while the shader is bound, because GL applies uniforms to the current program. The
        // value of a sampler uniform is a texture unit, here unit 0, not a texture id.
        mShader.setUniform("u_sImage", 0);
        throwIf(in.render(0, 0));
        throwIf(mShader.unbind());
        throwIf(fb.unbind());
        outPort().setTexture(mResult);
        outPort().setMetaData(inPort().getMetaData());
    }

    int inits = 0;

private:
    static void throwIf(const ErrorValue& err) {
        if (err.isError())
            throw err;
    }

    kelmo::Shader mShader;
    kelmo::Texture mResult;
};

// A GPU node with one out port holding an uploaded texture.
class TextureSourceNode : public NodeGpuProcKadic {
public:
    explicit TextureSourceNode(GlContextSource* source)
        : NodeGpuProcKadic(0, 1, ElementIdHashedString("TexSource", "t"), source) {}
    PortDependencyList getPortDependencies() override { return {}; }

    void upload(int width, int height, int planes, const std::vector<uint16_t>& samples) {
        kelmo::Texture texture(getContextSource());
        const ErrorValue err = korvanetest::uploadRectangleTexture(texture, width, height, planes, samples);
        // ASSERT_FALSE works here because upload() returns void, but it leaves only this method:
        // after a failed upload the port keeps its former texture and the calling test goes on.
        ASSERT_FALSE(err.isError()) << err.getMsg();
        getOutPortAt(0)->setTexture(texture);
    }
};

using korvanetest::readBack;

// Scattered but repeatable samples, so that swapped channels or shifted rows do not go unseen.
// Needs a count of at least 1, because front() and back() must exist.
std::vector<uint16_t> ramp(size_t count) {
    std::vector<uint16_t> v(count);
    // The cast keeps bits 16 to 31 of the product: i = 1 gives 40503 and i = 2 gives 15470.
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<uint16_t>((i * 2654435761u) >> 16);
    // Pins both ends of the 16-bit range, so the inversion is tested at 0 and at 65535 whatever
    // the multiplier yields.
    v.front() = 0;
    v.back() = 65535;
    return v;
}

class KadicGpu : public NodeGpuProcKadic {
public:
    KadicGpu(int k, int m, GlContextSource* source) : NodeGpuProcKadic(k, m, ElementIdHashedString("Mix", "g"), source) {}
    PortDependencyList getPortDependencies() override { return {}; }
};

// Port bookkeeping needs no context: texture handles make no GL object until created.
TEST(NodeGpuProcKadic, PortsNamesLookupsAndContextSource) {
    nodetest::CaptureOutput& log = nodetest::capture();
    GlContextSource source;
    KadicGpu node(2, 1, &source);
    EXPECT_EQ(node.getContextSource(), &source);
    EXPECT_EQ(node.getInPort("in0")->getName(), "in0");
    EXPECT_EQ(node.getInPort("in1")->getName(), "in1");
    EXPECT_EQ(node.getOutPort("out"), node.getOutPortAt(0));
    EXPECT_EQ(node.getOutPortAt(0)->getTexture().getContext(), &source);
    EXPECT_EQ(thrownText([&] { node.getInPort("in"); }), "In port with ID 'in' not found");
    EXPECT_EQ(thrownText([&] { node.getOutPort("out0"); }),
              "Out port with ID 'out0' not found in node ElementID(Mix:g)");
    // The log line for an in port starts with the node's id, which the thrown text lacks; for an
    // out port the id is already in the thrown text.
    EXPECT_TRUE(log.has(" ERR: ", "ElementID(Mix:g)::In port with ID 'in' not found"));
    EXPECT_TRUE(log.has(" ERR: ", "Out port with ID 'out0' not found in node ElementID(Mix:g)"));

    KadicGpu three(1, 3, &source);
    // A lone port has no number, so one input is "in" while three outputs run from "out0" to
    // "out2".
    EXPECT_EQ(three.getInPortAt(0)->getName(), "in");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(three.getOutPortAt(i)->getName(), "out" + std::to_string(i));

    const NodeMsgResponse reply = node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
    EXPECT_EQ(reply.getMsg(), "ElementID(Mix:g): unknown message type 'disable'");

    // Cleared first, otherwise the port could have been dirty before setDirty() and the check
    // would prove nothing.
    node.getOutPortAt(0)->setDirty(false);
    node.setDirty();
    EXPECT_TRUE(node.getOutPortAt(0)->isDirty());
    node.reparentPorts(&three);
    EXPECT_EQ(node.getInPortAt(1)->getOwner(), &three);
    EXPECT_EQ(node.getOutPortAt(0)->getOwner(), &three);
}

TEST(NodeGpuProcMonadic, DisableMovesThePolicyAndEnableRestoresReadOnly) {
    GlContextSource source;
    InvertGpuNode node("i", &source, true);
    const PortDependencyList deps = node.getPortDependencies();
    ASSERT_EQ(deps.size(), 1u);
    EXPECT_EQ(deps[0].first.toString(), "ElementID(Invert:i:in)");
    EXPECT_EQ(deps[0].second.toString(), "ElementID(Invert:i:out)");

    // Disabling takes the in port from read-only to propagate and enabling takes it back. Each
    // step is a real policy change, so both flags are set both times.
    NodeMsgResponse reply = node.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_TRUE(node.isDisabled());
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessPropagate);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(reply.isDataAccessPolicyChanged());
    reply = node.receiveMsg(NodeMessage("disable", boost::any(false)));
    EXPECT_FALSE(node.isDisabled());
    EXPECT_EQ(node.inPort().getDataAccessPolicy(), DataAccessReadOnly);
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_TRUE(reply.isDataAccessPolicyChanged());

    reply = node.receiveMsg(NodeMessage("disable", boost::any(0.5)));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    // rfind() with position 0 can match only at the start, which makes this a prefix test; the
    // text after the bracket is left open.
    EXPECT_EQ(reply.getMsg().rfind("ElementID(Invert:i): invalid data type double in message 'disable' (", 0), 0u);
    EXPECT_EQ(node.receiveMsg(NodeMessage("setGain", boost::any(0.5))).getResult(), Node::MsgUnknown);

    // A node that cannot be disabled still answers MsgHandled, so the result code alone does not
    // tell whether the state changed.
    InvertGpuNode fixed("f", &source, false);
    reply = fixed.receiveMsg(NodeMessage("disable", boost::any(true)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_FALSE(fixed.isDisabled());
}

TEST(NodeGpuProcMonadic, ProcessIfDisabledChecksStateAndPolicy) {
    GlContextSource source;
    InvertGpuNode node("i", &source, true);
    EXPECT_EQ(thrownText([&] { node.processIfDisabled(); }),
              "NodeGpuProcMonadic: internal error: processIfDisabled() called but node is not disabled.");
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    // The node stays disabled while its policy is moved away from propagate, which gets past the
    // first check and trips the second. The 0 in the text is the number of DataAccessReadOnly.
    node.inPort().setDataAccessPolicy(DataAccessReadOnly);
    EXPECT_EQ(thrownText([&] { node.processIfDisabled(); }),
              "NodeGpuProcMonadic::processIfDisabled() internal error: in port data access policy is 0 != "
              "DataAccessPropagate");
}

TEST(NodeGpuProcMonadic, RendersThroughItsShaderOnTheGpu) {
    // Has to come first, as the upload below already needs a GL context.
    NODETEST_REQUIRE_GL();
    TextureSourceNode source(nodetest::gpuSource());
    const int w = 37, h = 5;
    const std::vector<uint16_t> input = ramp(static_cast<size_t>(w * h * 4));
    source.upload(w, h, 4, input);
    source.getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 3));

    InvertGpuNode node("gpu", nodetest::gpuSource(), true);
    node.inPort().connect(source.getOutPortAt(0));
    // Two passes, with init() never called from here: one counted call shows that processing sets
    // the node up once and not again. The null arguments are merely handed to the base class.
    node.process(nullptr, nullptr);
    node.process(nullptr, nullptr);
    EXPECT_EQ(node.inits, 1);
    EXPECT_TRUE(node.isInitialized());
    EXPECT_FALSE(node.outPort().isDirty());

    kelmo::Texture& out = node.outPort().getTexture();
    ASSERT_TRUE(out.isValid());
    EXPECT_EQ(out.getWidth(), w);
    EXPECT_EQ(out.getHeight(), h);
    // Different ids prove that the node drew into its own texture; the disabled case below expects
    // equal ids.
    EXPECT_NE(out.getId(), source.getOutPortAt(0)->getTexture().getId());
    const std::vector<uint16_t> result = readBack(out);
    ASSERT_EQ(result.size(), input.size());
    // Mismatches are counted so that a broken shader gives one failure instead of up to 740 (37 *
    // 5 * 4). A sample of 40503, for example, must come back as exactly 25032.
    size_t wrong = 0;
    for (size_t i = 0; i < input.size(); ++i)
        wrong += result[i] != static_cast<uint16_t>(65535 - input[i]);
    EXPECT_EQ(wrong, 0u);
    const MetaDatum* datum = node.outPort().getMetaData().getMetaDatum("frame");
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(boost::any_cast<int>(datum->getValue()), 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(NodeGpuProcMonadic, DisabledNodeHandsOnTheSameGlTexture) {
    NODETEST_REQUIRE_GL();
    TextureSourceNode source(nodetest::gpuSource());
    // 128 samples: 8 wide, 4 high, 4 planes.
    const std::vector<uint16_t> input = ramp(8 * 4 * 4);
    source.upload(8, 4, 4, input);
    InvertGpuNode node("gpu", nodetest::gpuSource(), true);
    node.inPort().connect(source.getOutPortAt(0));
    node.receiveMsg(NodeMessage("disable", boost::any(true)));
    node.process(nullptr, nullptr);
    EXPECT_EQ(node.outPort().getTexture().getId(), source.getOutPortAt(0)->getTexture().getId());
    EXPECT_FALSE(node.outPort().isDirty());
    EXPECT_EQ(readBack(node.outPort().getTexture()), input);
    // Disabled, it never built its shader.
    EXPECT_EQ(node.inits, 0);
}

} // namespace
