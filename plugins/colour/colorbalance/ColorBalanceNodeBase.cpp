/*
 * Holds the colour balance parameters and updates them from messages. processMsg picks the
 * parameter by message name, stores a valid value only if it differs, and reports the change both
 * in the reply and in a flag that outlives the call.
 */
#include "plugins/colour/colorbalance/ColorBalanceNodeBase.h"

#include <cmath>

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/colour/frame/ColourMessages.h"

namespace ColorBalanceMessages {
const char* const kSetColorBalanceRed = "setColorBalanceRed";
const char* const kSetColorBalanceGreen = "setColorBalanceGreen";
const char* const kSetColorBalanceBlue = "setColorBalanceBlue";
const char* const kSetImageDataOffsetValue = "setImageDataOffsetValue";
const char* const kSetNumCpuThreads = "setNumCpuThreads";
const char* const kSetThreadingModel = "setThreadingModel";
const char* const kSetThreadingGroupId = "setThreadingGroupId";
} // namespace ColorBalanceMessages

namespace {

// Reads a gain; a NaN or an infinity throws before anything is stored.
double finiteGain(const NodeMessage& msg) {
    // The cast needs exactly a double: an int 2 throws instead of being converted.
    const double gain = boost::any_cast<double>(msg.second);
    if (!std::isfinite(gain))
        throw ErrorValue("gain %f of '%s' is not a finite number", gain, msg.first.c_str());
    return gain;
}

} // namespace

// Gain 1.0 with offset 0 maps every sample to itself, so a new node is neutral until a message
// arrives.
ColorBalanceNodeBase::ColorBalanceNodeBase(ElementIdHashedString id)
    : mRed(1.0), mGreen(1.0), mBlue(1.0), mImageDataOffset(0), mFactorsChanged(false), mOffsetChanged(false),
      mNodeId(id) {}

ColorBalanceNodeBase::~ColorBalanceNodeBase() {}

void ColorBalanceNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    const std::string idText = mNodeId.toString();
    NodeMsgHandlers::guardMessage(reply, idText, msg, [&]() {
        double* gain = nullptr;
        if (msg.first == ColorBalanceMessages::kSetColorBalanceRed)
            gain = &mRed;
        else if (msg.first == ColorBalanceMessages::kSetColorBalanceGreen)
            gain = &mGreen;
        else if (msg.first == ColorBalanceMessages::kSetColorBalanceBlue)
            gain = &mBlue;
        if (gain != nullptr) {
            // Read and checked before the assignment, so a throw leaves the stored gain and the
            // changed flags as they were.
            const double value = finiteGain(msg);
            // Sending the current value again, such as 1.0 to a new node, counts as handled but
            // marks nothing as changed.
            if (value != *gain) {
                *gain = value;
                mFactorsChanged = true;
                reply.setDataChanged(true);
            }
        } else if (msg.first == ColorBalanceMessages::kSetImageDataOffsetValue) {
            if (colourframe::takeValue(msg, mImageDataOffset)) {
                mOffsetChanged = true;
                reply.setDataChanged(true);
            }
        } else {
            // Thread messages such as setNumCpuThreads also end here, so a node that supports them
            // has to handle them itself.
            reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", idText.c_str(), msg.first.c_str());
        }
    });
}
