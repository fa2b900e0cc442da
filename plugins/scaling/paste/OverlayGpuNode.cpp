/*
 * Draws the second input texture over the first into an output texture kept between frames. init()
 * builds the program; process() draws the first input as background, then the second one shifted
 * by the offsets, with the shader mixing the two. Offsets and blend factor come by message through
 * OverlayNodeBase, mark the node dirty when changed and are passed to the shader at each blended
 * draw. With one input connected, its texture is handed on without drawing.
 */
#include "plugins/scaling/paste/OverlayGpuNode.h"

#include "gl/FrameBuffer.h"
#include "gl/GlHeaders.h"
#include "nodegraph/NodeMsgHandlers.h"

// Coordinate set 1 addresses the second image as it is; set 0 adds the offsets to reach the
// matching texel of the first. With offsets 10 and 20, texel (5, 5) of the second image meets (15,
// 25) of the first.
const char* const OverlayGpuNode::kVertexSource =
    "uniform float u_fOffsetX;uniform float u_fOffsetY;void main() {gl_Position = ftransform();"
    "gl_TexCoord[0].st = gl_MultiTexCoord0.st + vec2(u_fOffsetX, u_fOffsetY);gl_TexCoord[1] = gl_MultiTexCoord0;}";

// u_fBlend is the weight of the second image: 0.25 mixes 0.8 and 0.4 to 0.7. Alpha is written as
// 1.0 whatever the inputs hold.
const char* const OverlayGpuNode::kFragmentSource =
    "uniform sampler2DRect u_sImage0;uniform sampler2DRect u_sImage1;uniform float u_fBlend;void main() {"
    "vec3 vColor0 = texture2DRect(u_sImage0, gl_TexCoord[0].st).rgb;"
    "vec3 vColor1 = texture2DRect(u_sImage1, gl_TexCoord[1].st).rgb;"
    "gl_FragColor = vec4(mix(vColor0, vColor1, u_fBlend), 1.0);}";

OverlayGpuNode::OverlayGpuNode(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcDyadic(id, source), OverlayNodeBase(id), mOutput(source), mShader(source) {
    inPort0().setDataAccessPolicy(DataAccessReadOnly);
    inPort1().setDataAccessPolicy(DataAccessReadOnly);
}

OverlayGpuNode::~OverlayGpuNode() {}

NodeMsgResponse OverlayGpuNode::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = receiveMsg(msg);
    return reply;
}

NodeMsgResponse OverlayGpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    // An unqualified call would reach this class's processMsg(), which calls receiveMsg() again
    // without end.
    OverlayNodeBase::processMsg(reply, msg);
    if (reply.isDataChanged()) setDirty();
    if (reply.getResult() == Node::MsgUnknown) return NodeMsgHandlers::unknownMessage(*this, msg);
    return reply;
}

void OverlayGpuNode::init() {
    NodeGpuProcDyadic::init();
    buildProgram();
}

void OverlayGpuNode::buildProgram() {
    ErrorValue err = mShader.build("", kVertexSource, kFragmentSource);
    if (err.isError()) throw err.prependMsg("Internal shader error.");
    // The program must be bound while its uniforms are set. Units 0 and 1 match the ones process()
    // uses for in0 and in1.
    kelmo::scoped_bind program(mShader);
    mShader.setUniform("u_sImage0", static_cast<std::int32_t>(0));
    mShader.setUniform("u_sImage1", static_cast<std::int32_t>(1));
    // Just a starting value; process() sets the real factor before the blended draw.
    mShader.setUniform("u_fBlend", 1.0f);
}

void OverlayGpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    try {
        NodeGpuProcDyadic::process(port, frameInfo);
        // init runs once even when its build failed; until the program exists every frame tries again.
        if (!mShader.isBuilt()) buildProgram();
        const bool first = inPort0().getConnectedPort() != nullptr;
        const bool second = inPort1().getConnectedPort() != nullptr;
        // Unequal means that exactly one input is connected.
        if (first != second) {
            NodePortInTexture& only = first ? inPort0() : inPort1();
            outPort().setTexture(only.getTexture());
            outPort().setMetaData(only.getMetaData());
            return;
        }
        kelmo::Texture& in0 = inPort0().getTexture();
        kelmo::Texture& in1 = inPort1().getTexture();
        logDebug("texIn0 %dx%d", in0.getWidth(), in0.getHeight());
        logDebug("texIn1 %dx%d", in1.getWidth(), in1.getHeight());
        if (!mOutput.isValid() || mOutput.getWidth() != in0.getWidth() || mOutput.getHeight() != in0.getHeight()) {
            mOutput = kelmo::Texture(getContextSource());
            // Equal plane counts are kept; differing ones, such as 1 and 3, give a texture of 4.
            const int planes = in0.getPlanes() == in1.getPlanes() ? in0.getPlanes() : 4;
            const ErrorValue made = mOutput.create(in0.getWidth(), in0.getHeight(), planes, GL_TEXTURE_RECTANGLE_ARB,
                                                   GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
            if (made.isError()) throw made;
        }
        // Draw errors are collected here and thrown after the block, so that the matrix is popped
        // and the frame buffer released first.
        ErrorValue drawn;
        {
            kelmo::scoped_bind target(mOutput.getFrameBuffer());
            // The background goes first: where the second image does not reach, these pixels
            // remain.
            drawn = in0.render(0, 0);
            if (!drawn.isError()) {
                // As for the paste: the second texture's first row lands on row y of the output.
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                // For heights 480 and 100 and yOffset 20 the shift is 480 - 100 - 20 = 360. The
                // second image then spans 360 to 460, leaving 20 rows up to 480.
                glTranslatef(static_cast<float>(xOffset), static_cast<float>(in0.getHeight() - in1.getHeight() - yOffset),
                             0.0f);
                {
                    kelmo::scoped_bind program(mShader);
                    mShader.setUniform("u_fBlend", static_cast<float>(blendFactor));
                    mShader.setUniform("u_fOffsetX", static_cast<float>(xOffset));
                    mShader.setUniform("u_fOffsetY", static_cast<float>(yOffset));
                    // Only in1 is drawn here, so in0 has to be bound separately for the shader to
                    // read it.
                    kelmo::scoped_bind firstImage(in0, 0);
                    drawn = in1.render(1, 0);
                }
                // glPopMatrix() acts on the stack of the current matrix mode, so the mode is
                // selected again in case the draw changed it.
                glMatrixMode(GL_MODELVIEW);
                glPopMatrix();
            }
        }
        if (drawn.isError()) throw drawn;
        MetaDataMap metaData(inPort0().getMetaData());
        metaData.merge(inPort1().getMetaData());
        outPort().setTexture(mOutput);
        outPort().setMetaData(metaData);
    } catch (ErrorValue& e) {
        logError("Process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s.", getId().toString().c_str());
    }
}
