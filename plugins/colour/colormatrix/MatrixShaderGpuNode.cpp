/*
 * Renders a colour matrix with a fragment program that carries the coefficients as constants in
 * its source. init makes the generator; beforeRender then turns a changed matrix into text, lets
 * the generator write the matrix code between the derived class's head and tail, and builds the
 * program. While the model reports no change, the program of an earlier frame is kept.
 */
#include "plugins/colour/colormatrix/MatrixShaderGpuNode.h"

#include <sstream>

namespace colourframe {

std::string matrixText(const Orvik::matrix<double>& matrix) {
    std::ostringstream text;
    // Keeps the decimal point: under a global locale with a decimal comma, 0.5 would be written as
    // "0,5".
    text.imbue(std::locale::classic());
    for (int r = 0; r < 3; ++r) {
        if (r > 0)
            text << '\n';
        text << matrix(r, 0) << ' ' << matrix(r, 1) << ' ' << matrix(r, 2);
    }
    return text.str();
}

} // namespace colourframe

MatrixShaderGpuNode::MatrixShaderGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source) {}

MatrixShaderGpuNode::~MatrixShaderGpuNode() {}

void MatrixShaderGpuNode::init() {
    // No program can be built yet, because mSource stays empty until the first beforeRender.
    initWithoutProgram();
    makeGenerator();
}

void MatrixShaderGpuNode::makeGenerator() {
    // Held locally until create succeeds, so mMatrix is either null or a usable generator.
    std::unique_ptr<kelmoMatrix> matrix(new kelmoMatrix(getContextSource()));
    const ErrorValue err = matrix->create();
    if (err.isError())
        throw err;
    mMatrix = std::move(matrix);
}

void MatrixShaderGpuNode::sourceGenerated(const std::string&) {}

void MatrixShaderGpuNode::beforeRender(kelmo::Texture& input) {
    if (input.getPlanes() < 3)
        throw ErrorValue("Minimum 3 color channels required (input image has only %d)", input.getPlanes());
    // init runs once; when its generator failed, every frame tries again.
    if (!mMatrix)
        makeGenerator();
    ColorMatrixNodeBase& model = matrixModel();
    if (!model.matrixChanged())
        return;
    const ErrorValue err = mMatrix->set(colourframe::matrixText(model.getMatrix()));
    if (err.isError())
        throw err;
    // fragmentSource returns a pointer into mSource, so the text has to be complete before
    // buildProgram.
    mSource = std::string(sourceHead()) + mMatrix->code("vColor", "vColor", false) + sourceTail();
    sourceGenerated(mSource);
    buildProgram();
    model.clearMatrixChanged();
}
