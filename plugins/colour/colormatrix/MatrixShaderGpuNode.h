#pragma once

#include <memory>
#include <string>

#include "gl/ColourMatrix.h"
#include "plugins/colour/colormatrix/ColorMatrixNodeBase.h"
#include "plugins/colour/frame/ColourGpuNode.h"

namespace colourframe {

// The nine coefficients as default-formatted stream numbers ("%g"-like, six significant digits),
// three to a row separated by blanks, rows separated by newlines, no newline at the end.
std::string matrixText(const Orvik::matrix<double>& matrix);

} // namespace colourframe

// The GPU frame of the colour matrix families, whose matrix is a constant of the program's source:
// head + "vColor *= mat3(...);" + tail. init makes the GLSL matrix generator (a failure is thrown);
// each frame checks for 3 planes and, while the model's matrix changed, writes the matrix text into
// the generator, rebuilds the program and clears the flag (a failure keeps the flag for the next
// frame).
class MatrixShaderGpuNode : public ColourGpuNode {
public:
    MatrixShaderGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~MatrixShaderGpuNode() override;

    void init() override;

    const std::string& getSource() const { return mSource; }

protected:
    virtual ColorMatrixNodeBase& matrixModel() = 0;
    virtual const char* sourceHead() const = 0;
    virtual const char* sourceTail() const = 0;
    // Called with every newly generated source before it is built.
    virtual void sourceGenerated(const std::string& source);

    const char* fragmentSource() const override { return mSource.c_str(); }
    void beforeRender(kelmo::Texture& input) override;

private:
    void makeGenerator();

    std::unique_ptr<kelmoMatrix> mMatrix;
    std::string mSource;
};
