#pragma once

#include "nodegraph/NodeImgProcRoot.h"
#include "plugins/scaling/input/ImageInputNodeBase.h"

// Root node that publishes the caller's frame buffer on "out" without copying it: each run maps one
// plane (or three planes one after the other) of width x height 16-bit samples, rows unpadded, onto
// the buffer last given by "setInputImage". The buffer must hold planes x width x height samples
// and stay unchanged until the run has ended.
class ImageInputCpuNode : public NodeImgProcRootMonadic, private ImageInputNodeBase {
public:
    // The alignment and allocator go to the root base; the published image does not use them.
    ImageInputCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                      const Vexa::Memory::MemAllocator* allocator);
    ~ImageInputCpuNode() override;

    // Throws ErrorValue "Processing failed in node <id>: <cause>" (cause prepended) when a size or
    // the pointer is zero, a size is negative, the plane count is not 1 or 3, the frame is too large
    // for one mapping, or the image library refuses the mapping.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The parameter messages first; a stored value marks "out" dirty. Names the parameters do not
    // know go to the root base ("mode", else unknown).
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    // The frame comes by messages, not from the input manager.
    void onInputManagerSet() override;
    bool hasNewInput() override;

    using ImageInputNodeBase::getColorPlanes;
    using ImageInputNodeBase::getHeight;
    using ImageInputNodeBase::getImageData;
    using ImageInputNodeBase::getWidth;

private:
    void publishFrame();
};
