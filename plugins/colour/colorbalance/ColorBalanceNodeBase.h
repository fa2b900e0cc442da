#pragma once

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

// Message names of the colour balance nodes (RGB and Bayer), shared with the plug-in's descriptor
// table.
namespace ColorBalanceMessages {
extern const char* const kSetColorBalanceRed;       // double, red gain
extern const char* const kSetColorBalanceGreen;     // double, green gain
extern const char* const kSetColorBalanceBlue;      // double, blue gain
extern const char* const kSetImageDataOffsetValue;  // int, black level in 16-bit units
extern const char* const kSetNumCpuThreads;         // int
extern const char* const kSetThreadingModel;        // string
extern const char* const kSetThreadingGroupId;      // string
} // namespace ColorBalanceMessages

// Parameters of the colour balance nodes, shared by the RGB and the Bayer variant and by their CPU
// and GPU nodes: three gains (1.0) and the image data offset (0).
class ColorBalanceNodeBase {
public:
    explicit ColorBalanceNodeBase(ElementIdHashedString id);
    virtual ~ColorBalanceNodeBase();

    // Resets reply to handled (code 0, no flags) and takes the three gains (double) and
    // "setImageDataOffsetValue" (int); a changed value sets the reply's dirty flag and the matching
    // changed flag. A gain that is not a finite number is refused: multiplied into a sample or turned
    // into a fixed-point factor it has no defined result. Any other message: code 1 with
    // "<id>: unknown message type '<name>'". A value of another type or a refused one: code 2, the
    // stored value unchanged.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    double getRedGain() const { return mRed; }
    double getGreenGain() const { return mGreen; }
    double getBlueGain() const { return mBlue; }
    int getImageDataOffset() const { return mImageDataOffset; }
    // Set by a changed gain, cleared by the node that used the gains.
    bool factorsChanged() const { return mFactorsChanged; }
    void clearFactorsChanged() { mFactorsChanged = false; }
    bool offsetChanged() const { return mOffsetChanged; }

protected:
    double mRed;
    double mGreen;
    double mBlue;
    int mImageDataOffset;
    bool mFactorsChanged;
    bool mOffsetChanged;
    ElementIdHashedString mNodeId;
};
