/*
 * Rebuilds RGB from a mosaic with a fragment program generated for the current Bayer pattern. The
 * pattern is compiled into the source as fixed expressions, so a new one sets mShaderDirty and
 * process() rebuilds the program before the next MethodK30 frame. receiveMsg() offers each message
 * to handleMessage(), then to the debayer parameter model and finally to the base node. Errors
 * thrown while handling a message become replies, whereas errors in process() come from the
 * selected method, the texture or the program.
 */
#include "plugins/bayer/debayer/DeBayeringGpuNode.h"

#include "gl/FrameBuffer.h"
#include "plugins/bayer/BayerNodeSupport.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/bayer/debayer/DebayerMessages.h"
#include "plugins/bayer/pattern/BayerPattern.h"

using bayernode::throwIfError;

namespace {

// Colour of the photosite at offset (dx, dy) from site (x, y).
char colourAt(const std::string& pattern, int x, int y) { return bayerColorAt(pattern, y, x); }

// The expression for colour c at site (x, y): the first rule whose photosites all have colour c.
std::string expression(const std::string& pattern, int x, int y, char c) {
    // pixel[] holds the 3 x 3 neighbourhood row by row: 4 is the site itself, 3 and 5 lie left and
    // right, 1 and 7 above and below.
    if (colourAt(pattern, x, y) == c)
        return "pixel[4]";
    const bool left = colourAt(pattern, x - 1, y) == c, right = colourAt(pattern, x + 1, y) == c;
    const bool up = colourAt(pattern, x, y - 1) == c, down = colourAt(pattern, x, y + 1) == c;
    // Must precede the two-neighbour rules, which would also match here and average only half of
    // the samples. In an RGGB layout this is green at a red site, and the diagonal rule below
    // gives blue there.
    if (left && right && up && down)
        return "(pixel[3] + pixel[5] + pixel[1] + pixel[7]) / 4.0";
    if (colourAt(pattern, x - 1, y - 1) == c && colourAt(pattern, x + 1, y - 1) == c &&
        colourAt(pattern, x - 1, y + 1) == c && colourAt(pattern, x + 1, y + 1) == c)
        return "(pixel[0] + pixel[2] + pixel[6] + pixel[8]) / 4.0";
    // On the green site of a red row, red comes from left and right and blue from above and below.
    if (left && right)
        return "(pixel[3] + pixel[5]) / 2.0";
    if (up && down)
        return "(pixel[1] + pixel[7]) / 2.0";
    // Reached when the layout puts the colour at none of the tested neighbour sets; no program is
    // built then.
    throw ErrorValue("Unsupported pattern case '%s'.", pattern.c_str());
}

std::string colourBlock(const std::string& pattern, int x, int y) {
    std::string block;
    const char colours[3] = {'R', 'G', 'B'};
    const char names[3] = {'r', 'g', 'b'};
    for (int i = 0; i < 3; ++i)
        block += std::string("vColor.") + names[i] + " = " + expression(pattern, x, y, colours[i]) + ";\n";
    return block;
}

} // namespace

DeBayeringGpuNode::DeBayeringGpuNode(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcMonadic(id, source),
      DebayerNodeBase(id),
      mShaderDirty(true),
      mShader(source),
      mOutput(source),
      mPattern(),
      mThreshold(128) {
    setCanDisable(true);
    ErrorValue ignored;
    std::string pattern;
    DebayerMessages::kPattern.getString(ignored, &pattern);
    setBayerPattern(mPattern, pattern);
    DebayerMessages::kThreshold.getInt(ignored, &mThreshold);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

DeBayeringGpuNode::~DeBayeringGpuNode() {}

DataAccessPolicy DeBayeringGpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

void DeBayeringGpuNode::init() {
    NodeGpuProcMonadic::init();
    // Only requests the build; process() does it once a MethodK30 frame needs the program.
    mShaderDirty = true;
}

NodeMsgResponse DeBayeringGpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    bool forward = false;
    const std::string idText = getId().toString();
    try {
        handleMessage(msg, reply, forward);
    } catch (const ErrorValue& e) {
        // This node's own form of the reply ends in a full stop.
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: cannot process message: %s.", idText.c_str(), e.getMsg().c_str());
    } catch (...) {
        // The callback rethrows the exception being handled, so guardMessage() can word the reply.
        // This works only because the call is made inside the catch block.
        NodeMsgHandlers::guardMessage(reply, idText, msg, [] { throw; });
    }
    // handleMessage() sets forward only for names it does not know, so a message that failed above
    // is not offered to the other handlers.
    if (forward) {
        DebayerNodeBase::processMsg(msg, reply);
        if (reply.getResult() == Node::MsgUnknown)
            reply = NodeGpuProcMonadic::receiveMsg(msg);
    }
    if (reply.isDataChanged())
        setDirty();
    return reply;
}

void DeBayeringGpuNode::handleMessage(const NodeMessage& msg, NodeMsgResponse& reply, bool& forward) {
    if (msg.first == DebayerMessages::kPattern.name) {
        const std::string text = boost::any_cast<std::string>(msg.second);
        throwIfError(checkBayerPattern(text));
        // The comparison uses the normalised form, so another accepted spelling of the current
        // pattern causes no rebuild.
        std::string normalised;
        setBayerPattern(normalised, text);
        if (normalised != mPattern) {
            mPattern = normalised;
            mShaderDirty = true;
            reply.setDataChanged(true);
        }
    } else if (msg.first == DebayerMessages::kThreshold.name) {
        const int threshold = boost::any_cast<int>(msg.second);
        if (threshold != mThreshold) {
            mThreshold = threshold;
            mShaderDirty = true;
            reply.setDataChanged(true);
        }
    } else {
        forward = true;
    }
}

std::string DeBayeringGpuNode::fragmentSource(const std::string& pattern) {
    std::string s = "uniform sampler2DRect u_sImage;\n";
    s += "void main() {\nvec3 vColor = vec3(0.0);\nfloat pixel[9];";
    // k runs along each row first, which gives the index order expression() relies on: (-1, -1) is
    // 0, (0, 0) is 4 and (1, 1) is 8.
    int k = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx, ++k)
            s += "pixel[" + std::to_string(k) + "] = texture2DRect(u_sImage, gl_TexCoord[0].st + vec2(" +
                 std::to_string(dx) + ", " + std::to_string(dy) + ")).r;\n";
    // Fragment centres lie at half coordinates: 0.5 and 2.5 give parity 0, 1.5 gives 1. The outer
    // test selects the row and the inner one the column, so the blocks must follow in the order
    // (0,0), (1,0), (0,1), (1,1).
    s += "if ((floor(mod(gl_TexCoord[0].t, 2.0)) == 0.0))\n{\nif ((floor(mod(gl_TexCoord[0].s, 2.0)) == 0.0))\n{\n";
    s += colourBlock(pattern, 0, 0);
    s += "}else\n{\n";
    s += colourBlock(pattern, 1, 0);
    s += "}}\nelse\n{\nif ((floor(mod(gl_TexCoord[0].s, 2.0)) == 0.0))\n{\n";
    s += colourBlock(pattern, 0, 1);
    s += "}else\n{\n";
    s += colourBlock(pattern, 1, 1);
    s += "}}\ngl_FragColor = vec4(vColor, 1.0);\n}";
    return s;
}

void DeBayeringGpuNode::buildProgram() {
    // The generated program uses rectangle samplers, which GLSL 1.20 has through this extension.
    const std::string source =
        "#version 120\n#extension GL_ARB_texture_rectangle : enable\n" + fragmentSource(mPattern);
    // GLSL wants #version ahead of all other statements, so the prefix is put in front of the
    // generated text here.
    bayernode::buildFragmentProgram(mShader, source);
    kelmo::scoped_bind program(mShader);
    mShader.setUniform("u_sImage", static_cast<std::int32_t>(0));
}

void DeBayeringGpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    if (isDisabled()) {
        processIfDisabled();
        return;
    }
    bayernode::gpuProcess(*this, [&] {
        NodeGpuProcMonadic::process(port, frameInfo);
        kelmo::Texture& in = inPort().getTexture();
        int width = in.getWidth(), height = in.getHeight();
        // Bilinear output has half the size in both directions, rounded down: 1920 x 1080 gives
        // 960 x 540. Switching to or from this method therefore also recreates the texture below.
        if (mMethod == MethodBilinear) {
            width /= 2;
            height /= 2;
        }
        if (!mOutput.isValid() || mOutput.getWidth() != width || mOutput.getHeight() != height ||
            mOutput.getPlanes() != 4) {
            mOutput = kelmo::Texture(getContextSource());
            throwIfError(mOutput.create(width, height, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST,
                                        GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE));
        }
        ErrorValue result;
        switch (mMethod) {
        case MethodK30: {
            // The flag is cleared only after a successful build, so a build that throws is
            // repeated on the next frame. While another method is selected the flag stays set.
            if (mShaderDirty) {
                buildProgram();
                mShaderDirty = false;
            }
            kelmo::scoped_bind target(mOutput.getFrameBuffer());
            kelmo::scoped_bind program(mShader);
            throwIfError(in.render(0, 0));
            break;
        }
        case MethodBilinear: throw DebayerBilinearCuda(result, mOutput, in);
        case MethodNearestRel: throw DebayerNearestRelCuda(result, mOutput, in);
        default: throw ErrorValue("selected debayer method is implemented for CPU only");
        }
        outPort().setTexture(mOutput);
        outPort().setMetaData(inPort().getMetaData());
    });
}
