#pragma once
// The two passes of a GPU downscale: the input through the horizontal shader into an intermediate
// texture of the output width and the input height, that through the vertical shader into the
// output texture.

#include "gl/Texture.h"
#include "plugins/scaling/MultiphaseFilterSet.h"
#include "plugins/scaling/downscale/DownScaleShader.h"

namespace DownScaleGpuRender {

// Output size of the set's ratio X:Y: trunc(n Y / X) in single precision.
int scaledSize(int n, const MultiphaseFilterSet& set);

// (Re)creates the two textures like the input when the output size changed, then renders both
// passes. Throws ErrorValue.
void render(GlContextSource* source, kelmo::Texture& input, const MultiphaseFilterSet& set,
            DownScaleShader& horizontal, DownScaleShader& vertical, kelmo::Texture& intermediate,
            kelmo::Texture& output);

}  // namespace DownScaleGpuRender
