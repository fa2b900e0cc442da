/*
 * Holds the correction mode and Bayer pattern that the dead pixel node passes to its kernels.
 * processMsg() checks a new value completely before storing it and reports a data change only if
 * it differs from the current one. Failures are thrown inside the guarded callback, which turns
 * them into the reply.
 */
#include "plugins/bayer/deadpixel/BayerDeadPixelNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/bayer/pattern/BayerPattern.h"

namespace BayerDeadPixelMessages {
const char* const kPattern = "pattern";
const char* const kMethod = "method";
const MessageParameter kPatternParameter(kPattern, 3, "grbg");
const MessageParameter kMethodParameter(kMethod, 3, "ElvonStatic");
} // namespace BayerDeadPixelMessages

ErrorValue parseDeadPixelMode(int& mode, const std::string& name) {
    // The position in this list is the mode number, so "ElvonDynamic" gives 2. Reordering the
    // names would select other kernels, and the loop bound must follow the length of the list.
    static const char* const kNames[] = {"MarkDeadPixel",       "ElvonStatic",    "ElvonDynamic", "ElvonStaticGradient",
                                         "ElvonStaticMeanGrad", "ElvonStaticExp", "K31Static"};
    for (int i = 0; i < 7; ++i)
        if (name == kNames[i]) {
            mode = i;
            return ErrorValue();
        }
    return ErrorValue("invalid method '%s'", name.c_str());
}

// Mode 1 is "ElvonStatic", the same default that kMethodParameter states as text; the two must be
// changed together.
BayerDeadPixelNodeBase::BayerDeadPixelNodeBase(ElementIdHashedString id)
    : mDisabled(false), mMode(1), mPattern(), mNodeId(id) {
    // The default text is one of the valid patterns, so the setter cannot fail here.
    setBayerPattern(mPattern, BayerDeadPixelMessages::kPatternParameter.defaultValue);
}

BayerDeadPixelNodeBase::~BayerDeadPixelNodeBase() {}

void BayerDeadPixelNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        if (msg.first == BayerDeadPixelMessages::kPattern) {
            const std::string text = boost::any_cast<std::string>(msg.second);
            ErrorValue err = checkBayerPattern(text);
            if (err.isError())
                throw err;
            if (text != mPattern) {
                err = setBayerPattern(mPattern, text);
                if (err.isError())
                    throw err;
                reply.setDataChanged(true);
            }
        } else if (msg.first == BayerDeadPixelMessages::kMethod) {
            const std::string name = boost::any_cast<std::string>(msg.second);
            // Parsing goes to a local copy, so mMode is written only for a known name that selects
            // another mode.
            int mode = mMode;
            const ErrorValue err = parseDeadPixelMode(mode, name);
            if (err.isError())
                throw err;
            if (mode != mMode) {
                mMode = mode;
                reply.setDataChanged(true);
            }
        } else {
            reply.set(Node::MsgUnknown);
        }
    });
}
