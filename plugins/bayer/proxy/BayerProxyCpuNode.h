#pragma once
// CPU node "BayerProxy": a one-plane proxy mosaic of plane 0 of "in", reduced by the factor in both
// directions with the input's colour-filter phase.

#include "nodegraph/NodeImgProcMonadic.h"
#include "plugins/bayer/proxy/BayerProxyNodeBase.h"

class BayerProxyCpuNode : public NodeImgProcMonadic, private BayerProxyNodeBase {
public:
    BayerProxyCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                      const Vexa::Memory::MemAllocator* allocator);
    ~BayerProxyCpuNode() override;

    // A new output image per frame; errors are logged and rethrown with the node named.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The parameter model first; names it does not know go to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessPropagate while disabled, DataAccessReadOnly otherwise.
    DataAccessPolicy getDataAccessPolicy() override;

    using BayerProxyNodeBase::getFactor;
    using BayerProxyNodeBase::getMethod;
};
