#pragma once
// Parameter model of the "BayerPatternColors" nodes: the Bayer pattern ("pattern", stored normalised)
// and a thread count ("setNumCpuThreads", kept for the interface; the CPU node runs on one thread).

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

class BayerPatternColorsNodeBase {
public:
    explicit BayerPatternColorsNodeBase(ElementIdHashedString id);
    virtual ~BayerPatternColorsNodeBase();

    // Resets the reply; "pattern" (string, checked, stored normalised) and "setNumCpuThreads" (int
    // above 0). A changed value sets the reply's dirty flag (and, for the pattern, the changed flag).
    // Other names: code 1 with the unknown-message text. Errors give code 2 and keep the values.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    const std::string& getPattern() const { return mPattern; }
    bool isChanged() const { return mChanged; }
    int getNumCpuThreads() const { return mNumCpuThreads; }

protected:
    ElementIdHashedString mNodeId;
    std::string mPattern;
    bool mChanged;
    int mNumCpuThreads;
};
