#pragma once

#include <string>

#include "foundation/parallel/GenericParallelProcessor.h"
#include "nodegraph/Node.h"

// Message names of the thread settings, shared with the plug-in's descriptor table.
namespace ColourThreadMessages {
extern const char* const kSetNumCpuThreads;     // int
extern const char* const kSetThreadingModel;    // string, a name of GenericParallelProcessor's models
extern const char* const kSetThreadingGroupId;  // string
} // namespace ColourThreadMessages

// Thread settings of a colour CPU node whose pixel loop runs on stripes: what the messages
// "setNumCpuThreads" (int), "setThreadingModel" (string) and "setThreadingGroupId" (string) asked
// for, applied to the node's parallel processor at the start of the next frame.
//
// The model name starts as "default", the value the plug-in reports as its default, so a node that
// never receives a model runs with the default model instead of failing its first frame.
class ColourThreadSettings {
public:
    ColourThreadSettings();

    // True for the three thread messages, which are answered in reply: code 0 (handled, empty text),
    // and a changed value is stored, marks the settings changed and sets the reply's dirty flag. A
    // value of another type or a model name that is not a model gives code 2 with the texts of the
    // node message guard (idText names the node) and changes nothing. Nothing is thrown. False for
    // any other message name; reply is then left as it is.
    bool receive(NodeMsgResponse& reply, const NodeMessage& msg, const std::string& idText);

    // As above but unguarded: the cast's exception or the model check's ErrorValue ("invalid
    // threading model '%s'") leaves the call; either way nothing changes.
    bool receive(NodeMsgResponse& reply, const NodeMessage& msg);

    static bool isThreadMessage(const std::string& name);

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
