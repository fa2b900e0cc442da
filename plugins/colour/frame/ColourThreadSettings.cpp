#include "plugins/colour/frame/ColourThreadSettings.h"

#include <boost/any.hpp>

ColourThreadSettings::ColourThreadSettings()
    : mChanged(true), mThreadCount(0), mModelName("default"), mGroupId("default") {}

bool ColourThreadSettings::receive(NodeMsgResponse& reply, const NodeMessage& msg) {
    if (msg.first == "setNumCpuThreads") {
        const int count = boost::any_cast<int>(msg.second);
        if (count == mThreadCount)
            return true;
        mThreadCount = count;
    } else if (msg.first == "setThreadingModel") {
        const std::string name = boost::any_cast<std::string>(msg.second);
        const ErrorValue check = GenericParallelProcessor::checkThreadingModel(name);
        if (check.isError())
            throw check;
        if (name == mModelName)
            return true;
        mModelName = name;
    } else if (msg.first == "setThreadingGroupId") {
        const std::string group = boost::any_cast<std::string>(msg.second);
        if (group == mGroupId)
            return true;
        mGroupId = group;
    } else {
        return false;
    }
    mChanged = true;
    reply.setDataChanged(true);
    return true;
}

void ColourThreadSettings::apply(GenericParallelProcessor& processor) {
    if (!mChanged)
        return;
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
