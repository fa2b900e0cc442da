#pragma once
// Parameter model of the "BayerDeadPixel" node: the correction mode and the Bayer pattern, set by the
// messages "method" and "pattern".

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/Node.h"
#include "nodegraph/PluginConfigured.h"

namespace BayerDeadPixelMessages {
extern const char* const kPattern; // "pattern", string
extern const char* const kMethod;  // "method", string
extern const MessageParameter kPatternParameter; // {"pattern", 3, "grbg"}
extern const MessageParameter kMethodParameter;  // {"method", 3, "ElvonStatic"}
} // namespace BayerDeadPixelMessages

// Mode number of a correction method name ("MarkDeadPixel" 0 ... "K31Static" 6, case-sensitive). An
// unknown name gives the error "invalid method '<name>'" and leaves mode untouched.
ErrorValue parseDeadPixelMode(int& mode, const std::string& name);

class BayerDeadPixelNodeBase {
public:
    explicit BayerDeadPixelNodeBase(ElementIdHashedString id);
    virtual ~BayerDeadPixelNodeBase();

    // Resets the reply to handled and takes "pattern" and "method" (strings); a changed value sets the
    // reply's dirty flag. Any other name: code 1 without text. Errors are answered with code 2 and leave
    // the stored parameters as they were.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    int getMode() const { return mMode; }
    const std::string& getPattern() const { return mPattern; }

protected:
    bool mDisabled;
    int mMode;
    std::string mPattern;
    ElementIdHashedString mNodeId;
};
