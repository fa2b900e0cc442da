/*
 * Checks the text of the generated GLSL programs and the refusal of filter sets the shader cannot
 * use. A filter set supplies the step sizes, the pivot and the number of taps, and the second
 * argument selects the horizontal pass (0) or the vertical one (1). None of the tests makes an
 * OpenGL context, so they run on machines without one.
 */
#include "plugins/scaling/downscale/DownScaleShader.h"

#include <gtest/gtest.h>

#include "gl/CtxThread.h"
#include "plugins/scaling/DownSampleXtoY.h"

namespace {

const int kCoeffs[9] = {-10, 21, -23, -10, 401, 187, -77, 30, -7};

// Counts the places where the piece occurs; the search moves on by one character, so overlapping
// ones count too.
int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(DownScaleShader, ProgramOfTheNineTapSet)
{
    MultiphaseFilterSet set;
    ASSERT_FALSE(set.setup3to2(9, kCoeffs, 512).isError());
    const std::string h = DownScaleShader::programText(set, 0);
    // The program computes the input position as (x * 3 + 1) / 2 in integers, so output columns 0,
    // 1 and 2 are centred on input columns 0, 2 and 3. Column x reads its weights from kernel
    // column x mod 2, and nine getPixel calls reach from 4 samples before the centre to 4 after
    // it.
    EXPECT_EQ(
        "uniform sampler2DRect uImage;\nuniform sampler2DRect uFilterKernel;\nconst int gPivot = 4;\n"
        "const int gInCoordTweak = 1;\nconst int gInStep = 3;\nconst int gOutStep = 2;\n"
        "#define getPixel(tab) kernelValue = texture2DRect(uFilterKernel, vec2(mod(gl_FragCoord.x - 0.5, 2.0) + 0.5, "
        "float(tab) + 0.5)).r;pixel += texture2DRect(uImage, vec2(float((inCoord.x - gPivot) + tab) + 0.5, "
        "float(inCoord.y) + 0.5)).rgba * kernelValue;\n"
        "void main() {\nvec4 pixel = vec4(0.0);\nfloat kernelValue;\n"
        "ivec2 inCoord = ivec2((int(gl_FragCoord.x) * gInStep + gInCoordTweak) / gOutStep, gl_FragCoord.y);\n"
        "getPixel(0);\ngetPixel(1);\ngetPixel(2);\ngetPixel(3);\ngetPixel(4);\ngetPixel(5);\ngetPixel(6);\n"
        "getPixel(7);\ngetPixel(8);\ngl_FragColor = clamp(pixel, vec4(0.0), vec4(1.0));\n}\n",
        h);
    // In the vertical pass x and y change roles, while the constants come from the same set.
    const std::string v = DownScaleShader::programText(set, 1);
    EXPECT_NE(std::string::npos, v.find("mod(gl_FragCoord.y - 0.5, 2.0)"));
    EXPECT_NE(std::string::npos, v.find("vec2(float(inCoord.x) + 0.5, float((inCoord.y - gPivot) + tab) + 0.5)"));
    EXPECT_NE(std::string::npos,
              v.find("ivec2(gl_FragCoord.x, (int(gl_FragCoord.y) * gInStep + gInCoordTweak) / gOutStep)"));
}

TEST(DownScaleShader, ProgramOfA45to32Set)
{
    DownSampleXtoY<unsigned short, 45, 32> ds;
    MultiphaseFilterSet set;
    ASSERT_FALSE(set.setupFromFilterKernel(45, 32, &ds.getFilterKernel()).isError());
    const std::string text = DownScaleShader::programText(set, 0);
    EXPECT_NE(std::string::npos, text.find("const int gPivot = 3;\nconst int gInCoordTweak = 0;\n"));
    EXPECT_NE(std::string::npos, text.find("mod(gl_FragCoord.x - 0.5, 32.0)"));
    // One occurrence belongs to the macro's definition; the other seven are the calls, one for
    // each tap.
    EXPECT_EQ(7, count(text, "getPixel(") - 1);
}

TEST(DownScaleShader, RefusedSetsCreateNothing)
{
    GlContextSource source;
    DownScaleShader shader(&source);
    MultiphaseFilterSet empty;
    EXPECT_EQ("Filter is invalid.\n  - filter set is empty", shader.generate(empty, 0).getMsg());
    EXPECT_FALSE(shader.kernelTexture().isValid());
    MultiphaseFilterSet alternating;
    ASSERT_FALSE(alternating.setup3to2(9, kCoeffs, 512).isError());
    // The set is otherwise valid, so only this flag can cause the refusal below.
    alternating.mConstantPivot = false;
    EXPECT_EQ("Only constant pivots are supported.", shader.generate(alternating, 0).getMsg());
    EXPECT_FALSE(shader.isBuilt());
}

}  // namespace
