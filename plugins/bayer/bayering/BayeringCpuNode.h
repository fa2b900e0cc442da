#pragma once
// CPU node "Bayering": a three-plane RGB image on "in" becomes a one-plane mosaic on "out"; each
// photosite takes the sample of the plane its filter colour selects. Gains and offsets are stored but
// not applied here.

#include <string>

#include "nodegraph/NodeImgProcMonadic.h"
#include "plugins/bayer/bayering/BayeringNodeBase.h"

class BayeringCpuNode : public NodeImgProcMonadic, private BayeringNodeBase {
public:
    BayeringCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                    const Vexa::Memory::MemAllocator* allocator);
    ~BayeringCpuNode() override;

    // A new one-plane image per frame. A pattern that is not valid fails every frame until a valid one
    // arrives. Errors are logged and rethrown with the node named.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessPropagate while disabled, DataAccessReadOnly otherwise.
    DataAccessPolicy getDataAccessPolicy() override;

    using BayeringNodeBase::getRawPattern;
    const std::string& getPattern() const { return mNormalisedPattern; }

private:
    // Takes the base's pattern over: normalised, checked, plane index per quad position.
    void takePattern();

    std::string mNormalisedPattern;
    int mPlaneIndex[4];
    bool mPatternValid;
};
