/*
 * Runs dead pixel correction on the first plane of in0 and publishes the result as a new image.
 * receiveMsg() handles "disable" itself and keeps the access policy of in0 in step with mDisabled,
 * then tries the parameter model and last the base class. process() depends on that pairing: a
 * disabled node hands its input image straight on, which processIfDisabled() permits only under
 * DataAccessPropagate.
 */
#include "plugins/bayer/deadpixel/BayerDeadPixelCpuNode.h"

#include <typeinfo>

#include "nodegraph/NodeMsgHandlers.h"

BayerDeadPixelCpuNode::BayerDeadPixelCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                             const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcDyadic(id, alignment, allocator), BayerDeadPixelNodeBase(id) {
    inPort0().setDataAccessPolicy(mDisabled ? DataAccessPropagate : DataAccessReadOnly);
    inPort1().setDataAccessPolicy(DataAccessReadOnly);
}

BayerDeadPixelCpuNode::~BayerDeadPixelCpuNode() {}

NodeMsgResponse BayerDeadPixelCpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    reply.set(Node::MsgHandled);
    if (msg.first == "disable") {
        bool disable = false;
        try {
            // The Boost cast exception derives from std::bad_cast. The early return leaves
            // mDisabled, the port policy and the dirty state as they were.
            disable = boost::any_cast<bool>(msg.second);
        } catch (const std::bad_cast& e) {
            // Answered like every other message of the wrong type instead of throwing at the sender.
            reply = NodeMsgResponse();
            reply.set(Node::MsgInvalidData, "%s: invalid data type %s in message '%s' (%s).", getId().toString().c_str(),
                      NodeMsgHandlers::heldTypeName(msg.second).c_str(), msg.first.c_str(), e.what());
            return reply;
        }
        if (disable != mDisabled) {
            mDisabled = disable;
            // Enabling always restores read-only access, while disabling touches the port only if
            // it does not propagate yet.
            if (!disable || inPort0().getDataAccessPolicy() != DataAccessPropagate) {
                inPort0().setDataAccessPolicy(disable ? DataAccessPropagate : DataAccessReadOnly);
                setDirty();
                reply.setDataChanged(true);
                reply.setDataAccessPolicyChanged(true);
            }
        }
    } else {
        processMsg(reply, msg);
        // processMsg() has reset the reply by now, so MsgUnknown can only mean that the model does
        // not know the name.
        if (reply.getResult() == Node::MsgUnknown)
            reply = NodeImgProcDyadic::receiveMsg(msg);
    }
    if (reply.isDataChanged())
        setDirty();
    return reply;
}

ErrorValue BayerDeadPixelCpuNode::runKernel(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in) {
    switch (mMode) {
    // Marking shares the static kernel, and a mode without its own case ends in correct().
    case kDeadPixelMark:
    case kDeadPixelElvonStatic: return correctElvonStatic(out, in, mPattern);
    case kDeadPixelElvonDynamic: return correctElvonDynamic(out, in, mPattern);
    case kDeadPixelElvonStaticGradient: return correctElvonStaticGradient(out, in, mPattern);
    case kDeadPixelElvonStaticMeanGrad: return correctElvonStaticMeanGrad(out, in, mPattern);
    case kDeadPixelElvonStaticExp: return correctElvonStaticExp(out, in, mPattern);
    default: return correct(out, in, mPattern);
    }
}

void BayerDeadPixelCpuNode::process(NodePortOut*, FrameInfo*) {
    try {
        if (mDisabled) {
            processIfDisabled();
            return;
        }
        const Orvik::img<unsigned short>& in = inPort0().getImage();
        if (in.numPlanes() < 1)
            throw ErrorValue("input image is empty");
        // The input is held read-only, so the kernel writes to a separate image. The out port is
        // set only after the kernel succeeds; a failed frame does not replace its image.
        Orvik::img<unsigned short> out;
        out.adjust(1, in[0].rows(), in[0].cols(), getAlignment(), getAllocator());
        const ErrorValue err = runKernel(out[0], in[0]);
        if (err.isError())
            throw err;
        outPort().setImage(out);
        outPort().setMetaData(inPort0().getMetaData());
    } catch (ErrorValue& e) {
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
}

void BayerDeadPixelCpuNode::processIfDisabled() {
    // Checked because both ports are about to refer to the input's image. The exception is logged
    // and prefixed by the handler in process(), which makes this call inside its try block.
    const DataAccessPolicy policy = inPort0().getDataAccessPolicy();
    if (policy != DataAccessPropagate)
        throw ErrorValue("BayerDeadPixelCpuNode::processIfDisabled() internal error: in port data access policy is "
                         "%d != DataAccessPropagate",
                         static_cast<int>(policy));
    outPort().setImage(inPort0().getImage());
    outPort().setMetaData(inPort0().getMetaData());
}
