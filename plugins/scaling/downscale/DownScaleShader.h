#pragma once
// A GLSL program that applies a polyphase filter set along one axis of a rectangle texture: the
// image on unit 0 ("uImage"), the weights in a float texture of the shader's own on unit 1
// ("uFilterKernel", column = phase, row = tap). The pivot, tweak and ratio are compiled in and the
// taps unrolled, so every filter set gets a program of its own. Both lookups address texel centres
// (whole texel index + 0.5): a lookup on a texel corner is a rounding tie that the driver may resolve
// to the neighbouring texel (llvmpipe does) and that linear filtering would average.

#include <string>

#include "foundation/ErrorValue.h"
#include "gl/Shader.h"
#include "gl/Texture.h"
#include "plugins/scaling/MultiphaseFilterSet.h"

class DownScaleShader : public kelmo::Shader {
public:
    explicit DownScaleShader(GlContextSource* source);
    ~DownScaleShader() override;

    // The fragment program for the set: direction 0 filters along x, any other value along y.
    // Throws the set's pivot error for a set without a common pivot.
    static std::string programText(const MultiphaseFilterSet& set, int direction);

    // Validates the set ("Filter is invalid." in front), requires a common pivot ("Only constant
    // pivots are supported."), uploads the weights and builds the program ("Internal shader error."
    // in front of a compile or link failure).
    ErrorValue generate(const MultiphaseFilterSet& set, int direction);

    const kelmo::Texture& kernelTexture() const { return mKernelTexture; }

protected:
    // The kernel texture on unit 1 (its result not reported), then the program.
    ErrorValue doBind(std::int32_t unit) override;
    ErrorValue doUnbind(std::int32_t unit) override;

private:
    GlContextSource* mSource;
    kelmo::Texture mKernelTexture;
};
