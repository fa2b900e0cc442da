#pragma once

#include "plugins/colour/frame/ColourCpuNode.h"

// "Brightness" on the CPU: every sample of every plane is scaled about the image data offset.
// Single-threaded; holds its parameters itself.
class BrightnessCpuNode : public ColourCpuNode {
public:
    BrightnessCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                      const Vexa::Memory::MemAllocator* allocator);
    ~BrightnessCpuNode() override;

    // "setBrightness" (double), "setImageDataOffsetValue" (int); anything else goes to the base.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    double getBrightness() const { return mBrightness; }
    int getImageDataOffset() const { return mImageDataOffset; }

protected:
    // Planes it reads smaller than plane 0 are refused.
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;

private:
    double mBrightness;
    int mImageDataOffset;
};
