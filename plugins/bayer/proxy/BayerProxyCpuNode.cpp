/*
 * Produces the reduced mosaic by choosing a kernel for the current method and dividing both input
 * sides by the factor. Messages pass through the private parameter base first and reach the node
 * base only if their name is unknown there. Each frame checks the factor, sizes the output, runs
 * the kernel, zeroes what it cannot reach and then publishes image and metadata.
 */
#include "plugins/bayer/proxy/BayerProxyCpuNode.h"

#include "plugins/bayer/proxy/BayerProxyKernel.h"

BayerProxyCpuNode::BayerProxyCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator), BayerProxyNodeBase(id) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

BayerProxyCpuNode::~BayerProxyCpuNode() {}

DataAccessPolicy BayerProxyCpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

NodeMsgResponse BayerProxyCpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    processMsg(reply, msg);
    // A changed value must mark the node dirty so that the frame is computed again. Errors and
    // unchanged values fall through to the last return, and unknown names go to the base.
    if (reply.isDataChanged()) {
        setDirty();
        return reply;
    }
    if (reply.getResult() == Node::MsgUnknown)
        return NodeImgProcMonadic::receiveMsg(msg);
    return reply;
}

void BayerProxyCpuNode::process(NodePortOut*, FrameInfo*) {
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        const Orvik::img<unsigned short>& in = inPort().getImage();
        // A factor below 1 would divide by zero and read outside the input.
        if (mFactor < 1)
            throw ErrorValue("invalid factor %d", mFactor);
        const int W = in.numPlanes() > 0 ? in[0].cols() : 0;
        const int H = in.numPlanes() > 0 ? in[0].rows() : 0;
        Orvik::img<unsigned short> out;
        // The division rounds down: a width of 10 with factor 3 gives 3 columns and leaves the
        // last input column unused.
        out.adjust(1, H / mFactor, W / mFactor, Orvik::ImgAlignment(64, 16, 0, 8, 1), getAllocator());
        const int h = out.height(), w = out.width();
        if (h > 0 && w > 0) {
            switch (mMethod) {
            case MethodNN: BayerProxy::subsample(out[0], in[0], mFactor); break;
            case MethodReduce: BayerProxy::reduce(out[0], in[0], mFactor); break;
            default: throw ErrorValue("method filter not yet implemented");
            }
            // No quad reaches the last row or column of an odd size; give it defined samples.
            if (h % 2 == 1)
                for (int x = 0; x < w; ++x) out[0](h - 1, x) = 0;
            // With w = 3 the kernels fill columns 0 and 1 only, so column 2 is zeroed here.
            if (w % 2 == 1)
                for (int y = 0; y < h; ++y) out[0](y, w - 1) = 0;
        } else if (mMethod == MethodFilter) {
            // An empty output skips the switch above, so the unsupported method is reported here
            // as well.
            throw ErrorValue("method filter not yet implemented");
        }
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
}
