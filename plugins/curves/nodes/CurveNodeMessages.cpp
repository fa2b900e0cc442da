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
    NodeMsgHandlers::guardMessage(reply, id.toString(), msg, [&]() {
        Taker taker(msg, reply);
        if (!match(taker)) reply.set(Node::MsgUnknown);
    });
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
