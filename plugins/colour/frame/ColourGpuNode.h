#pragma once

#include <string>

#include "gl/Shader.h"
#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"

// The frame every colour GPU node runs on: one texture in, one texture out, can be disabled, renders
// the input through the family's fragment program into an output texture of the input's size.
//
// init (lazily, by the first process on the context's thread): the base init, then the program is
// built from fragmentSource() alone (fixed vertex stage) and its input sampler set to unit 0; a build
// failure is thrown with "Internal shader error." in front, and the next frame builds again.
// process: a disabled node hands its input on. Otherwise the output texture is (re)made when it does
// not match the input; neutral parameters hand the input texture itself on; else the family sets its
// uniforms and the input is drawn into the output. Every ErrorValue is logged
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
    virtual const char* fragmentSource() const = 0;
    // Name of the input sampler uniform.
    virtual const char* samplerName() const { return "u_sImage"; }
    // True: the render would not change the input, which is handed on as it is.
    virtual bool isNeutral() const { return false; }
    // Called with the program bound, before the draw.
    virtual void setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) = 0;

private:
    // Builds the program and sets its sampler to unit 0; throws with "Internal shader error." in front.
    void buildProgram();

    kelmo::Texture mOutput;
    kelmo::Shader mShader;
};

namespace colourframe {

// Offset in 16-bit sample units as the normalised value the shaders see.
inline double normalisedOffset(int offset) {
    return offset / 65535.0;
}

} // namespace colourframe
