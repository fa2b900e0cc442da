#pragma once

#include <string>

#include "gl/Shader.h"
#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "nodegraph/NodeMsgHandlers.h"

// The frame every colour GPU node runs on: one texture in, one texture out, can be disabled, renders
// the input through the family's fragment program into an output texture of the input's size.
//
// init (lazily, by the first process on the context's thread): the base init, then the program is
// built from fragmentSource() alone (fixed vertex stage) and its input sampler set to unit 0; a build
// failure is thrown with "Internal shader error." in front, and the next frame builds again.
// process: a disabled node hands its input on. Otherwise the output texture is (re)made when it does
// not match the input, the family's beforeRender runs (checks, program rebuilds, extra textures), a
// program that is still not built is built; neutral parameters hand the input texture itself on;
// else the family's draw sets its uniforms and draws the input into the output. Every ErrorValue is logged
// ("Process failed: ...") and thrown again with "Processing failed in node <id>." in front.
class ColourGpuNode : public NodeGpuProcMonadic {
public:
    ColourGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~ColourGpuNode() override;

    void init() override;
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // DataAccessPropagate while disabled, DataAccessReadOnly while enabled.
    DataAccessPolicy getDataAccessPolicy() override;

protected:
    // The message path of a node with a parameter model: model.processMsg answers first (a dirty
    // reply marks the node dirty and is returned); a code-1 reply then goes to the base ("disable"),
    // any other reply is returned.
    template <typename Model>
    NodeMsgResponse receiveThroughModel(const NodeMessage& msg, Model& model) {
        return NodeMsgHandlers::modelFirst(*this, model, msg, [&] { return NodeGpuProcMonadic::receiveMsg(msg); });
    }

    virtual const char* fragmentSource() const = 0;
    // Name of the input sampler uniform.
    virtual const char* samplerName() const { return "u_sImage"; }
    // True: the render would not change the input, which is handed on as it is.
    virtual bool isNeutral() const { return false; }
    // Called with the program bound, before the draw.
    virtual void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) = 0;
    // Called with the output texture as render target and the program bound: setUniforms, then the
    // input drawn as a quad; a draw error is thrown.
    virtual void draw(kelmo::Shader& shader, kelmo::Texture& input);
    // Called each frame after the output texture matches the input and before the program is
    // looked at; an ErrorValue thrown here fails the frame. The default does nothing.
    virtual void beforeRender(kelmo::Texture& input);
    // Called after every successful build with the program bound (further sampler units).
    virtual void programBuilt(kelmo::Shader& shader);

    // (Re)builds the program from fragmentSource() and sets its sampler to unit 0; throws with
    // "Internal shader error." in front, leaving the program unbuilt.
    void buildProgram();
    // init without the program build, for families that build their program in beforeRender.
    void initWithoutProgram() { NodeGpuProcMonadic::init(); }

private:

    kelmo::Texture mOutput;
    kelmo::Shader mShader;
};

namespace colourframe {

// Offset in 16-bit sample units as the normalised value the shaders see.
inline double normalisedOffset(int offset) {
    return offset / 65535.0;
}

} // namespace colourframe
