/*
 * Collects thread settings from messages and hands them to a parallel processor later, when apply
 * runs. The change flag links the two halves: receive raises it when a stored value differs, and
 * apply does nothing until it is raised. The guarded receive wraps the unguarded one, so both
 * share the same parsing and checks.
 */
#include "plugins/colour/frame/ColourThreadSettings.h"

#include <boost/any.hpp>

#include "nodegraph/NodeMsgHandlers.h"

namespace ColourThreadMessages {
const char* const kSetNumCpuThreads = "setNumCpuThreads";
const char* const kSetThreadingModel = "setThreadingModel";
const char* const kSetThreadingGroupId = "setThreadingGroupId";
} // namespace ColourThreadMessages

using namespace ColourThreadMessages;

// The flag starts raised so that the first apply sends the defaults even when no message has
// arrived.
ColourThreadSettings::ColourThreadSettings()
    : mChanged(true), mThreadCount(0), mModelName("default"), mGroupId("default") {}

bool ColourThreadSettings::isThreadMessage(const std::string& name) {
    return name == kSetNumCpuThreads || name == kSetThreadingModel || name == kSetThreadingGroupId;
}

bool ColourThreadSettings::receive(NodeMsgResponse& reply, const NodeMessage& msg, const std::string& idText) {
    if (!isThreadMessage(msg.first))
        return false;
    // Built in a local reply, so the caller's reply is replaced as a whole and keeps none of its
    // earlier flags.
    NodeMsgResponse answer;
    NodeMsgHandlers::guardMessage(answer, idText, msg, [&]() { receive(answer, msg); });
    reply = answer;
    return true;
}

bool ColourThreadSettings::receive(NodeMsgResponse& reply, const NodeMessage& msg) {
    if (!isThreadMessage(msg.first))
        return false;
    // Read and check everything before the reply or the settings change.
    if (msg.first == kSetNumCpuThreads) {
        // any_cast needs the exact type: a long throws instead of being converted to int.
        const int count = boost::any_cast<int>(msg.second);
        reply.set(Node::MsgHandled);
        // Sending 4 twice gives a handled reply both times, but only the first marks the data
        // changed.
        if (count == mThreadCount)
            return true;
        mThreadCount = count;
    } else if (msg.first == kSetThreadingModel) {
        const std::string name = boost::any_cast<std::string>(msg.second);
        const ErrorValue check = GenericParallelProcessor::checkThreadingModel(name);
        if (check.isError())
            throw check;
        reply.set(Node::MsgHandled);
        if (name == mModelName)
            return true;
        mModelName = name;
    } else {
        const std::string group = boost::any_cast<std::string>(msg.second);
        reply.set(Node::MsgHandled);
        if (group == mGroupId)
            return true;
        mGroupId = group;
    }
    mChanged = true;
    reply.setDataChanged(true);
    return true;
}

void ColourThreadSettings::apply(GenericParallelProcessor& processor) {
    if (!mChanged)
        return;
    // The first failure skips the remaining steps. If the group fails, the model has already been
    // set; the next call sends all three again.
    ErrorValue result = processor.setThreadingModel(mModelName);
    if (result.isError()) {
        result.prependMsg("setThreadingModel failed");
    } else {
        result = processor.setThreadGroupId(mGroupId);
        if (result.isError()) {
            result.prependMsg("setThreadGroupId failed");
        } else {
            result = processor.setNumThreads(mThreadCount);
            if (result.isError())
                result.prependMsg("setNumThreads failed");
        }
    }
    if (result.isError())
        throw result;
    mChanged = false;
}
