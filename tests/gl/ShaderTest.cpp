/*
 * Builds, binds and destroys real GL programs through kelmo::Shader, then asks GL itself whether
 * the result matches what the handle reports. A failure comes back as an ErrorValue whose text
 * runs from the outermost step to the innermost cause, one per line, and the tests compare that
 * text. Several tests swap the state behind one handle or share it between copies, so the order of
 * build, bind, unbind and release matters within each test. The kind names are checked without the
 * GL fixture, through a static function.
 */
#include "gl/Shader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "gl/support/GlDraw.h"
#include "gl/support/GlTestContext.h"

namespace {

using kelmotest::source;

class KelmoShader : public kelmotest::GlTest {};

// The count starts at -1 because GL leaves the output untouched when it refuses the query, so a
// refused program cannot pass for one with no shaders.
GLint attachedShaders(GLhandleARB program) {
    GLint count = -1;
    glGetObjectParameterivARB(program, GL_OBJECT_ATTACHED_OBJECTS_ARB, &count);
    return count;
}

// Compiled together with the good vertex shader, this source lets the vertex stage pass and makes
// the build stop at the fragment stage.
const char* const kBrokenFragment =
    "#version 120\n"
    "void main() { gl_FragColor = vec4(1.0) }\n"; // missing semicolon

TEST_F(KelmoShader, BuildsAVertexAndFragmentProgram) {
    kelmo::Shader s(source());
    const ErrorValue err = s.build("", kelmotest::kPassVertexShader, kelmotest::kCopyFragmentShader);
    ASSERT_FALSE(err.isError()) << err.getMsg();
    EXPECT_TRUE(s.isBuilt());
    EXPECT_NE(s.getProgram(), 0u);
    EXPECT_EQ(attachedShaders(s.getProgram()), 2);
    ASSERT_FALSE(s.bind(3).isError()) << "the unit is ignored";
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLhandleARB>(current), s.getProgram());
    s.setUniform("u_sImage", 0);
    // The missing name is set twice, so the second call comes after the name was looked up once,
    // and it passes a float where the first passes a double. GL silently ignores a write to
    // location -1, hence no error is pending afterwards.
    s.setUniform("u_fNotThere", 0.5);
    s.setUniform("u_fNotThere", 0.25f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "an unknown uniform goes to location -1";
    ASSERT_FALSE(s.unbind().isError());
}

// Reaches the program name, so that a test can hand GL a name it refuses.
class ProgramNameShader : public kelmo::Shader {
public:
    using kelmo::Shader::Shader;
    // Returns a reference into the handle's storage: assigning to it changes the name the next
    // bind passes to GL. The real name has to be put back afterwards, or the handle no longer
    // refers to the program it built.
    GLhandleARB& program() { return shaderStorage()->program; }
};

TEST_F(KelmoShader, AProgramGlRefusesFailsTheBindAndIsNotCounted) {
    ProgramNameShader s(source());
    ASSERT_FALSE(s.build("", kelmotest::kPassVertexShader, kelmotest::kCopyFragmentShader).isError());
    const GLhandleARB real = s.program();
    s.program() = real + 1000;  // no object of that name
    EXPECT_EQ(s.bind(0).getMsg(), "Error binding texture.\n  - Error binding shader.\n  - GL_ERROR: Invalid value");
    // A refused bind leaves the count at 0, so no unbind is owed for it.
    EXPECT_EQ(s.getBindCount(), 0);
    s.program() = real;
    ASSERT_FALSE(s.bind(0).isError());
    // An error the unbind finds pending is reported with it, and the binding still ends.
    glEnable(0xFFFF);
    // glEnable does not know 0xFFFF, and GL keeps the resulting error pending until someone reads
    // it. The unbind reads it and reports it, yet the count still drops to 0 and the program is
    // released.
    EXPECT_EQ(s.unbind().getMsg(), "Error unbinding texture.\n  - Error unbinding shader.\n  - GL_ERROR: Invalid enum");
    EXPECT_EQ(s.getBindCount(), 0);
    // Starting from -1 makes the 0 below an answer from GL, not a leftover initial value.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(KelmoShader, ACompileErrorCarriesTheCompilerLog) {
    kelmo::Shader s(source());
    const ErrorValue err = s.build("", kelmotest::kPassVertexShader, kBrokenFragment);
    ASSERT_TRUE(err.isError());
    const std::string prefix = "Error applying shader.\n  - Error compiling fragment shader.\n  - ";
    // This has to be an ASSERT: substr below throws std::out_of_range when the message is shorter
    // than the prefix.
    ASSERT_EQ(err.getMsg().compare(0, prefix.size(), prefix), 0) << err.getMsg();
    const std::string log = err.getMsg().substr(prefix.size());
    EXPECT_NE(log.find("error"), std::string::npos) << "compiler log: " << log;
    EXPECT_FALSE(s.isBuilt());

    // The log is the compiler's own: compile the same source directly and compare.
    const GLhandleARB shader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    const GLcharARB* text = kBrokenFragment;
    glShaderSourceARB(shader, 1, &text, nullptr);
    glCompileShaderARB(shader);
    // Zeroed, so an empty log compares as an empty string. GL writes at most 4095 characters plus
    // the terminator.
    char direct[4096] = {0};
    glGetInfoLogARB(shader, sizeof direct, nullptr, direct);
    glDeleteObjectARB(shader);
    EXPECT_EQ(log, direct);
}

TEST_F(KelmoShader, ALinkErrorCarriesTheLinkerLog) {
    // A function that is declared but has no body is legal to compile, so the failure only appears
    // when the linker looks for colour().
    const char* const undefinedCall =
        "#version 120\n"
        "vec4 colour();\n"
        "void main() { gl_FragColor = colour(); }\n";
    kelmo::Shader s(source());
    const ErrorValue err = s.build("", kelmotest::kPassVertexShader, undefinedCall);
    const std::string prefix = "Error applying shader.\n  - Error linking shader.\n  - ";
    ASSERT_EQ(err.getMsg().compare(0, prefix.size(), prefix), 0) << err.getMsg();
    // The linker's wording depends on the driver, so only the presence of some text after the
    // prefix is checked.
    EXPECT_GT(err.getMsg().size(), prefix.size());
}

TEST_F(KelmoShader, ARebuildReplacesTheProgramAlsoAfterAFailedBuild) {
    kelmo::Shader s(source());
    ASSERT_FALSE(s.build("", kelmotest::kPassVertexShader, kelmotest::kCopyFragmentShader).isError());
    const GLhandleARB first = s.getProgram();
    ASSERT_TRUE(s.build("", kelmotest::kPassVertexShader, kBrokenFragment).isError());
    // A failed build also leaves a program name in the handle, and the next build has to delete
    // that one too.
    const GLhandleARB failed = s.getProgram();
    EXPECT_FALSE(glIsProgram(first)) << "the replaced program was not deleted";
    ASSERT_FALSE(s.build("", kelmotest::kPassVertexShader, kelmotest::kInvertFragmentShader).isError());
    EXPECT_FALSE(glIsProgram(failed)) << "the failed program was not deleted";
    // Two shaders, not four: a build that attached its pair to an earlier program would raise the
    // count.
    EXPECT_EQ(attachedShaders(s.getProgram()), 2) << "the new shaders joined an old program";
    EXPECT_TRUE(s.isBuilt());

    // The rebuilt program runs, with a fresh uniform cache.
    std::vector<std::uint16_t> data = {0, 1000, 65535};
    kelmo::Texture src = kelmotest::makeTexture(3, 1, 1);
    ASSERT_FALSE(src.setData(data.data()).isError());
    kelmo::Texture dst = kelmotest::makeTexture(3, 1, 1);
    kelmotest::drawThrough(s, src, dst);
    // Each sample becomes 65535 minus itself, so 1000 turns into 64535. The copy shader of the
    // first build would have returned the input unchanged.
    EXPECT_EQ(kelmotest::readBack(dst), (std::vector<std::uint16_t>{65535, 64535, 0}));
}

TEST_F(KelmoShader, TheLastHandleDeletesTheProgramEvenAfterAFailedBuild) {
    auto s = std::make_unique<kelmo::Shader>(source());
    ASSERT_TRUE(s->build("", kelmotest::kPassVertexShader, kBrokenFragment).isError());
    const GLhandleARB program = s->getProgram();
    ASSERT_NE(program, 0u);
    kelmo::Shader copy(*s);
    // From here only copy holds the storage, so the program must still exist.
    s.reset();
    EXPECT_TRUE(glIsProgram(program));
    testing::internal::CaptureStdout();
    // Assigning an empty handle drops the last reference. The empty handle itself prints nothing,
    // so the captured text is exactly one line.
    copy = kelmo::Shader(source());
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[kelmo::Gpu] Destroying Shader " + std::to_string(program) + ".\n");
    EXPECT_FALSE(glIsProgram(program));
}

TEST_F(KelmoShader, BuildsWithAGeometryShader) {
    // GLSL has geometry shaders in the language from version 150, and the compatibility profile
    // keeps ftransform() and gl_TexCoord, which the shared fragment shader reads.
    const char* const vertex =
        "#version 150 compatibility\n"
        "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
    // Passes each triangle through unchanged. Outputs are undefined after EmitVertex(), so
    // coordinate and position are written again for each of the three vertices.
    const char* const geometry =
        "#version 150 compatibility\n"
        "layout(triangles) in;\n"
        "layout(triangle_strip, max_vertices = 3) out;\n"
        "void main() {\n"
        "  for (int i = 0; i < 3; ++i) { gl_TexCoord[0] = gl_in[i].gl_TexCoord[0]; gl_Position = gl_in[i].gl_Position; EmitVertex(); }\n"
        "  EndPrimitive();\n"
        "}\n";
    kelmo::Shader s(source());
    const ErrorValue err = s.build(geometry, vertex, kelmotest::kCopyFragmentShader);
    ASSERT_FALSE(err.isError()) << err.getMsg();
    EXPECT_EQ(attachedShaders(s.getProgram()), 3);
}

TEST_F(KelmoShader, BuildFailsWithoutACurrentContext) {
    std::string message;
    // A GL context is current per thread, so a new thread has none while the fixture's stays
    // untouched. The join comes before the message is read. With an empty geometry source, the
    // vertex stage is the one named.
    std::thread([&] {
        kelmo::Shader s(source());
        message = s.build("", kelmotest::kPassVertexShader, kelmotest::kCopyFragmentShader).getMsg();
    }).join();
    EXPECT_EQ(message, "Error applying shader.\n  - Error compiling vertex shader.\n  - No OpenGL context is current on "
                       "this thread.");
}

// Both neighbours of the valid range 0 to 2 are tried, since kindName accepts a plain int and must
// not index past its names.
TEST(KelmoShaderKinds, NamesTheKinds) {
    EXPECT_STREQ(kelmo::Shader::kindName(0), "geometry");
    EXPECT_STREQ(kelmo::Shader::kindName(1), "vertex");
    EXPECT_STREQ(kelmo::Shader::kindName(2), "fragment");
    EXPECT_STREQ(kelmo::Shader::kindName(3), "unknown");
    EXPECT_STREQ(kelmo::Shader::kindName(-1), "unknown");
}

} // namespace
