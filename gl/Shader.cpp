#include "gl/Shader.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "gl/GlError.h"

namespace kelmo {

ShaderStorage::~ShaderStorage() {
    // Also a program whose build failed is deleted: nothing else would.
    if (program != 0 && glDeleteObjectARB != nullptr) {
        std::printf("[kelmo::Gpu] Destroying Shader %u.\n", static_cast<unsigned>(program));
        glDeleteObjectARB(program);
    }
    program = 0;
}

Shader::Shader(GlContextSource* source)
    : GpuProperty(source), BindableProperty(), kelmoStorageProperty<ShaderStorage>(new ShaderStorage) {}

Shader::~Shader() = default;

const char* Shader::kindName(std::int32_t kind) {
    switch (kind) {
    case Geometry: return "geometry";
    case Vertex: return "vertex";
    case Fragment: return "fragment";
    default: return "unknown";
    }
}

namespace {

// The info log of a shader or program object, at most 4095 characters.
std::string infoLog(GLhandleARB object) {
    std::vector<GLcharARB> log(4096, '\0');
    GLsizei length = 0;
    glGetInfoLogARB(object, static_cast<GLsizei>(log.size()), &length, log.data());
    if (length < 0) {
        length = 0;
    }
    return std::string(log.data(), static_cast<std::size_t>(std::min<GLsizei>(length, 4095)));
}

} // namespace

ErrorValue Shader::compile(const std::string& source, std::int32_t kind) {
    ErrorValue result;
    if (source.empty()) {
        return result;
    }
    ShaderStorage& s = *shaderStorage();
    try {
        GLenum type = 0;
        switch (kind) {
        case Geometry: type = GL_GEOMETRY_SHADER_EXT; break;
        case Vertex: type = GL_VERTEX_SHADER_ARB; break;
        case Fragment: type = GL_FRAGMENT_SHADER_ARB; break;
        default: throw ErrorValue("Unknown shader kind %d.", kind);
        }
        checkGlContext();
        if (s.program == 0) {
            s.program = glCreateProgramObjectARB();
            if (s.program == 0) {
                checkGlError();
                throw ErrorValue("Could not create a program object.");
            }
        }
        const GLhandleARB shader = glCreateShaderObjectARB(type);
        if (shader == 0) {
            checkGlError();
            throw ErrorValue("Could not create a shader object.");
        }
        const GLcharARB* text = source.c_str();
        glShaderSourceARB(shader, 1, &text, nullptr);
        glCompileShaderARB(shader);
        glAttachObjectARB(s.program, shader);
        // Flagged for deletion now; it goes with the program it is attached to.
        glDeleteObjectARB(shader);
        GLint compiled = 0;
        glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
        if (!compiled) {
            const std::string log = infoLog(shader);
            glErrorValue();
            throw ErrorValue("%s", log.c_str());
        }
        // The program parameters exist only with the geometry shader extension; a core
        // geometry shader declares its primitive types in its source instead.
        if (kind == Geometry && glProgramParameteriEXT != nullptr) {
            glProgramParameteriEXT(s.program, GL_GEOMETRY_INPUT_TYPE_EXT, static_cast<GLint>(s.geometryInputType));
            glProgramParameteriEXT(s.program, GL_GEOMETRY_OUTPUT_TYPE_EXT, static_cast<GLint>(s.geometryOutputType));
            GLint maxVertices = 0;
            glGetIntegerv(GL_MAX_GEOMETRY_OUTPUT_VERTICES_EXT, &maxVertices);
            glProgramParameteriEXT(s.program, GL_GEOMETRY_VERTICES_OUT_EXT, maxVertices);
        }
        checkGlError();
    } catch (ErrorValue& e) {
        result = e;
        result.prependMsg("Error compiling %s shader.", kindName(kind));
    }
    return result;
}

ErrorValue Shader::link() {
    ErrorValue result;
    ShaderStorage& s = *shaderStorage();
    if (s.program == 0) {
        return result;
    }
    try {
        glLinkProgramARB(s.program);
        GLint linked = 0;
        glGetObjectParameterivARB(s.program, GL_OBJECT_LINK_STATUS_ARB, &linked);
        if (!linked) {
            const std::string log = infoLog(s.program);
            glErrorValue();
            throw ErrorValue("%s", log.c_str());
        }
        checkGlError();
    } catch (ErrorValue& e) {
        result = e;
        result.prependMsg("Error linking shader.");
    }
    return result;
}

ErrorValue Shader::build(const std::string& geometry, const std::string& vertex, const std::string& fragment) {
    ShaderStorage& s = *shaderStorage();
    ErrorValue result;
    try {
        // Any earlier program goes, also one whose build failed: new shaders must not join the
        // shaders already attached to it.
        if (s.program != 0) {
            glDeleteObjectARB(s.program);
            s.program = 0;
        }
        s.built = false;
        s.uniformLocations.clear();
        ErrorValue err = compile(geometry, Geometry);
        if (!err.isError()) {
            err = compile(vertex, Vertex);
        }
        if (!err.isError()) {
            err = compile(fragment, Fragment);
        }
        if (!err.isError()) {
            err = link();
        }
        if (err.isError()) {
            throw err;
        }
        checkGlError();
        s.uniformLocations.clear();
        s.built = true;
    } catch (ErrorValue& e) {
        result = e;
        result.prependMsg("Error applying shader.");
    }
    return result;
}

GLint Shader::location(const std::string& name) {
    ShaderStorage& s = *shaderStorage();
    GLint& cached = s.uniformLocations[name];
    // 0 is also a valid location; such a uniform is looked up again on each call.
    if (cached == 0) {
        cached = glGetUniformLocationARB(s.program, name.c_str());
    }
    return cached;
}

void Shader::setUniform(const std::string& name, std::int32_t value) { glUniform1iARB(location(name), value); }

void Shader::setUniform(const std::string& name, float value) { glUniform1fARB(location(name), value); }

void Shader::setUniform(const std::string& name, double value) {
    glUniform1fARB(location(name), static_cast<float>(value));
}

GLhandleARB Shader::getProgram() const { return shaderStorage()->program; }
bool Shader::isBuilt() const { return shaderStorage()->built; }

// A program that GL refuses (a deleted or foreign name) leaves the previous program current, so the
// draw that follows would run another shader: the error is reported with the bind.
ErrorValue Shader::doBind(std::int32_t) {
    glUseProgramObjectARB(shaderStorage()->program);
    return glErrorValue().prependMsg("Error binding shader.");
}

ErrorValue Shader::doUnbind(std::int32_t) {
    glUseProgramObjectARB(0);
    return glErrorValue().prependMsg("Error unbinding shader.");
}

} // namespace kelmo
