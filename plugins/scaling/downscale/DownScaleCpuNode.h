#pragma once
// CPU node of the type "DownScale": the input image shrunk by the ratio the settings choose.

#include "nodegraph/NodeImgProcMonadic.h"
#include "plugins/scaling/downscale/DownScaleNodeBase.h"

class DownScaleCpuNode : public NodeImgProcMonadic, private DownScaleNodeBase {
public:
    DownScaleCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                     const Vexa::Memory::MemAllocator* allocator);
    ~DownScaleCpuNode() override;

    // "off" copies the input; methods 10 and above apply the filter set; the others run the
    // downsamplers. Errors are logged and thrown with the node named.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The settings first; names they do not know go to the monadic base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Read only: the output always goes into an image of its own.
    DataAccessPolicy getDataAccessPolicy() override;

    const DownScaleNodeBase& settings() const { return *this; }
    DownScaleNodeBase& settings() { return *this; }
};
