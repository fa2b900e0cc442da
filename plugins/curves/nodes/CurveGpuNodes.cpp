/*
 * Pairs each curve model with the GPU frame by constructor arguments alone, the last being
 * CurveGpuNode's clamped flag.
 */
#include "plugins/curves/nodes/CurveGpuNodes.h"

CevraGpuNode::CevraGpuNode(ElementIdHashedString id, GlContextSource* source) : CurveNodeOf(id, source, false) {}

Cevrav3GpuNode::Cevrav3GpuNode(ElementIdHashedString id, GlContextSource* source) : CurveNodeOf(id, source, false) {}

ToneMapCurveGpuNode::ToneMapCurveGpuNode(ElementIdHashedString id, GlContextSource* source) : CurveNodeOf(id, source, false) {}

ToneMapCurveV3GpuNode::ToneMapCurveV3GpuNode(ElementIdHashedString id, GlContextSource* source) : CurveNodeOf(id, source, false) {}

GammaCurveV3GpuNode::GammaCurveV3GpuNode(ElementIdHashedString id, GlContextSource* source) : CurveNodeOf(id, source, false) {}

Camera2VideoCurveGpuNode::Camera2VideoCurveGpuNode(ElementIdHashedString id, GlContextSource* source) : CurveNodeOf(id, source, false) {}

// With clamped true the shader limits the index: a component of 1.5 gives 98303, which is cut to
// 65535, the table's last entry.
QLutGpuNode::QLutGpuNode(ElementIdHashedString id, GlContextSource* source, bool compress)
    : CurveNodeOf(compress, id, source, true) {}
