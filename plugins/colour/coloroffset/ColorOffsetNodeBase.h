#pragma once

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

// Message names of the colour offset nodes ("ColorOffset" and "ColorOffsetRGB" alike), shared with
// the plug-in's descriptor table.
namespace ColorOffsetMessages {
extern const char* const kSetColorOffset;       // int, all three offsets
extern const char* const kSetRedColorOffset;    // int
extern const char* const kSetGreenColorOffset;  // int
extern const char* const kSetBlueColorOffset;   // int
// The description of the "ColorOffset" type's one parameter.
extern const char* const kOffsetDescription;
} // namespace ColorOffsetMessages

// Parameters of the colour offset nodes, shared by the CPU and the GPU node: a signed offset per
// colour in 16-bit sample units (0).
class ColorOffsetNodeBase {
public:
    explicit ColorOffsetNodeBase(ElementIdHashedString id);
    virtual ~ColorOffsetNodeBase();

    // Resets reply to handled and takes the four messages (int); a changed value sets the reply's
    // dirty flag ("setColorOffset" changes nothing when all three already hold its value). Any other
    // message: code 1 with "<id>: unknown message type '<name>'". A value of another type: code 2,
    // nothing changed.
    void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    int getRedOffset() const { return mRed; }
    int getGreenOffset() const { return mGreen; }
    int getBlueOffset() const { return mBlue; }

protected:
    int mRed;
    int mGreen;
    int mBlue;
    ElementIdHashedString mNodeId;
};
