/*
 * Spreads a one-plane mosaic over three colour planes on the CPU, using the pattern that the
 * parameter base keeps. Messages go to the parameter model before the node base, and each frame
 * reads the current pattern per photosite. A disabled node takes the base's pass-through path
 * instead and allocates nothing here.
 */
#include "plugins/bayer/patterncolours/BayerPatternColorsCpuNode.h"

#include "plugins/bayer/BayerNodeSupport.h"
#include "plugins/bayer/pattern/BayerPattern.h"

BayerPatternColorsCpuNode::BayerPatternColorsCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                                     const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator), BayerPatternColorsNodeBase(id) {
    setCanDisable(true);
    // During construction the virtual call resolves to this class's own version, so the port
    // starts with the policy that fits the initial state.
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

BayerPatternColorsCpuNode::~BayerPatternColorsCpuNode() {}

DataAccessPolicy BayerPatternColorsCpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

NodeMsgResponse BayerPatternColorsCpuNode::receiveMsg(const NodeMessage& msg) {
    return bayernode::modelFirst(
        *this, [&](NodeMsgResponse& reply) { processMsg(reply, msg); },
        [&] { return NodeImgProcMonadic::receiveMsg(msg); });
}

void BayerPatternColorsCpuNode::process(NodePortOut*, FrameInfo*) {
    bayernode::cpuProcess(*this, [&] {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        const Orvik::img<unsigned short>& in = inPort().getImage();
        // An input without planes counts as 0 x 0, so in[0] is never touched and an empty image
        // goes out.
        const int W = in.numPlanes() > 0 ? in[0].cols() : 0;
        const int H = in.numPlanes() > 0 ? in[0].rows() : 0;
        Orvik::img<unsigned short> out;
        out.adjust(3, H, W, getAlignment(), getAllocator());
        for (int y = 0; y < H; ++y) {
            const unsigned short* src = in[0].row(y);
            unsigned short* planes[3] = {out[0].row(y), out[1].row(y), out[2].row(y)};
            for (int x = 0; x < W; ++x) {
                // With "GRBG", y = 1 and x = 0 give index 2, the letter B, so the sample lands in
                // plane 2.
                const char c = bayerColorAt(mPattern, y, x);
                const int p = c == 'R' ? 0 : c == 'G' ? 1 : c == 'B' ? 2 : -1;
                if (p < 0)
                    throw ErrorValue("invalid bayer pattern color '%c' at pos x=%d y=%d", c, x, y);
                planes[0][x] = 0;
                planes[1][x] = 0;
                planes[2][x] = 0;
                planes[p][x] = src[x];
            }
        }
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    });
}
