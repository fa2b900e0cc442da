/*
 * Holds the thresholds and weights both nodes read, and maps each message name to one threshold.
 * Values are stored as they arrive, and their order is judged only when checkThresholds is called.
 */
#include "plugins/colour/highlightdesaturation/HighlightDesaturationNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/colour/frame/ColourMessages.h"

namespace HighlightDesaturationMessages {
const char* const kSetDarkThreshold = "setDarkThreshold";
const char* const kSetLowThreshold = "setLowThreshold";
const char* const kSetMidThreshold = "setMidThreshold";
const char* const kSetHighThreshold = "setHighThreshold";
} // namespace HighlightDesaturationMessages

// With dark at 0.0 the lower ramp starts at black: only a luma of 0 becomes fully grey there. The
// weights add up to 1, so a neutral pixel keeps its level.
HighlightDesaturationNodeBase::HighlightDesaturationNodeBase(ElementIdHashedString id)
    : mDark(0.0), mLow(0.05), mMid(0.85), mHigh(0.95), mRedWeight(0.299), mGreenWeight(0.587), mBlueWeight(0.114),
      mNodeId(id) {}

HighlightDesaturationNodeBase::~HighlightDesaturationNodeBase() {}

void HighlightDesaturationNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        // Picks the member by name first, so that one takeValue call below serves all four
        // messages; null means the name is not known here.
        double* threshold = nullptr;
        if (msg.first == HighlightDesaturationMessages::kSetDarkThreshold)
            threshold = &mDark;
        else if (msg.first == HighlightDesaturationMessages::kSetLowThreshold)
            threshold = &mLow;
        else if (msg.first == HighlightDesaturationMessages::kSetMidThreshold)
            threshold = &mMid;
        else if (msg.first == HighlightDesaturationMessages::kSetHighThreshold)
            threshold = &mHigh;
        if (threshold == nullptr)
            reply.set(Node::MsgUnknown);
        else if (colourframe::takeValue(msg, *threshold))
            reply.setDataChanged(true);
    });
}

void HighlightDesaturationNodeBase::checkThresholds() const {
    // Equal neighbours pass. Checking here rather than per message lets a sender move low to 0.9
    // before raising mid from 0.85, a state that is briefly out of order.
    if (mDark > mLow || mLow > mMid || mMid > mHigh)
        throw ErrorValue("thresholds (%f, %f,%f,%f) are not monotone", mDark, mLow, mMid, mHigh);
}
