#include "plugins/colour/monochrome/MonochromeCpuNode.h"

#include "plugins/colour/colorbalance/ColorBalanceKernel.h"
#include "plugins/colour/frame/ColourMessages.h"
#include "plugins/colour/monochrome/MonochromeKernel.h"

namespace colour {

void logMonochromeChange(const Node& node, const char* className, MonochromeParameters::Change change,
                         const MonochromeParameters& parameters) {
    switch (change) {
        case MonochromeParameters::kRedChanged:
            node.logDebug("%s set new red weight %f", className, parameters.getRedWeight());
            break;
        case MonochromeParameters::kGreenChanged:
            node.logDebug("%s set new green weight %f", className, parameters.getGreenWeight());
            break;
        case MonochromeParameters::kBlueChanged:
            node.logDebug("%s set new blue weight %f", className, parameters.getBlueWeight());
            break;
        default:
            break;
    }
}

} // namespace colour

MonochromeCpuNode::MonochromeCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator) {}

MonochromeCpuNode::~MonochromeCpuNode() {}

NodeMsgResponse MonochromeCpuNode::receiveMsg(const NodeMessage& msg) {
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(*this, msg, [&](NodeMsgResponse& r) {
        const MonochromeParameters::Change change = mParameters.take(msg);
        if (change == MonochromeParameters::kNotMine) {
            forward = true;
        } else if (change != MonochromeParameters::kUnchanged) {
            colour::logMonochromeChange(*this, "MonochromeCpuNode", change, mParameters);
            setDirty();
            r.setDataChanged(true);
        }
    });
    return forward ? ColourCpuNode::receiveMsg(msg) : reply;
}

void MonochromeCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    const int planes = in.numPlanes();
    if (planes == 1)
        return;
    if (planes < 3)
        throw ErrorValue("can't make a %d channel image monochrome", planes);
    colour::checkColourPlaneSizes(in, 3);
    colour::effectiveMonochromeWeights(mParameters.getRedWeight(), mParameters.getGreenWeight(),
                                       mParameters.getBlueWeight(), mParameters.getNormalize());
}

void MonochromeCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                     bool inPlace) {
    const int planes = in.numPlanes();
    if (planes == 1) {
        if (!inPlace)
            colourframe::copyPlanes(in, out, 0, 1);
        return;
    }
    colour::applyMonochrome(in, out,
                            colour::effectiveMonochromeWeights(mParameters.getRedWeight(), mParameters.getGreenWeight(),
                                                               mParameters.getBlueWeight(), mParameters.getNormalize()));
    if (!inPlace)
        colourframe::copyPlanes(in, out, 3, planes);
}
