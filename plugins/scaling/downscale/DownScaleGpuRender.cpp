/*
 * Shrinks a texture on the GPU in two draws, first across its width and then down its height. The
 * filter set contributes only its step ratio here, from which both target sizes follow; the two
 * shaders are bound as the caller prepared them. The caller also owns the intermediate and output
 * textures and passes them in again, so later calls with equal sizes reuse them.
 */
#include "plugins/scaling/downscale/DownScaleGpuRender.h"

#include "gl/FrameBuffer.h"

namespace DownScaleGpuRender {

int scaledSize(int n, const MultiphaseFilterSet& set)
{
    // Multiplying before dividing keeps exact results exact: 1920 at 3:2 is 3840 / 3 = 1280, while
    // 2048 gives 1365.33 and is cut to 1365. A single sample gives 0, which render rejects.
    return static_cast<int>(static_cast<float>(n) * static_cast<float>(set.mOutStep) /
                            static_cast<float>(set.mInStep));
}

void render(GlContextSource* source, kelmo::Texture& input, const MultiphaseFilterSet& set,
            DownScaleShader& horizontal, DownScaleShader& vertical, kelmo::Texture& intermediate,
            kelmo::Texture& output)
{
    const int w = input.getWidth();
    const int h = input.getHeight();
    const int outW = scaledSize(w, set);
    const int outH = scaledSize(h, set);
    if (outW < 1 || outH < 1) throw ErrorValue("input texture %d x %d has no downscaled samples", w, h);
    // The intermediate height is tested separately because different inputs can share an output
    // size: at 3:2, heights 1080 and 1081 both give 720. Its width is not tested, as both textures
    // are made together with the same outW, so callers must keep them as a pair.
    if (!output.isValid() || output.getWidth() != outW || output.getHeight() != outH ||
        !intermediate.isValid() || intermediate.getHeight() != h) {
        intermediate = kelmo::Texture(source);
        ErrorValue err = intermediate.createLike(outW, h, input);
        if (err.isError()) throw err;
        output = kelmo::Texture(source);
        err = output.createLike(outW, outH, input);
        if (err.isError()) throw err;
    }
    {
        kelmo::scoped_bind target(intermediate.getFrameBuffer());
        kelmo::scoped_bind program(horizontal);
        ErrorValue err = input.render(0, 0);
        if (err.isError()) throw err;
    }
    {
        // The first pass's bindings ended with its block, so the intermediate is no longer the
        // draw target when this pass reads it.
        kelmo::scoped_bind target(output.getFrameBuffer());
        kelmo::scoped_bind program(vertical);
        ErrorValue err = intermediate.render(0, 0);
        if (err.isError()) throw err;
    }
}

}  // namespace DownScaleGpuRender
