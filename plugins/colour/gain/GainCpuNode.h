#pragma once

#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/gain/GainNodeBase.h"

// "Gain" on the CPU: planes 0 to 2 (as many as there are) are multiplied by 2^gain about the image
// data offset; further planes are carried over. A gain of exactly 0 runs no pixel loop.
// Single-threaded.
class GainCpuNode : public ColourCpuNode, protected GainNodeBase {
public:
    GainCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                const Vexa::Memory::MemAllocator* allocator);
    ~GainCpuNode() override;

    // The parameter model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using GainNodeBase::getGain;
    using GainNodeBase::getImageDataOffset;

protected:
    // Planes it reads smaller than plane 0 are refused.
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
};
