/*
 * Extends the colour matrix parameters with those of the saturation blend, in two models. Each
 * processMsg tries its own names first, passes the rest to takeMatrixMessage and reports an
 * unknown name only when both have failed. One model stores its thresholds as they are sent; the
 * other derives them from gain and offs, in the constructor and after every change, so that
 * readers find them ready.
 */
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/colour/frame/ColourMessages.h"

namespace AdaptiveColorMatrixMessages {
const char* const kSetSaturationLowThreshold = "setSaturationLowThreshold";
const char* const kSetSaturationHighThreshold = "setSaturationHighThreshold";
const char* const kSetNegativeValueGain = "setNegativeValueGain";
const char* const kSetGain = "setGain";
const char* const kSetOffs = "setOffs";
const char* const kSetAlgorithm = "setAlgorithm";
} // namespace AdaptiveColorMatrixMessages

using namespace AdaptiveColorMatrixMessages;

AdaptiveColorMatrixNodeBase::AdaptiveColorMatrixNodeBase(ElementIdHashedString id)
    : ColorMatrixNodeBase(id), mLowThreshold(0.5), mHighThreshold(0.75), mNegativeValueGain(1.0) {}

AdaptiveColorMatrixNodeBase::~AdaptiveColorMatrixNodeBase() {}

void AdaptiveColorMatrixNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        // Stays null for a name that is not one of the three, which sends the message on to the
        // matrix helper.
        double* value = nullptr;
        if (msg.first == kSetSaturationLowThreshold)
            value = &mLowThreshold;
        else if (msg.first == kSetSaturationHighThreshold)
            value = &mHighThreshold;
        else if (msg.first == kSetNegativeValueGain)
            value = &mNegativeValueGain;
        if (value) {
            if (colourframe::takeValue(msg, *value))
                reply.setDataChanged(true);
        } else if (!takeMatrixMessage(reply, msg)) {
            reply.set(Node::MsgUnknown);
        }
    });
}

AdaptiveColorMatrixGainOffsNodeBase::AdaptiveColorMatrixGainOffsNodeBase(ElementIdHashedString id)
    : ColorMatrixNodeBase(id), mGain(2.0), mOffs(512.0), mAlgorithm(0), mLowThreshold(0.0), mHighThreshold(0.0) {
    // Replaces the zeros at once: gain 2 and offs 512 give a low threshold of about 0.0039 and a
    // high one of about 0.0352.
    deriveThresholds();
}

AdaptiveColorMatrixGainOffsNodeBase::~AdaptiveColorMatrixGainOffsNodeBase() {}

void AdaptiveColorMatrixGainOffsNodeBase::deriveThresholds() {
    // Close to 1/65504 rather than 1/65535: the scale at which this ramp meets the fixed-point one.
    const double k = 1.526624237246948e-5;
    // Avoids dividing by zero. For channels from 0 to 1 the shader's saturation is at most 1, so a
    // low threshold of 1.0 applies the matrix in full whatever the high one is.
    if (mGain == 0.0) {
        mLowThreshold = 1.0;
        return;
    }
    mLowThreshold = mOffs * k / mGain;
    // The ramp is 4095 * k / gain wide, about 0.0313 at gain 2: offs moves it, while a larger gain
    // both narrows it and brings it nearer to 0.
    mHighThreshold = (mOffs + 4095.0) * k / mGain;
}

void AdaptiveColorMatrixGainOffsNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        if (msg.first == kSetGain || msg.first == kSetOffs) {
            // Both members are doubles, so the conditional yields the member itself and takeValue
            // writes straight into it.
            if (colourframe::takeValue(msg, msg.first == kSetGain ? mGain : mOffs)) {
                // Uses the current gain and offs together, so with a gain other than 0 the two
                // messages may come in either order.
                deriveThresholds();
                reply.setDataChanged(true);
            }
        } else if (msg.first == kSetAlgorithm) {
            // The algorithm does not enter the thresholds, so they are not derived again.
            if (colourframe::takeValue(msg, mAlgorithm))
                reply.setDataChanged(true);
        } else if (!takeMatrixMessage(reply, msg)) {
            reply.set(Node::MsgUnknown);
        }
    });
}
