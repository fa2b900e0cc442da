#pragma once

#include "plugins/colour/frame/ColourCpuNode.h"

// "Saturation" on the CPU: scales the HLS saturation of the red, green and blue planes; planes from
// 3 on are carried over. Needs at least 3 planes. Single-threaded; holds its factor itself.
// Every other message goes to the base, which takes "disable".
class SaturationCpuNode : public ColourCpuNode {
public:
    SaturationCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                      const Vexa::Memory::MemAllocator* allocator);
    ~SaturationCpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    double getSaturation() const { return mSaturation; }

protected:
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;

private:
    double mSaturation;
};
