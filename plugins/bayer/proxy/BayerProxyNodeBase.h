#pragma once
// Parameter model of the "BayerProxy" node: the reduction method ("Method") and factor ("Factor").

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/PluginConfigured.h"

namespace BayerProxyMessages {
extern const char* const kMethod; // "Method", string: "NN", "reduce" or "filter"
extern const char* const kFactor; // "Factor", int
extern const MessageParameter kMethodParameter; // {"Method", 3, "NN"}
extern const MessageParameter kFactorParameter; // {"Factor", 0, "2"}
} // namespace BayerProxyMessages

class BayerProxyNodeBase {
public:
    enum Method : int { MethodNN = 0, MethodReduce = 1, MethodFilter = 2 };

    explicit BayerProxyNodeBase(ElementIdHashedString id);
    virtual ~BayerProxyNodeBase();

    // Resets the reply to handled and takes "Method" (string) and "Factor" (int); a changed value sets
    // the reply's dirty flag. Any other name: code 1 without text. Errors are answered with code 2 and
    // leave the stored parameters as they were.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    int getMethod() const { return mMethod; }
    int getFactor() const { return mFactor; }

protected:
    int mMethod;
    int mFactor;
    ElementIdHashedString mNodeId;
};
