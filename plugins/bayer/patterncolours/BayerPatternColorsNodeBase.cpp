/*
 * Holds the parameter values shared by the CPU and GPU nodes and changes them by message. The
 * defaults come from the parameter records, and each message is matched by name, validated and
 * compared before anything is stored. Only a real change marks the reply, which tells the node
 * that its output is out of date.
 */
#include "plugins/bayer/patterncolours/BayerPatternColorsNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/bayer/pattern/BayerPattern.h"
#include "plugins/bayer/patterncolours/BayerPatternColorsMessages.h"

BayerPatternColorsNodeBase::BayerPatternColorsNodeBase(ElementIdHashedString id)
    : mNodeId(id), mPattern(), mChanged(true), mNumCpuThreads(1) {
    // The default text is a valid pattern.
    setBayerPattern(mPattern, BayerPatternColorsMessages::kPattern.defaultValue);
    ErrorValue ignored;
    BayerPatternColorsMessages::kNumCpuThreads.getInt(ignored, &mNumCpuThreads);
}

BayerPatternColorsNodeBase::~BayerPatternColorsNodeBase() {}

void BayerPatternColorsNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    const std::string idText = mNodeId.toString();
    NodeMsgHandlers::guardMessage(reply, idText, msg, [&]() {
        if (msg.first == BayerPatternColorsMessages::kPattern.name) {
            const std::string text = boost::any_cast<std::string>(msg.second);
            // Checked before storing because setBayerPattern writes its target even for invalid
            // text. The local copy below keeps mPattern untouched until the new value is known to
            // be good.
            ErrorValue err = checkBayerPattern(text);
            if (err.isError())
                throw err;
            std::string normalised;
            setBayerPattern(normalised, text);
            // The comparison uses normalised text, so sending "grbg" while "GRBG" is set changes
            // nothing.
            if (normalised != mPattern) {
                mPattern = normalised;
                mChanged = true;
                reply.setDataChanged(true);
            }
        } else if (msg.first == BayerPatternColorsMessages::kNumCpuThreads.name) {
            const int n = boost::any_cast<int>(msg.second);
            if (n <= 0)
                throw ErrorValue("number of threads cant be negative or 0");
            if (n != mNumCpuThreads) {
                mNumCpuThreads = n;
                reply.setDataChanged(true);
            }
        } else {
            reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", idText.c_str(), msg.first.c_str());
        }
    });
}
