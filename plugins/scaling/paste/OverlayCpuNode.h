#pragma once

#include "nodegraph/NodeImgProcKadic.h"
#include "plugins/scaling/paste/PasteNodeBase.h"

// "Overlay" on the CPU: a new image of the first input's size with the larger plane count of the
// two; each plane is a copy of the first input's plane (its last one beyond its count) into which
// the second input's plane (likewise) is blended where it lies, with the blend factor as the second
// input's weight. With one input connected the result is a copy of that input. Runs on the calling
// thread.
class OverlayCpuNode : public NodeImgProcDyadic, public OverlayNodeBase {
public:
    OverlayCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                   const Vexa::Memory::MemAllocator* allocator);
    ~OverlayCpuNode() override;

    // Every ErrorValue is logged ("process failed: ...") and thrown again with "Processing failed in
    // node <id>" in front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The model's messages; any other is unknown (code 1, "<id>: unknown message type '<name>'").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg) override;

private:
    // A new image of in's planes and size holding a copy of it.
    Orvik::img<unsigned short> copyOf(const Orvik::img<unsigned short>& in);
};
