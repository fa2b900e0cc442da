#pragma once
// The GPU curve nodes: each keeps its parameter model beside the GPU frame and looks its table up
// in the shader (see CurveGpuNode.h). The camera-to-video node always uses the full 16-bit table
// (its lutBitDepth only matters on the CPU); the quantisation node clamps the sample index.

#include "plugins/curves/nodes/Camera2VideoCurveNodeBase.h"
#include "plugins/curves/nodes/CevraNodeBase.h"
#include "plugins/curves/nodes/Cevrav3NodeBase.h"
#include "plugins/curves/nodes/CurveGpuNode.h"
#include "plugins/curves/nodes/CurveNodeOf.h"
#include "plugins/curves/nodes/GammaCurveV3NodeBase.h"
#include "plugins/curves/nodes/QLutNodeBase.h"
#include "plugins/curves/nodes/ToneMapCurveNodeBase.h"
#include "plugins/curves/nodes/ToneMapCurveV3NodeBase.h"

class CevraGpuNode : public CurveNodeOf<CurveGpuNode, CevraNodeBase> {
public:
    CevraGpuNode(ElementIdHashedString id, GlContextSource* source);
};

class Cevrav3GpuNode : public CurveNodeOf<CurveGpuNode, Cevrav3NodeBase> {
public:
    Cevrav3GpuNode(ElementIdHashedString id, GlContextSource* source);
};

class ToneMapCurveGpuNode : public CurveNodeOf<CurveGpuNode, ToneMapCurveNodeBase> {
public:
    ToneMapCurveGpuNode(ElementIdHashedString id, GlContextSource* source);
};

class ToneMapCurveV3GpuNode : public CurveNodeOf<CurveGpuNode, ToneMapCurveV3NodeBase> {
public:
    ToneMapCurveV3GpuNode(ElementIdHashedString id, GlContextSource* source);
};

class GammaCurveV3GpuNode : public CurveNodeOf<CurveGpuNode, GammaCurveV3NodeBase> {
public:
    GammaCurveV3GpuNode(ElementIdHashedString id, GlContextSource* source);
};

class Camera2VideoCurveGpuNode : public CurveNodeOf<CurveGpuNode, Camera2VideoCurveNodeBase> {
public:
    Camera2VideoCurveGpuNode(ElementIdHashedString id, GlContextSource* source);
};

// "QLut16to12" (compress true) and "QLut12to16".
class QLutGpuNode : public CurveNodeOf<CurveGpuNode, QLutNodeBase> {
public:
    QLutGpuNode(ElementIdHashedString id, GlContextSource* source, bool compress);
};
