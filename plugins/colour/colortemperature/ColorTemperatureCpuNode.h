#pragma once

#include "plugins/colour/colortemperature/ColorTemperatureMessages.h"
#include "plugins/colour/frame/ColourCpuNode.h"

// "ColorTemperature" on the CPU: planes 0 to 2 (as many as there are) multiplied by the red, green
// and blue factor of the colour temperature about the image data offset; further planes are carried
// over. Single-threaded; holds its parameters itself.
class ColorTemperatureCpuNode : public ColourCpuNode {
public:
    ColorTemperatureCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                            const Vexa::Memory::MemAllocator* allocator);
    ~ColorTemperatureCpuNode() override;

    // "setColorTemperature" (double, finite), "setImageDataOffsetValue" (int); anything else goes to
    // the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    const ColorTemperatureParameters& getParameters() const { return mParameters; }

protected:
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;

private:
    ColorTemperatureParameters mParameters;
};
