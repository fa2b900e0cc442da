#pragma once
// CPU node of the types "DownScale32" and "DownScale32Preset": 3:2 in both directions with the
// node's nine-tap filter set, applied by the reference filter-set application.

#include "nodegraph/NodeImgProcMonadic.h"
#include "plugins/scaling/downscale/DownScale32NodeBase.h"

class DownScale32CpuNode : public NodeImgProcMonadic, private DownScale32NodeBase {
public:
    DownScale32CpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                       const Vexa::Memory::MemAllocator* allocator);
    ~DownScale32CpuNode() override;

    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Propagate while disabled, else read only.
    DataAccessPolicy getDataAccessPolicy() override;

    const DownScale32NodeBase& settings() const { return *this; }
};
