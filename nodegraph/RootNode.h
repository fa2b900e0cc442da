#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/RootInputSource.h"

// Second base of every node that brings data into the graph: the input manager it receives frames
// through, and its play mode.
class RootNode {
public:
    enum Mode : int32_t { ModeNone = 0, ModePlayback = 1, ModeRecord = 2, ModeLiveView = 3 };

    // No input manager, mode None, mode changed set.
    RootNode();
    virtual ~RootNode();

    // Called after the input manager was stored.
    virtual void onInputManagerSet() = 0;
    // Whether the root has new input (the graph processor then marks the graph dirty before a run).
    virtual bool hasNewInput() = 0;

    // Not owned; null until set.
    void setInputManager(RootInputSource* inputManager) { mInputManager = inputManager; }
    RootInputSource* getInputManager() const { return mInputManager; }

    int32_t getMode() const { return mMode; }
    bool isModeChanged() const { return mModeChanged; }

    // Handles the "mode" message: the value is a text, "None", "Playback", "Record" or "LiveView"
    // (mode 0 to 3), or "Stop", which keeps the mode. A new mode is stored, sets mode changed and the
    // reply's data-changed flag; the same mode (or "Stop") clears mode changed. An unknown text gives
    // code 2 with "Invalid mode '%s'", a value that is not a text code 2 with "Invalid mode value of
    // type %s"; both change nothing. Returns the filled reply.
    NodeMsgResponse receiveModeMsg(NodeMsgResponse& reply, const NodeMessage& msg);

private:
    RootInputSource* mInputManager;
    int32_t mMode;
    bool mModeChanged;
};
