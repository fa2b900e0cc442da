/*
 * Draws an input texture through a fragment program into an output texture, both kept in members
 * so that later frames reuse them. The program is first built in init and tried again in process
 * after a failed build. Failures returned as ErrorValue are turned into exceptions, so process can
 * log and rethrow them in one place.
 */
#include "plugins/colour/frame/ColourGpuNode.h"

#include "gl/FrameBuffer.h"

namespace {

void throwIfError(const ErrorValue& err) {
    if (err.isError())
        throw err;
}

} // namespace

ColourGpuNode::ColourGpuNode(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcMonadic(id, source), mOutput(source), mShader(source) {
    setCanDisable(true);
    // A virtual call in a constructor resolves to this class's own version, so a derived override
    // is not consulted here.
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

ColourGpuNode::~ColourGpuNode() {}

DataAccessPolicy ColourGpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

void ColourGpuNode::init() {
    NodeGpuProcMonadic::init();
    buildProgram();
}

void ColourGpuNode::buildProgram() {
    ErrorValue err = mShader.build("", "", fragmentSource());
    if (err.isError())
        throw err.prependMsg("Internal shader error.");
    kelmo::scoped_bind program(mShader);
    mShader.setUniform(samplerName(), static_cast<std::int32_t>(0));
    programBuilt(mShader);
}

void ColourGpuNode::beforeRender(kelmo::Texture&) {}

void ColourGpuNode::programBuilt(kelmo::Shader&) {}

void ColourGpuNode::draw(kelmo::Shader& shader, kelmo::Texture& input) {
    setUniforms(shader, input);
    throwIfError(input.render(0, 0));
}

void ColourGpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    if (isDisabled()) {
        processIfDisabled();
        return;
    }
    try {
        NodeGpuProcMonadic::process(port, frameInfo);
        kelmo::Texture& in = inPort().getTexture();
        // A 1920x1080 input after a 1280x720 one remakes the texture; an unchanged size and plane
        // count keeps last frame's.
        if (!mOutput.isValid() || mOutput.getWidth() != in.getWidth() || mOutput.getHeight() != in.getHeight() ||
            mOutput.getPlanes() != in.getPlanes()) {
            mOutput = kelmo::Texture(getContextSource());
            throwIfError(mOutput.createLike(in.getWidth(), in.getHeight(), in));
        }
        beforeRender(in);
        // init runs once even when its build failed; without a program the draw would not apply
        // the family's maths, so every frame tries the build again until it succeeds.
        if (!mShader.isBuilt())
            buildProgram();
        // Tested only after beforeRender and the build, so a failure in either still fails a
        // neutral frame.
        if (isNeutral()) {
            outPort().setTexture(in);
            outPort().setMetaData(inPort().getMetaData());
            return;
        }
        {
            // The inner scope ends both bindings before the output texture is handed on.
            kelmo::scoped_bind target(mOutput.getFrameBuffer());
            kelmo::scoped_bind program(mShader);
            draw(mShader, in);
        }
        outPort().setTexture(mOutput);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("Process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s.", getId().toString().c_str());
    }
}
