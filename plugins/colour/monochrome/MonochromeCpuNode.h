#pragma once

#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/monochrome/MonochromeMessages.h"

// "Monochrome" on the CPU: planes 0 to 2 all receive the weighted sum of red, green and blue;
// further planes are carried over. A one-plane image passes unchanged; 0 or 2 planes are refused.
// Single-threaded; holds its parameters itself.
class MonochromeCpuNode : public ColourCpuNode {
public:
    MonochromeCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                      const Vexa::Memory::MemAllocator* allocator);
    ~MonochromeCpuNode() override;

    // The three weights (double) and "setNormalizeCoeffSum" (bool); anything else goes to the base
    // ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    const MonochromeParameters& getParameters() const { return mParameters; }

protected:
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;

private:
    MonochromeParameters mParameters;
};
