#pragma once

#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/gamma/GammaNodeBase.h"

// "Gamma" on the CPU: the first three planes (as many as there are) raised to the power gamma in
// normalised units; further planes carried over. A gamma of exactly 1 computes nothing.
// Single-threaded.
class GammaCpuNode : public ColourCpuNode, private GammaNodeBase {
public:
    GammaCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                 const Vexa::Memory::MemAllocator* allocator);
    ~GammaCpuNode() override;

    // The parameter model's message first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using GammaNodeBase::getGamma;

protected:
    // Planes it reads smaller than plane 0 are refused.
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
};
