#pragma once

#include "nodegraph/NodeImgProcMonadic.h"

// End point for looking at an image: "out" shares the planes and takes the metadata of "in", so
// viewing a result copies no pixel data. It cannot be disabled.
class ViewerCpuNode : public NodeImgProcMonadic {
public:
    ViewerCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                  const Vexa::Memory::MemAllocator* allocator);
    ~ViewerCpuNode() override;

    // Failures (an unconnected "in") are logged and thrown with "Processing failed in node <id>" in
    // front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // DataAccessPropagate: the input object itself is handed on.
    DataAccessPolicy getDataAccessPolicy() override;
};
