#pragma once

#include <string>

#include "foundation/ErrorValue.h"
#include "gl/KelmoStorage.h"

// A 3 x 3 colour matrix written into GLSL source as a mat3. The nine values are kept in row order,
// as given to set(), and are 0 until set() succeeds.
class kelmoMatrix : public kelmo::GpuProperty {
public:
    explicit kelmoMatrix(GlContextSource* source);
    ~kelmoMatrix() override;

    // The current GL error state, with "Error creating matrix." in front of an error.
    virtual ErrorValue create();

    // Reads three rows of three numbers. Rows are separated by newlines, or by "|" when the text
    // has no further newline; the numbers of a row by single blanks. Anything but exactly nine
    // numbers fails and leaves the values unchanged.
    ErrorValue set(const std::string& text);

    // Without clamp: "<output> *= mat3(...);". With clamp:
    // "<output> = clamp(<input> * mat3(...), vec3(0.0), vec3(1.0));".
    std::string code(const std::string& input, const std::string& output, bool clamp) const;

    const float* values() const { return mValues; }

private:
    float mValues[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};
