#pragma once
// Message parsing shared by the curve node bases: a parameter message is matched by exact name in
// the base's order, its value taken as exactly the parameter's type, and a changed value stored with
// the reply's dirty flag and the base's regeneration flags set. An unchanged value changes nothing.

#include <functional>
#include <initializer_list>
#include <string>

#include <boost/any.hpp>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"

namespace CurveNodeMessages {

// Offers one message to a base's parameters in turn; the first parameter of the message's name
// takes it, later ones are not looked at.
class Taker {
public:
    Taker(const NodeMessage& msg, NodeMsgResponse& reply) : mMsg(msg), mReply(reply) {}

    // True when the message has this name (handled, changed or not). Throws boost::bad_any_cast when
    // the value does not hold exactly a T; the field then keeps its value.
    template <typename T>
    bool take(const char* name, T& field, std::initializer_list<bool*> flags) {
        if (mMsg.first != name) return false;
        const T value = boost::any_cast<T>(mMsg.second);
        if (value == field) return true;
        field = value;
        mReply.setDataChanged(true);
        for (bool* flag : flags) *flag = true;
        return true;
    }
    bool text(const char* name, std::string& field, std::initializer_list<bool*> flags) {
        return take<std::string>(name, field, flags);
    }
    // As take, but a value that check refuses (by throwing its ErrorValue) is not stored: the field,
    // the flags and with them the node's current table stay as they were.
    template <typename T, typename Check>
    bool take(const char* name, T& field, std::initializer_list<bool*> flags, Check check) {
        if (mMsg.first != name) return false;
        const T value = boost::any_cast<T>(mMsg.second);
        if (value == field) return true;
        check(value);
        field = value;
        mReply.setDataChanged(true);
        for (bool* flag : flags) *flag = true;
        return true;
    }

private:
    const NodeMessage& mMsg;
    NodeMsgResponse& mReply;
};

// The common frame of processMsg: resets the reply to code 0 without flags, runs the base's
// matching; a name no parameter takes leaves code 1 without text. Nothing escapes: a thrown
// ErrorValue, a value of the wrong type or any other exception becomes code 2 with its text
// (naming the node id, the held type and the message). Returns a copy of the reply.
NodeMsgResponse handle(const ElementIdHashedString& id, NodeMsgResponse& reply, const NodeMessage& msg,
                       const std::function<bool(Taker&)>& match);

// Checks of values that would build no table or a wrong one; each throws an ErrorValue naming the
// value. An exposure index must be finite, also in single precision (the Cevra generators take it
// as a float), and not between 0 and 1 (exclusive).
void checkExposureIndex(double exposureIndex);
// The version-3 curves are defined only for an exposure index of 0 or at least 1: a negative one
// is refused as well.
void checkExposureIndexV3(double exposureIndex);
// A preset name must be one of the names the node type offers.
void checkPreset(const std::string& preset, std::initializer_list<const char*> known);
// Tables are addressed by the sample's top lutBitDepth bits: 1 to 16.
void checkLutBitDepth(int lutBitDepth);

// Writes a DBG or ERR line through the process-wide logger.
void logDebug(const char* fmt, ...) VEXA_PRINTF_FORMAT(1, 2);
void logError(const char* fmt, ...) VEXA_PRINTF_FORMAT(1, 2);

}  // namespace CurveNodeMessages
