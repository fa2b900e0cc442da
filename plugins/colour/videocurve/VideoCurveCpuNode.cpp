/*
 * Connects the CPU node to the curve's parameter model: messages go through the model, and each
 * frame refreshes the table before mapping all planes through it.
 */
#include "plugins/colour/videocurve/VideoCurveCpuNode.h"

#include "plugins/colour/videocurve/VideoCurveKernel.h"

VideoCurveCpuNode::VideoCurveCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), VideoCurveNodeBase(id) {}

VideoCurveCpuNode::~VideoCurveCpuNode() {}

NodeMsgResponse VideoCurveCpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<VideoCurveNodeBase&>(*this), nullptr);
}

// Every plane is checked because applyTable walks each one with plane 0's height and width.
void VideoCurveCpuNode::checkInput(const Orvik::img<unsigned short>& in) {
    colourframe::checkPlaneSizes(in, in.numPlanes());
}

void VideoCurveCpuNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool) {
    // Messages only mark the table out of date, so it must be refreshed before use.
    updateTable();
    colour::applyTable(in, out, in.numPlanes(), mTable);
}
