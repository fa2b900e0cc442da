/*
 * Pairs each curve model with the CPU frame through CurveNodeOf, to which the constructors hand
 * their arguments unchanged. The remaining methods are overrides that answer questions about one
 * node: how far a sample is shifted before the table lookup, and which alignment output images
 * get. None of them changes a member here.
 */
#include "plugins/curves/nodes/CurveCpuNodes.h"

CevraCpuNode::CevraCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                           const Vexa::Memory::MemAllocator* allocator)
    : CurveNodeOf(id, alignment, allocator) {}

Cevrav3CpuNode::Cevrav3CpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                               const Vexa::Memory::MemAllocator* allocator)
    : CurveNodeOf(id, alignment, allocator) {}

ToneMapCurveCpuNode::ToneMapCurveCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                         const Vexa::Memory::MemAllocator* allocator)
    : CurveNodeOf(id, alignment, allocator) {}

ToneMapCurveV3CpuNode::ToneMapCurveV3CpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                             const Vexa::Memory::MemAllocator* allocator)
    : CurveNodeOf(id, alignment, allocator) {}

GammaCurveV3CpuNode::GammaCurveV3CpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                         const Vexa::Memory::MemAllocator* allocator)
    : CurveNodeOf(id, alignment, allocator) {}

Camera2VideoCurveCpuNode::Camera2VideoCurveCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                                   const Vexa::Memory::MemAllocator* allocator)
    : CurveNodeOf(id, alignment, allocator) {}

// Only logs: the reply is const, so the model's answer stays as it was.
void Camera2VideoCurveCpuNode::onModelReply(const NodeMsgResponse& reply) {
    logDebug(reply.isDataChanged() ? "receiving message, response from base is dirty"
                                   : "receiving message, response from base is NOT dirty");
}

// The branches differ only in what they log; the shift comes from one formula for every depth.
unsigned Camera2VideoCurveCpuNode::tableShift() const {
    const int depth = getLutBitDepth();
    if (depth == 16) {
        logDebug("Lut bit depth is 16");
    } else if (depth == 14) {
        logDebug("Lut bit depth is 14");
    } else {
        logDebug("Lut bit depth is other: '%d'", depth);
    }
    // Depth 14 gives shift 2, so sample 65535 reads entry 16383; depth 16 gives 0. A depth above
    // 16 would wrap to a huge unsigned shift.
    return static_cast<unsigned>(16 - depth);
}

// compress goes first, ahead of the three arguments the other nodes pass.
QLutCpuNode::QLutCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                         const Vexa::Memory::MemAllocator* allocator, bool compress)
    : CurveNodeOf(compress, id, alignment, allocator) {}

// Does not depend on the alignment given to the constructor.
Orvik::ImgAlignment QLutCpuNode::outputAlignment() const { return Orvik::ImgAlignment(); }
