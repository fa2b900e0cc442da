/*
 * Keeps the gains and the data offset of a balance node and updates them from messages. processMsg
 * finds the target by name, checks the value, then stores it and raises a changed flag. The flags
 * stay up until the owning node clears them, so several messages between two frames add up to one
 * pending change.
 */
#include "plugins/colour/bayercolorbalance/ColorBalanceNodeBase.h"

#include <cmath>

#include <boost/any.hpp>

#include "nodegraph/NodeMsgHandlers.h"

namespace ColorBalanceMessages {
const char* const kSetColorBalanceRed = "setColorBalanceRed";
const char* const kSetColorBalanceGreen = "setColorBalanceGreen";
const char* const kSetColorBalanceBlue = "setColorBalanceBlue";
const char* const kSetImageDataOffsetValue = "setImageDataOffsetValue";
const char* const kBayerPattern = "bayerPattern";
const char* const kBitDepth = "bitDepth";
} // namespace ColorBalanceMessages

ColorBalanceNodeBase::ColorBalanceNodeBase(ElementIdHashedString id)
    : mRed(1.0), mGreen(1.0), mBlue(1.0), mDataOffset(0), mFactorsChanged(false), mOffsetChanged(false),
      mNodeId(id) {}

ColorBalanceNodeBase::~ColorBalanceNodeBase() {}

void ColorBalanceNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    using namespace ColorBalanceMessages;
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    // The value casts and the finite check below throw inside this guard, before anything is
    // stored.
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        double* gain = nullptr;
        if (msg.first == kSetColorBalanceRed)
            gain = &mRed;
        else if (msg.first == kSetColorBalanceGreen)
            gain = &mGreen;
        else if (msg.first == kSetColorBalanceBlue)
            gain = &mBlue;
        if (gain) {
            // any_cast wants the exact type: an int 2 is refused here, not converted to 2.0.
            const double value = boost::any_cast<double>(msg.second);
            // A NaN or infinite gain has no fixed-point form and would poison every sample.
            if (!std::isfinite(value))
                throw ErrorValue("gain %f in message '%s' is not a finite number", value, msg.first.c_str());
            // Going from 1.0 to 1.5 raises the flag; sending 1.5 again leaves it as it is, since
            // it may still await the node.
            if (value != *gain) {
                reply.setDataChanged(true);
                mFactorsChanged = true;
            }
            *gain = value;
        } else if (msg.first == kSetImageDataOffsetValue) {
            const int value = boost::any_cast<int>(msg.second);
            if (value != mDataOffset) {
                reply.setDataChanged(true);
                mOffsetChanged = true;
            }
            mDataOffset = value;
        } else {
            // Replaces the handled state set at the top.
            reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", mNodeId.toString().c_str(), msg.first.c_str());
        }
    });
}
