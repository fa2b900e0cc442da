#pragma once
// CPU node "BayerDeadPixel": copies the mosaic of "in0" and repairs its marked photosites (65535) by the
// current correction mode. "in1" is a second input the node never reads.

#include "nodegraph/NodeImgProcKadic.h"
#include "plugins/bayer/deadpixel/BayerDeadPixelNodeBase.h"
#include "plugins/bayer/kernels/DeadPixelCorrection.h"

class BayerDeadPixelCpuNode : public NodeImgProcDyadic,
                              public BayerDeadPixelNodeBase,
                              private BayerDeadPixelK31Cpu,
                              private BayerDeadPixelCorrection {
public:
    BayerDeadPixelCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                          const Vexa::Memory::MemAllocator* allocator);
    ~BayerDeadPixelCpuNode() override;

    // A new one-plane output image per frame; errors are logged and rethrown with the node named.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // "disable" (bool) here, then the parameter model, then the base for names neither knows.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    bool isDisabled() const { return mDisabled; }

private:
    // Hands the input image and its metadata on unchanged; the in port must propagate.
    void processIfDisabled();
    ErrorValue runKernel(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in);
};
