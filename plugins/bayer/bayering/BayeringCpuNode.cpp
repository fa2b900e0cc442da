#include "plugins/bayer/bayering/BayeringCpuNode.h"

#include "plugins/bayer/BayerNodeSupport.h"
#include "plugins/bayer/pattern/BayerPattern.h"

BayeringCpuNode::BayeringCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                 const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator), BayeringNodeBase(id), mPlaneIndex{0, 0, 0, 0},
      mPatternValid(false) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

BayeringCpuNode::~BayeringCpuNode() {}

DataAccessPolicy BayeringCpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

NodeMsgResponse BayeringCpuNode::receiveMsg(const NodeMessage& msg) {
    return bayernode::modelFirst(
        *this, [&](NodeMsgResponse& reply) { processMsg(reply, msg); },
        [&] { return NodeImgProcMonadic::receiveMsg(msg); });
}

void BayeringCpuNode::takePattern() {
    mChanged = false;
    // Until a valid pattern has been taken over the plane indices mean nothing: a rejected pattern
    // keeps failing the frames instead of leaving them to stale or unset indices.
    mPatternValid = false;
    ErrorValue err = setBayerPattern(mNormalisedPattern, mPattern);
    if (err.isError())
        throw err;
    for (int k = 0; k < 4; ++k) {
        const char c = mNormalisedPattern[static_cast<size_t>(k)];
        mPlaneIndex[k] = c == 'R' ? 0 : c == 'G' ? 1 : 2;
    }
    mPatternValid = true;
}

void BayeringCpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    bayernode::cpuProcess(*this, [&] {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        Node::process(port, frameInfo);
        const Orvik::img<unsigned short>& in = inPort().getImage();
        if (in.numPlanes() < 3)
            throw ErrorValue("input image needs at least 3 color channels , not only %d", in.numPlanes());
        const int W = in[0].cols(), H = in[0].rows();
        Orvik::img<unsigned short> out(1, H, W, getAlignment(), getAllocator());
        if (mChanged || !mPatternValid)
            takePattern();
        for (int y = 0; y < H; ++y) {
            const unsigned short* even = in[mPlaneIndex[2 * (y % 2)]].row(y);
            const unsigned short* odd = in[mPlaneIndex[2 * (y % 2) + 1]].row(y);
            unsigned short* dst = out[0].row(y);
            for (int x = 0; x < W; ++x)
                dst[x] = (x % 2 == 0) ? even[x] : odd[x];
        }
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    });
}
