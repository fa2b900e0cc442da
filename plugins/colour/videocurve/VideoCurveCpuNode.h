#pragma once

#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/videocurve/VideoCurveNodeBase.h"

// "VideoCurve" on the CPU (there is no GPU variant): every sample of every plane through the
// video curve's table, rebuilt at the first frame after a parameter change. Single-threaded.
class VideoCurveCpuNode : public ColourCpuNode, private VideoCurveNodeBase {
public:
    VideoCurveCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                      const Vexa::Memory::MemAllocator* allocator);
    ~VideoCurveCpuNode() override;

    // The parameter model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using VideoCurveNodeBase::getBlackGain;
    using VideoCurveNodeBase::getConvertToVideo;
    using VideoCurveNodeBase::getGamma;
    using VideoCurveNodeBase::getWhiteGain;
    using VideoCurveNodeBase::isTableOutOfDate;

protected:
    // Planes it reads smaller than plane 0 are refused.
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
};
