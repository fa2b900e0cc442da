/*
 * Keeps the debayer method a node has selected and translates between method names and numbers
 * through one table. A "DebayerMethod" message carries a name, which processMsg looks up and
 * stores as a number, reporting changed data only when the number differs.
 */
#include "plugins/bayer/debayer/DebayerNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/bayer/debayer/DebayerMessages.h"

namespace {
// Indexed by method number.
const char* const kMethodNames[DebayerNodeBase::kNumMethods] = {
    "K30",           "NearestRel",      "NearestRelFast",  "NearestRel-12bit-orig", "Bilinear",
    "Separate",      "AMC-VEXA-1A",     "AMC-VEXA-1B",     "AMC-VEXA-mix-1A",       "AMC-VEXA-mix-1B",
    "AMC-VEXA-mix-1C", "AMC-VEXA-sharp", "AMC-VEXA-hw",    "HighSpeedA",            "VerySimple"};
} // namespace

DebayerNodeBase::DebayerNodeBase(ElementIdHashedString id) : mNodeId(id), mMethod(MethodK30) {}

DebayerNodeBase::~DebayerNodeBase() {}

// Returns null outside 0 .. kNumMethods - 1, which includes the -1 of a failed methodNumber, so
// check before printing.
const char* DebayerNodeBase::methodName(int method) {
    return method >= 0 && method < kNumMethods ? kMethodNames[method] : nullptr;
}

// The match is exact and case-sensitive: "VerySimple" gives 14, "verysimple" gives -1.
int DebayerNodeBase::methodNumber(const std::string& name) {
    for (int i = 0; i < kNumMethods; ++i)
        if (name == kMethodNames[i])
            return i;
    return -1;
}

void DebayerNodeBase::processMsg(const NodeMessage& msg, NodeMsgResponse& reply) {
    reply = NodeMsgResponse();
    const std::string idText = mNodeId.toString();
    if (msg.first != DebayerMessages::kDebayerMethod.name) {
        reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", idText.c_str(), msg.first.c_str());
        return;
    }
    NodeMsgHandlers::guardMessage(reply, idText, msg, [&]() {
        // The value must hold a std::string; any other type makes any_cast throw. This and the
        // unknown-name error come before the assignment, so mMethod keeps its old value.
        const std::string name = boost::any_cast<std::string>(msg.second);
        const int method = methodNumber(name);
        if (method < 0)
            throw ErrorValue("invalid debayer method '%s'", name.c_str());
        if (method != mMethod) {
            mMethod = method;
            reply.setDataChanged(true);
        }
    });
}

ErrorValue DebayerNearestRelCuda(ErrorValue& result, kelmo::Texture&, kelmo::Texture&) {
    return result.setError("DebayerNearestRelCuda not yet implemented");
}

ErrorValue DebayerBilinearCuda(ErrorValue& result, kelmo::Texture&, kelmo::Texture&) {
    return result.setError("Compiled without CUDA");
}
