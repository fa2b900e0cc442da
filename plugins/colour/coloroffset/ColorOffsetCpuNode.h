#pragma once

#include "plugins/colour/coloroffset/ColorOffsetNodeBase.h"
#include "plugins/colour/frame/ColourCpuNode.h"

// "ColorOffset" and "ColorOffsetRGB" on the CPU: a signed offset added to planes 0 to 2 (as many as
// there are), clamped to the sample range; further planes are carried over. All offsets 0 run no
// pixel loop. Single-threaded.
class ColorOffsetCpuNode : public ColourCpuNode, private ColorOffsetNodeBase {
public:
    ColorOffsetCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                       const Vexa::Memory::MemAllocator* allocator);
    ~ColorOffsetCpuNode() override;

    // The parameter model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using ColorOffsetNodeBase::getBlueOffset;
    using ColorOffsetNodeBase::getGreenOffset;
    using ColorOffsetNodeBase::getRedOffset;

protected:
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
};
