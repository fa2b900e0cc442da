#pragma once
// The CPU curve nodes: each keeps its parameter model beside the CPU frame and applies the model's
// table (see CurveCpuNode.h). They differ in their model, their "receiving message" line and, for
// the camera-to-video node, in the table index (the sample's top lutBitDepth bits).

#include "plugins/curves/nodes/Camera2VideoCurveNodeBase.h"
#include "plugins/curves/nodes/CevraNodeBase.h"
#include "plugins/curves/nodes/Cevrav3NodeBase.h"
#include "plugins/curves/nodes/CurveCpuNode.h"
#include "plugins/curves/nodes/CurveNodeOf.h"
#include "plugins/curves/nodes/GammaCurveV3NodeBase.h"
#include "plugins/curves/nodes/QLutNodeBase.h"
#include "plugins/curves/nodes/ToneMapCurveNodeBase.h"
#include "plugins/curves/nodes/ToneMapCurveV3NodeBase.h"

class CevraCpuNode : public CurveNodeOf<CurveCpuNode, CevraNodeBase> {
public:
    CevraCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                 const Vexa::Memory::MemAllocator* allocator);

protected:
    const char* receivingLinePrefix() const override { return "CevraCpuNode "; }
};

class Cevrav3CpuNode : public CurveNodeOf<CurveCpuNode, Cevrav3NodeBase> {
public:
    Cevrav3CpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                   const Vexa::Memory::MemAllocator* allocator);

protected:
    const char* receivingLinePrefix() const override { return "Cevrav3CpuNode "; }
};

class ToneMapCurveCpuNode : public CurveNodeOf<CurveCpuNode, ToneMapCurveNodeBase> {
public:
    ToneMapCurveCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                        const Vexa::Memory::MemAllocator* allocator);
};

class ToneMapCurveV3CpuNode : public CurveNodeOf<CurveCpuNode, ToneMapCurveV3NodeBase> {
public:
    ToneMapCurveV3CpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                          const Vexa::Memory::MemAllocator* allocator);
};

class GammaCurveV3CpuNode : public CurveNodeOf<CurveCpuNode, GammaCurveV3NodeBase> {
public:
    GammaCurveV3CpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                        const Vexa::Memory::MemAllocator* allocator);
};

// Serves "Camera2VideoCurve" and "Camera2VideoCurveV3". A sample s reads entry s >> (16 - lutBitDepth)
// of the full 65536-entry table (the model keeps lutBitDepth within 1..16).
class Camera2VideoCurveCpuNode : public CurveNodeOf<CurveCpuNode, Camera2VideoCurveNodeBase> {
public:
    Camera2VideoCurveCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                             const Vexa::Memory::MemAllocator* allocator);

protected:
    const char* receivingLinePrefix() const override { return ""; }
    void onModelReply(const NodeMsgResponse& reply) override;
    unsigned tableShift() const override;
};

// "QLut16to12" (compress true) and "QLut12to16". New output images take the image library's
// default alignment.
class QLutCpuNode : public CurveNodeOf<CurveCpuNode, QLutNodeBase> {
public:
    QLutCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                const Vexa::Memory::MemAllocator* allocator, bool compress);

protected:
    const char* receivingLinePrefix() const override { return "QLutCpuNode "; }
    Orvik::ImgAlignment outputAlignment() const override;
};
