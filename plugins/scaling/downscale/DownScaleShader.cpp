/*
 * Turns a polyphase filter set into a GLSL program with a texture of weights, and binds the two
 * together for drawing. generate() checks the set, uploads the weights and builds the text made by
 * programText(); doBind() and doUnbind() then attach and release the kernel texture along with the
 * base shader. The program fits just the set and direction it was generated for, so a change of
 * either needs another generate().
 */
#include "plugins/scaling/downscale/DownScaleShader.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "gl/GlHeaders.h"
#include "gl/TextureFormat.h"

DownScaleShader::DownScaleShader(GlContextSource* source)
    : kelmo::Shader(source), mSource(source), mKernelTexture(source)
{
}

DownScaleShader::~DownScaleShader() {}

std::string DownScaleShader::programText(const MultiphaseFilterSet& set, int direction)
{
    const bool horizontal = direction == 0;
    char filters[32];
    // The ".0" makes the count a float literal, as the divisor of GLSL mod() is a float here: 2
    // filters give "2.0".
    std::snprintf(filters, sizeof(filters), "%ld.0", static_cast<long>(set.mNumFilters));
    std::ostringstream s;
    // With gInStep 3, gOutStep 2, tweak 0 and two filters, output pixel 3 has gl_FragCoord.x =
    // 3.5. Its phase is mod(3.0, 2.0) = 1, so it uses kernel column 1, and inCoord.x is 3 * 3 / 2
    // = 4 by integer division. Tap t then reads image column 4 - gPivot + t.
    s << "uniform sampler2DRect uImage;\nuniform sampler2DRect uFilterKernel;\nconst int gPivot = " << set.getPivot()
      << ";\nconst int gInCoordTweak = " << set.mInCoordTweak << ";\nconst int gInStep = " << set.mInStep
      << ";\nconst int gOutStep = " << set.mOutStep
      << ";\n#define getPixel(tab) kernelValue = texture2DRect(uFilterKernel, vec2("
      << (horizontal ? "mod(gl_FragCoord.x - 0.5, " : "mod(gl_FragCoord.y - 0.5, ") << filters
      << ") + 0.5, float(tab) + 0.5"
      << ")).r;pixel += texture2DRect(uImage, vec2("
      << (horizontal ? "float((inCoord.x - gPivot) + tab) + 0.5, float(inCoord.y) + 0.5"
                     : "float(inCoord.x) + 0.5, float((inCoord.y - gPivot) + tab) + 0.5")
      << ")).rgba * kernelValue;\nvoid main() {\nvec4 pixel = vec4(0.0);\nfloat kernelValue;\nivec2 inCoord = ivec2("
      << (horizontal ? "(int(gl_FragCoord.x) * gInStep + gInCoordTweak) / gOutStep, gl_FragCoord.y"
                     : "gl_FragCoord.x, (int(gl_FragCoord.y) * gInStep + gInCoordTweak) / gOutStep")
      << ");\n";
    for (int t = 0; t < set.mNumTaps; ++t) s << "getPixel(" << t << ");\n";
    // The clamp comes after the last tap, because partial sums may leave 0..1 when weights have
    // different signs.
    s << "gl_FragColor = clamp(pixel, vec4(0.0), vec4(1.0));\n}\n";
    return s.str();
}

ErrorValue DownScaleShader::generate(const MultiphaseFilterSet& set, int direction)
{
    try {
        ErrorValue err = set.validate();
        if (err.isError()) throw err.prependMsg("Filter is invalid.");
        if (!set.mConstantPivot) throw ErrorValue("Only constant pivots are supported.");
        kelmoTextureInternalFormat internal;
        kelmoTextureExternalFormat external;
        err = internal.choose(1, 32);
        if (!err.isError()) err = external.choose(1, 32);
        if (err.isError()) throw err;
        mKernelTexture = kelmo::Texture(mSource);
        // Nearest filtering keeps the weights of neighbouring phases and taps from being averaged.
        err = mKernelTexture.create(set.mNumFilters, set.mNumTaps, internal, external, GL_TEXTURE_RECTANGLE_ARB,
                                    GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        if (err.isError()) throw err;
        {
            // Row by row: element t * filters + f is weight(f, t).
            std::vector<float> weights(static_cast<size_t>(set.mNumFilters) * static_cast<size_t>(set.mNumTaps));
            // With 2 filters, weight(1, 3) lands at element 3 * 2 + 1 = 7.
            for (int t = 0; t < set.mNumTaps; ++t)
                for (int f = 0; f < set.mNumFilters; ++f)
                    weights[static_cast<size_t>(t) * set.mNumFilters + f] = static_cast<float>(set.mKernelArray(f, t));
            err = mKernelTexture.setData(weights.data());
            if (err.isError()) throw err;
        }
        err = build("", "", programText(set, direction));
        if (err.isError()) throw err.prependMsg("Internal shader error.");
        // Uniforms are set on the bound program. The 1 for uFilterKernel must match the unit used
        // in doBind().
        if (!bind(0).isError()) {
            setUniform("uImage", static_cast<std::int32_t>(0));
            setUniform("uFilterKernel", static_cast<std::int32_t>(1));
            unbind();
        }
    } catch (const ErrorValue& e) {
        return e;
    }
    return ErrorValue();
}

ErrorValue DownScaleShader::doBind(std::int32_t unit)
{
    // The kernel takes unit 1 whatever unit is passed in, so the image must not be put there.
    mKernelTexture.bind(1);
    return kelmo::Shader::doBind(unit);
}

ErrorValue DownScaleShader::doUnbind(std::int32_t unit)
{
    mKernelTexture.unbind();
    return kelmo::Shader::doUnbind(unit);
}
