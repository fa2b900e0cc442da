#pragma once

#include "nodegraph/NodeImgProcMonadic.h"
#include "plugins/scaling/paste/PasteNodeBase.h"

// "Paste" on the CPU: a new canvas of the canvas size (the input's where a size is below 1) with the
// input's plane count, every plane filled with its background sample, and the part of the input
// that falls on the canvas copied to its offsets. An input wholly outside the canvas leaves the
// background canvas, which is the result. Runs on the calling thread.
class PasteCpuNode : public NodeImgProcMonadic, public PasteNodeBase {
public:
    PasteCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                 const Vexa::Memory::MemAllocator* allocator);
    ~PasteCpuNode() override;

    // Every ErrorValue is logged ("process failed: ...") and thrown again with "Processing failed in
    // node <id>" in front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg) override;
    // DataAccessReadOnly: the input is never written.
    DataAccessPolicy getDataAccessPolicy() override;
};
