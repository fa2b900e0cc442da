#pragma once

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

// Message names of the colour balance nodes (Bayer and RGB), shared with the plug-in's table.
namespace ColorBalanceMessages {
extern const char* const kSetColorBalanceRed;       // double, gain of red
extern const char* const kSetColorBalanceGreen;     // double, gain of green
extern const char* const kSetColorBalanceBlue;      // double, gain of blue
extern const char* const kSetImageDataOffsetValue;  // int, black level in 16-bit units
extern const char* const kBayerPattern;             // string, four colour letters of the 2 x 2 cell
extern const char* const kBitDepth;                 // int, 1 ... 16
} // namespace ColorBalanceMessages

// Parameters of the colour balance nodes, shared by the Bayer and the RGB variant on CPU and GPU:
// three gains (1.0 until set) and the image data offset (0), each with a flag telling the node that
// it changed.
class ColorBalanceNodeBase {
public:
    explicit ColorBalanceNodeBase(ElementIdHashedString id);
    virtual ~ColorBalanceNodeBase();

    // Resets reply to handled and takes the three gains (double) and "setImageDataOffsetValue"
    // (int); a changed value sets the reply's dirty flag and the matching changed flag. A gain that
    // is not a finite number is refused (code 2, "cannot process message"), as is a value of another
    // type (code 2, the invalid-data text); the stored values stay. Any other message: code 1 with
    // "<id>: unknown message type '<name>'".
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    double getRedGain() const { return mRed; }
    double getGreenGain() const { return mGreen; }
    double getBlueGain() const { return mBlue; }
    int getImageDataOffset() const { return mDataOffset; }

    bool factorsChanged() const { return mFactorsChanged; }
    void clearFactorsChanged() { mFactorsChanged = false; }
    bool offsetChanged() const { return mOffsetChanged; }
    void clearOffsetChanged() { mOffsetChanged = false; }

protected:
    double mRed;
    double mGreen;
    double mBlue;
    int mDataOffset;
    bool mFactorsChanged;
    bool mOffsetChanged;
    ElementIdHashedString mNodeId;
};
