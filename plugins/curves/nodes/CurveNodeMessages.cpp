/*
 * Runs the common part of curve node message handling, checks parameter values and writes log
 * lines. A node base passes handle a matching function, which offers the message to its fields
 * through a Taker; the check functions can be called from there and refuse a value by throwing,
 * which the guard in handle turns into an error reply.
 */
#include "plugins/curves/nodes/CurveNodeMessages.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "foundation/ErrorValue.h"
#include "foundation/Logger.h"
#include "nodegraph/NodeMsgHandlers.h"

namespace CurveNodeMessages {

NodeMsgResponse handle(const ElementIdHashedString& id, NodeMsgResponse& reply, const NodeMessage& msg,
                       const std::function<bool(Taker&)>& match) {
    // Reset first, so that no code or dirty flag of an earlier message survives in a reused reply.
    reply = NodeMsgResponse();
    NodeMsgHandlers::guardMessage(reply, id, msg, [&]() {
        Taker taker(msg, reply);
        if (!match(taker)) reply.set(Node::MsgUnknown);
    });
    return reply;
}

// For example 0, 1 and -3 pass, while 0.5 fails, and so does 1e39, which is finite as a double but
// beyond the single-precision range.
void checkExposureIndex(double exposureIndex) {
    // Beyond FLT_MAX the single-precision exposure index of the Cevra generators is infinite.
    if (!std::isfinite(exposureIndex) || std::fabs(exposureIndex) > FLT_MAX ||
        (exposureIndex > 0.0 && exposureIndex < 1.0)) {
        throw ErrorValue("invalid exposure index %g (must be finite, and not between 0 and 1)", exposureIndex);
    }
}

void checkExposureIndexV3(double exposureIndex) {
    // No fabs is needed, since a negative value already fails the below-1 test; NaN is caught by
    // isfinite.
    if (!std::isfinite(exposureIndex) || exposureIndex > FLT_MAX || (exposureIndex != 0.0 && exposureIndex < 1.0)) {
        throw ErrorValue("invalid exposure index %f (must be finite, and 0 or at least 1)", exposureIndex);
    }
}

// Comparison is case-sensitive, so "elvon" is refused where "Elvon" is known.
void checkPreset(const std::string& preset, std::initializer_list<const char*> known) {
    for (const char* name : known)
        if (preset == name) return;
    throw ErrorValue("unknown preset '%s'", preset.c_str());
}

void checkLutBitDepth(int lutBitDepth) {
    if (lutBitDepth < 1 || lutBitDepth > 16) {
        throw ErrorValue("invalid lut bit depth %d (must be 1 to 16)", lutBitDepth);
    }
}

namespace {

void logAt(int level, const char* fmt, va_list args) {
    BasicLogger* logger = getLogger();
    if (logger == nullptr || !logger->isEnabled(static_cast<BasicLogger::Level>(level))) return;
    std::vector<char> text(BasicLogger::kLineBufferSize, '\0');
    // Consumes args, so the list cannot be formatted a second time; longer text is cut to fit the
    // buffer.
    std::vsnprintf(text.data(), text.size(), fmt, args);
    if (level == BasicLogger::LevelError) {
        // Passed through "%s" so that a percent sign in the finished text is not read as a format
        // again.
        logger->error("%s", text.data());
    } else {
        logger->debug("%s", text.data());
    }
}

}  // namespace

void logDebug(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logAt(BasicLogger::LevelDebug, fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logAt(BasicLogger::LevelError, fmt, args);
    va_end(args);
}

}  // namespace CurveNodeMessages
