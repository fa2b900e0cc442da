/*
 * Draws the input texture with fixed-function OpenGL into a texture the node keeps, unless the
 * node is disabled or the input can be handed on as it is. Messages go to the parameter base first
 * and then to the GPU base; a change marks the node dirty, and process reads the new fields. The
 * kept texture is rebuilt when its size differs from the canvas, otherwise cleared and drawn over.
 */
#include "plugins/scaling/paste/PasteGpuNode.h"

#include "gl/FrameBuffer.h"
#include "gl/GlHeaders.h"

PasteGpuNode::PasteGpuNode(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcMonadic(id, source), PasteNodeBase(id), mOutput(source) {
    for (int plane = 0; plane < 3; ++plane) background[plane] = 0;
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

PasteGpuNode::~PasteGpuNode() {}

DataAccessPolicy PasteGpuNode::getDataAccessPolicy() { return DataAccessReadOnly; }

NodeMsgResponse PasteGpuNode::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = receiveMsg(msg);
    return reply;
}

NodeMsgResponse PasteGpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    PasteNodeBase::processMsg(reply, msg);
    if (reply.isDataChanged()) {
        setDirty();
        return reply;
    }
    if (reply.getResult() == Node::MsgUnknown) return NodeGpuProcMonadic::receiveMsg(msg);
    return reply;
}

void PasteGpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    try {
        NodeGpuProcMonadic::process(port, frameInfo);
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        kelmo::Texture& in = inPort().getTexture();
        if (canvasWidth < 1) canvasWidth = in.getWidth();
        if (canvasHeight < 1) canvasHeight = in.getHeight();
        // Needs the resolved canvas size from the lines above: with no size set and zero offsets,
        // the input's own size compares equal here.
        if (xOffset == 0 && yOffset == 0 && canvasWidth == in.getWidth() && canvasHeight == in.getHeight()) {
            outPort().setTexture(in);
            outPort().setMetaData(inPort().getMetaData());
            return;
        }
        if (!mOutput.isValid() || mOutput.getWidth() != canvasWidth || mOutput.getHeight() != canvasHeight) {
            mOutput = kelmo::Texture(getContextSource());
            const ErrorValue made = mOutput.createLike(canvasWidth, canvasHeight, in);
            if (made.isError()) throw made;
        }
        ErrorValue drawn;
        {
            kelmo::scoped_bind target(mOutput.getFrameBuffer());
            // Background 255 gives 1.0 and 51 gives 0.2; planes 0, 1 and 2 supply red, green and
            // blue.
            glClearColor(getBackground(0) / 255.0f, getBackground(1) / 255.0f, getBackground(2) / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The frame buffer's projection has row 0 of the texture at the bottom of the quad's
            // coordinates: a texture of height h drawn at the origin and moved by H - h - y puts its
            // first row on row y of the canvas.
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            // A canvas 100 high, an input 80 high and yOffset 5 give a vertical shift of 15.
            glTranslatef(static_cast<float>(xOffset), static_cast<float>(canvasHeight - in.getHeight() - yOffset), 0.0f);
            drawn = in.render(0, 0);
            // The pop acts on the current matrix mode; if render left another one, the shift would
            // stay on the modelview stack.
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
        // Thrown after the matrix is restored and the binding has ended; a throw inside the block
        // would skip glPopMatrix.
        if (drawn.isError()) throw drawn;
        outPort().setTexture(mOutput);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("Process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s.", getId().toString().c_str());
    }
}
