/*
 * Handles the parameter messages for both monochrome nodes. take stores a value and reports what
 * changed; receive turns that report into log lines, the dirty mark and the reply, or hands the
 * message to the node's base. effectiveWeights is computed from the stored values at each call, so
 * nothing has to be refreshed after a message.
 */
#include "plugins/colour/monochrome/MonochromeMessages.h"

#include "plugins/colour/frame/ColourMessages.h"

namespace MonochromeMessages {
const char* const kSetMonochromeWeightRed = "setMonochromeWeightRed";
const char* const kSetMonochromeWeightGreen = "setMonochromeWeightGreen";
const char* const kSetMonochromeWeightBlue = "setMonochromeWeightBlue";
const char* const kSetNormalizeCoeffSum = "setNormalizeCoeffSum";
} // namespace MonochromeMessages

// The three weights add up to 1, so normalising matters only once one of them has been changed.
MonochromeParameters::MonochromeParameters() : mRed(0.2126), mGreen(0.7152), mBlue(0.0722), mNormalize(true) {}

MonochromeParameters::Change MonochromeParameters::take(const NodeMessage& msg) {
    if (msg.first == MonochromeMessages::kSetMonochromeWeightRed)
        return colourframe::takeValue(msg, mRed) ? kRedChanged : kUnchanged;
    if (msg.first == MonochromeMessages::kSetMonochromeWeightGreen)
        return colourframe::takeValue(msg, mGreen) ? kGreenChanged : kUnchanged;
    if (msg.first == MonochromeMessages::kSetMonochromeWeightBlue)
        return colourframe::takeValue(msg, mBlue) ? kBlueChanged : kUnchanged;
    if (msg.first == MonochromeMessages::kSetNormalizeCoeffSum)
        return colourframe::takeValue(msg, mNormalize) ? kNormalizeChanged : kUnchanged;
    // Differs from kUnchanged: this one sends the message on to the base, while kUnchanged ends it
    // as handled.
    return kNotMine;
}

NodeMsgResponse MonochromeParameters::receive(Node& node, const char* className, const NodeMessage& msg,
                                              const std::function<NodeMsgResponse()>& base) {
    // Set inside the guard but acted on after it, so base() runs outside this guard and its own
    // reply is returned whole.
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(node, msg, [&](NodeMsgResponse& r) {
        const Change change = take(msg);
        if (change == kNotMine) {
            forward = true;
            return;
        }
        if (change == kRedChanged)
            node.logDebug("%s set new red weight %f", className, mRed);
        else if (change == kGreenChanged)
            node.logDebug("%s set new green weight %f", className, mGreen);
        else if (change == kBlueChanged)
            node.logDebug("%s set new blue weight %f", className, mBlue);
        // The normalise flag has no log line above but still gets here, because it alters the
        // applied weights. A repeated value leaves the node as it was.
        if (change != kUnchanged) {
            node.setDirty();
            r.setDataChanged(true);
        }
    });
    return forward ? base() : reply;
}

colour::MonochromeWeights MonochromeParameters::effectiveWeights() const {
    return colour::effectiveMonochromeWeights(mRed, mGreen, mBlue, mNormalize);
}
