#pragma once

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

// Message names of the gamma nodes, shared with the plug-in's descriptor table.
namespace GammaMessages {
extern const char* const kSetGamma;  // double, the exponent
} // namespace GammaMessages

// Parameter of the "Gamma" nodes, shared by the CPU and the GPU node: the exponent (1.0).
class GammaNodeBase {
public:
    explicit GammaNodeBase(ElementIdHashedString id);
    virtual ~GammaNodeBase();

    // Resets reply to handled and takes "setGamma" (double); a changed value sets the reply's dirty
    // flag. Any other message: code 1 with an empty text. A value of another type: code 2.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    double getGamma() const { return mGamma; }

protected:
    double mGamma;
    ElementIdHashedString mNodeId;
};
