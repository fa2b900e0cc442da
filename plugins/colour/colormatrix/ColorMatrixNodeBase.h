#pragma once

#include "foundation/ElementIdHashedString.h"
#include "imagelib/Matrix.h"
#include "nodegraph/Node.h"

// Message names of the colour matrix nodes, shared with the plug-in's descriptor table.
namespace ColorMatrixMessages {
// "set00" ... "set22": coefficient of output row r, input column c, at index 3 * r + c.
extern const char* const kSetCoefficient[9];
extern const char* const kSetImageDataOffsetValue;  // int, black level in 16-bit units
} // namespace ColorMatrixMessages

// Parameters of the colour matrix nodes, shared by the CPU and the GPU node and the base of the two
// adaptive models: the 3 x 3 matrix (rows: output red, green, blue; columns: input channels;
// identity until set) and the image data offset.
class ColorMatrixNodeBase {
public:
    explicit ColorMatrixNodeBase(ElementIdHashedString id);
    virtual ~ColorMatrixNodeBase();

    // Resets reply to handled and takes "set00" ... "set22" (double) and "setImageDataOffsetValue"
    // (int). A changed value is stored and sets the reply's dirty flag; a coefficient also sets the
    // matrix-changed flag. Any other message: code 1 with an empty text. A value of another type:
    // code 2 with the invalid-data text, nothing stored.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    const Orvik::matrix<double>& getMatrix() const { return mMatrix; }
    double coefficient(int row, int col) const { return mMatrix(row, col); }
    int getImageDataOffset() const { return mDataOffset; }
    // Exactly the identity (compared with ==).
    bool isIdentity() const;

    // Set when a coefficient changed (and after construction); the GPU node rebuilds its program.
    bool matrixChanged() const { return mMatrixChanged; }
    void clearMatrixChanged() { mMatrixChanged = false; }

protected:
    // Takes the coefficient and offset messages inside a guarded handler; false for other names.
    bool takeMatrixMessage(NodeMsgResponse& reply, const NodeMessage& msg);

    Orvik::matrix<double> mMatrix;
    bool mMatrixChanged;
    int mDataOffset;
    ElementIdHashedString mNodeId;
};
