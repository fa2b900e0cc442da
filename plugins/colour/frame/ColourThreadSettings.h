#pragma once

#include <string>

#include "foundation/parallel/GenericParallelProcessor.h"
#include "nodegraph/Node.h"

// Thread settings of a colour CPU node whose pixel loop runs on stripes: what the messages
// "setNumCpuThreads" (int), "setThreadingModel" (string) and "setThreadingGroupId" (string) asked
// for, applied to the node's parallel processor at the start of the next frame.
//
// The model name starts as "default", the value the plug-in reports as its default, so a node that
// never receives a model runs with the default model instead of failing its first frame.
class ColourThreadSettings {
public:
    ColourThreadSettings();

    // False for any other message name. A changed value is stored, marks the settings changed and
    // sets the reply's dirty flag; the reply's code and text stay as they are. A model name that is
    // not a model throws its ErrorValue ("invalid threading model '%s'") and a value of another type
    // the cast's exception; either way nothing changes.
    bool receive(NodeMsgResponse& reply, const NodeMessage& msg);

    // While changed: model, then group, then thread count on the processor; the first failure is
    // thrown with "setThreadingModel failed", "setThreadGroupId failed" or "setNumThreads failed" in
    // front and the settings stay changed, so the next frame tries again. Success clears the flag.
    void apply(GenericParallelProcessor& processor);

    bool isChanged() const { return mChanged; }
    int getThreadCount() const { return mThreadCount; }
    const std::string& getModelName() const { return mModelName; }
    const std::string& getGroupId() const { return mGroupId; }

private:
    bool mChanged;
    int mThreadCount;
    std::string mModelName;
    std::string mGroupId;
};
