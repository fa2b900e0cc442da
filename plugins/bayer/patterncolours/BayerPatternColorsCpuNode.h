#pragma once
// CPU node "BayerPatternColors": every photosite of plane 0 of "in" keeps its value in the plane of
// its filter colour (red 0, green 1, blue 2); the other two planes are 0 there.

#include "nodegraph/NodeImgProcMonadic.h"
#include "plugins/bayer/patterncolours/BayerPatternColorsNodeBase.h"

class BayerPatternColorsCpuNode : public NodeImgProcMonadic, public BayerPatternColorsNodeBase {
public:
    BayerPatternColorsCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                              const Vexa::Memory::MemAllocator* allocator);
    ~BayerPatternColorsCpuNode() override;

    // A new three-plane image per frame; errors are logged and rethrown with the node named.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The parameter model first; names it does not know go to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessPropagate while disabled, DataAccessReadOnly otherwise.
    DataAccessPolicy getDataAccessPolicy() override;
};
