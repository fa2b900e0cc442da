#pragma once

#include <utility>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/curves/lut/ELlut.h"

// Keeps a curve node's parameter model (Base) beside its frame (Frame: CurveCpuNode or CurveGpuNode):
// the model's messages and table come from Base, and a message handed to the model part reaches the
// node's receiveMsg.
template <typename Frame, typename Base>
class CurveNodeOf : public Frame, public Base {
public:
    template <typename... FrameArgs>
    explicit CurveNodeOf(ElementIdHashedString id, FrameArgs&&... frameArgs)
        : Frame(id, std::forward<FrameArgs>(frameArgs)...), Base(id) {}
    // For a model that takes a flag besides the id (the quantisation direction).
    template <typename... FrameArgs>
    CurveNodeOf(bool modelFlag, ElementIdHashedString id, FrameArgs&&... frameArgs)
        : Frame(id, std::forward<FrameArgs>(frameArgs)...), Base(id, modelFlag) {}

    NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg) override {
        reply = this->receiveMsg(msg);
        return reply;
    }

protected:
    void modelMessage(NodeMsgResponse& reply, const NodeMessage& msg) override { Base::processMsg(reply, msg); }
    bool generateTable() override { return Base::generateLut(); }
    ELlut<unsigned short>* tableLut() override { return Base::getGenerator().getLut(); }
};
