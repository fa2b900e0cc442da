#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/ErrorValue.h"
#include "gl/GlHeaders.h"
#include "gl/KelmoStorage.h"

namespace kelmo {

class ShaderStorage : public kelmoManagedStorage {
public:
    // Deletes the program object, if one was made.
    ~ShaderStorage() override;

    GLhandleARB program = 0;
    bool built = false;
    std::map<std::string, GLint> uniformLocations;
    GLenum geometryInputType = 0;
    GLenum geometryOutputType = 0;
};

// Handle of one GLSL program made of up to a geometry, a vertex and a fragment shader. Copies
// share the program; it is deleted with the last handle.
class Shader : public GpuProperty, public BindableProperty, public kelmoStorageProperty<ShaderStorage> {
public:
    enum Kind { Geometry = 0, Vertex = 1, Fragment = 2 };

    explicit Shader(GlContextSource* source);
    Shader(const Shader&) = default;
    Shader& operator=(const Shader&) = default;
    ~Shader() override;

    // Builds a new program from the sources (an empty source means no shader of that kind),
    // replacing any earlier program. A compile or link failure carries the GL info log.
    ErrorValue build(const std::string& geometry, const std::string& vertex, const std::string& fragment);
    ErrorValue compile(const std::string& source, std::int32_t kind);
    ErrorValue link();

    // The program must be bound. Locations are cached by name.
    void setUniform(const std::string& name, std::int32_t value);
    void setUniform(const std::string& name, float value);
    void setUniform(const std::string& name, double value);

    GLhandleARB getProgram() const;
    bool isBuilt() const;
    static const char* kindName(std::int32_t kind);

protected:
    // The unit is ignored: a program is bound as the current program.
    ErrorValue doBind(std::int32_t unit) override;
    ErrorValue doUnbind(std::int32_t unit) override;

    ShaderStorage* shaderStorage() const { return kelmoStorageProperty<ShaderStorage>::storage(); }

private:
    GLint location(const std::string& name);
};

} // namespace kelmo
