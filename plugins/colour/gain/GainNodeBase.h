#pragma once

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

// Message names of the gain nodes, shared with the plug-in's descriptor table.
namespace GainMessages {
extern const char* const kSetGain;                  // double, gain in stops
extern const char* const kSetImageDataOffsetValue;  // int, black level in 16-bit units
} // namespace GainMessages

// Parameters of the "Gain" nodes, shared by the CPU and the GPU node: the gain in stops (1.0 until a
// "setGain" arrives) and the image data offset.
class GainNodeBase {
public:
    explicit GainNodeBase(ElementIdHashedString id);
    virtual ~GainNodeBase();

    // Resets reply to handled and takes "setGain" (double) and "setImageDataOffsetValue" (int); a
    // changed value sets the reply's dirty flag. Any other message: code 1 with an empty text. A value
    // of another type: code 2, the stored value unchanged.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    double getGain() const { return mGain; }
    int getImageDataOffset() const { return mImageDataOffset; }
    // Set by a message that changed a parameter; cleared by the node that used it.
    bool parametersChanged() const { return mParametersChanged; }
    void clearParametersChanged() { mParametersChanged = false; }

protected:
    double mGain;
    int mImageDataOffset;
    bool mParametersChanged;
    ElementIdHashedString mNodeId;
};
