#pragma once

#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationKernel.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationNodeBase.h"

// "HighlightDesaturation" on the CPU: pixels darker than the dark threshold or brighter than the
// high one become grey, ramps lead to the unchanged band between low and mid; further planes are
// carried over. Needs 3 planes and monotone thresholds. Single-threaded.
class HighlightDesaturationCpuNode : public ColourCpuNode, private HighlightDesaturationNodeBase {
public:
    HighlightDesaturationCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                 const Vexa::Memory::MemAllocator* allocator);
    ~HighlightDesaturationCpuNode() override;

    // The parameter model's messages first; what it does not know goes to the base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using HighlightDesaturationNodeBase::getDarkThreshold;
    using HighlightDesaturationNodeBase::getHighThreshold;
    using HighlightDesaturationNodeBase::getLowThreshold;
    using HighlightDesaturationNodeBase::getMidThreshold;

protected:
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;
};

namespace colour {

// The kernel's settings from a parameter model.
DesaturationSettings desaturationSettings(const HighlightDesaturationNodeBase& model);

} // namespace colour
