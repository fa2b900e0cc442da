#include "plugins/curves/nodes/CurveNodeMessages.h"

#include <cstdarg>
#include <vector>

#include "foundation/ErrorValue.h"
#include "foundation/Logger.h"
#include "nodegraph/NodeMsgHandlers.h"

namespace CurveNodeMessages {

NodeMsgResponse handle(const ElementIdHashedString& id, NodeMsgResponse& reply, const NodeMessage& msg,
                       const std::function<bool(Taker&)>& match) {
    reply = NodeMsgResponse();
    try {
        Taker taker(msg, reply);
        if (!match(taker)) reply.set(Node::MsgUnknown);
    } catch (const ErrorValue& e) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: cannot process message: %s", id.toString().c_str(), e.getMsg().c_str());
    } catch (const boost::bad_any_cast& e) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: invalid data type %s in message '%s' (%s).", id.toString().c_str(),
                  NodeMsgHandlers::heldTypeName(msg.second).c_str(), msg.first.c_str(), e.what());
    } catch (...) {
        reply = NodeMsgResponse();
        reply.set(Node::MsgInvalidData, "%s: unknown data type %s in message '%s'.", id.toString().c_str(),
                  NodeMsgHandlers::heldTypeName(msg.second).c_str(), msg.first.c_str());
    }
    return reply;
}

void logDebug(const char* fmt, ...) {
    BasicLogger* logger = getLogger();
    if (logger == nullptr || !logger->isEnabled(BasicLogger::LevelDebug)) return;
    std::vector<char> text(BasicLogger::kLineBufferSize, '\0');
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text.data(), text.size(), fmt, args);
    va_end(args);
    logger->debug("%s", text.data());
}

}  // namespace CurveNodeMessages
