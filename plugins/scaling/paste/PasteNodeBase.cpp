/*
 * Turns named messages into stored parameters for the paste and overlay nodes. Both models run
 * their name matching through handle, which starts from a fresh reply and does the work inside the
 * message guard; a field is written only if the value differs, and the changed flag is raised with
 * it. The paste nodes use that flag to mark themselves dirty, and the unknown code to pass a
 * message to their other base.
 */
#include "plugins/scaling/paste/PasteNodeBase.h"

#include <boost/any.hpp>

#include "nodegraph/NodeMsgHandlers.h"

namespace PasteMessages {
const char* const kSetXSize = "setXSize";
const char* const kSetYSize = "setYSize";
const char* const kSetXOffset = "setXOffset";
const char* const kSetYOffset = "setYOffset";
const char* const kSetBgColorRed = "setBgColorRed";
const char* const kSetBgColorGreen = "setBgColorGreen";
const char* const kSetBgColorBlue = "setBgColorBlue";
const char* const kSetBlendfactorAsPercent = "setBlendfactorAsPercent";
}  // namespace PasteMessages

namespace {

// Runs match inside the message guard; code 1 when it did not know the name.
template <typename Match>
NodeMsgResponse handle(const ElementIdHashedString& id, NodeMsgResponse& reply, const NodeMessage& msg, Match match) {
    // Drops what the caller's reply held, so a changed flag seen afterwards stems from this
    // message.
    reply = NodeMsgResponse();
    NodeMsgHandlers::guardMessage(reply, id, msg, [&]() {
        if (!match()) reply.set(Node::MsgUnknown);
    });
    return reply;
}

// Stores value in field when it differs; true when it did.
template <typename T, typename V>
bool store(NodeMsgResponse& reply, T& field, V value) {
    // Compared before the cast: 50 percent arrives as 0.5, equals the initial blend factor and
    // leaves the reply unchanged.
    if (field == value) return false;
    field = static_cast<T>(value);
    reply.setDataChanged(true);
    return true;
}

}  // namespace

PasteNodeBase::PasteNodeBase(ElementIdHashedString id)
    : canvasWidth(0), canvasHeight(0), xOffset(0), yOffset(0), nodeId(id) {}

PasteNodeBase::~PasteNodeBase() {}

std::uint16_t PasteNodeBase::getBackground(int plane) const {
    // find leaves the map as it is; operator[] would insert an entry and cannot be used in a const
    // method.
    const auto it = background.find(plane);
    return it == background.end() ? 0 : it->second;
}

NodeMsgResponse PasteNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    using namespace PasteMessages;
    return handle(nodeId, reply, msg, [&]() {
        const std::string& name = msg.first;
        int* field = name == kSetXSize     ? &canvasWidth
                     : name == kSetYSize   ? &canvasHeight
                     : name == kSetXOffset ? &xOffset
                     : name == kSetYOffset ? &yOffset
                                           : nullptr;
        if (field != nullptr) {
            // any_cast wants exactly an int and throws for another type before store runs, so the
            // field keeps its value.
            store(reply, *field, boost::any_cast<int>(msg.second));
            return true;
        }
        const int plane = name == kSetBgColorRed ? 0 : name == kSetBgColorGreen ? 1 : name == kSetBgColorBlue ? 2 : -1;
        // Returns before the value is read, so an unknown name counts as unknown whatever its
        // value type.
        if (plane < 0) return false;
        const int value = boost::any_cast<int>(msg.second);
        // Compared as received with the stored 16-bit sample; stored truncated to 16 bits.
        if (static_cast<int>(getBackground(plane)) != value) {
            // 65541 is stored as 5 (65541 - 65536); sent again, it differs from 5 and is reported
            // as changed once more.
            background[plane] = static_cast<std::uint16_t>(value);
            reply.setDataChanged(true);
        }
        return true;
    });
}

OverlayNodeBase::OverlayNodeBase(ElementIdHashedString id) : blendFactor(0.5), yOffset(0), xOffset(0), nodeId(id) {}

OverlayNodeBase::~OverlayNodeBase() {}

NodeMsgResponse OverlayNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    using namespace PasteMessages;
    return handle(nodeId, reply, msg, [&]() {
        const std::string& name = msg.first;
        if (name == kSetBlendfactorAsPercent) {
            store(reply, blendFactor, boost::any_cast<int>(msg.second) / 100.0);
        } else if (name == kSetXOffset) {
            store(reply, xOffset, boost::any_cast<int>(msg.second));
        } else if (name == kSetYOffset) {
            store(reply, yOffset, boost::any_cast<int>(msg.second));
        } else {
            return false;
        }
        return true;
    });
}
