/*
 * Stores the curve parameters and the table made from them. Messages change parameters and only
 * raise mTableOutOfDate; updateTable does the costly rebuild later, so several changes in a row
 * cost one rebuild.
 */
#include "plugins/colour/videocurve/VideoCurveNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/colour/frame/ColourMessages.h"
#include "plugins/colour/videocurve/VideoCurveKernel.h"

namespace VideoCurveMessages {
const char* const kSetGamma = "setGamma";
const char* const kSetBlackGain = "setBlackGain";
const char* const kSetWhiteGain = "setWhiteGain";
const char* const kSetConvertToVideo = "setConvertToVideo";
} // namespace VideoCurveMessages

using namespace VideoCurveMessages;

// The table starts as zeros and is marked out of date, so updateTable must run before its first
// use.
VideoCurveNodeBase::VideoCurveNodeBase(ElementIdHashedString id)
    : mGamma(0.45), mBlackGain(4.5), mWhiteGain(1.099), mConvertToVideo(true), mTableOutOfDate(true),
      mTable(65536, 0), mNodeId(id) {}

VideoCurveNodeBase::~VideoCurveNodeBase() {}

void VideoCurveNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        bool changed = false;
        if (msg.first == kSetGamma) {
            // Tested before takeValue stores anything, so a refused gamma leaves the old value and
            // the table state as they were.
            const double gamma = boost::any_cast<double>(msg.second);
            if (gamma == 1.0)
                throw ErrorValue("video gamma 1.0 leaves the curve undefined");
            changed = colourframe::takeValue(msg, mGamma);
        } else if (msg.first == kSetBlackGain) {
            changed = colourframe::takeValue(msg, mBlackGain);
        } else if (msg.first == kSetWhiteGain) {
            changed = colourframe::takeValue(msg, mWhiteGain);
        } else if (msg.first == kSetConvertToVideo) {
            changed = colourframe::takeValue(msg, mConvertToVideo);
        } else {
            // Leaves the lambda early; neither the table flag nor the data-changed flag is
            // touched.
            reply.set(Node::MsgUnknown);
            return;
        }
        if (changed) {
            mTableOutOfDate = true;
            reply.setDataChanged(true);
        }
    });
}

void VideoCurveNodeBase::updateTable() {
    if (!mTableOutOfDate)
        return;
    colour::buildVideoTable(colour::VideoCurve(mGamma, mBlackGain, mWhiteGain), mConvertToVideo, mTable);
    // Cleared only after the build, so if the build throws, the next call tries again.
    mTableOutOfDate = false;
}
