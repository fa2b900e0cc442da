#pragma once
// Parameter model of the version-1 camera-to-video node (linear signal through Cevra and the tone
// map to a video code), shared by its CPU and GPU node. It also serves the type
// "Camera2VideoCurveV3", whose extra version-3 messages it does not know.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/curves/generators/CurveGeneratorsV1.h"

class Camera2VideoCurveNodeBase {
public:
    explicit Camera2VideoCurveNodeBase(ElementIdHashedString id);
    virtual ~Camera2VideoCurveNodeBase();

    // "preset" (text), the six curve parameters, "Asa", "gamma", "knee", "roll" (double),
    // "maxValue" and "lutBitDepth" (int). Resets reply, fills it and returns a copy.
    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    // Rebuilds the 65536-entry table when a flag asks for it; true when it did. A named preset uses
    // its record with gamma 1.0 and the record's knee and roll; "free" the node's fields; both the
    // node's exposure index and maximum. Throws the generator's ErrorValue; the flag that asked
    // stays set then.
    bool generateLut();

    Camera2VideoCurveGenerator& getGenerator() { return generator; }
    const std::string& getPreset() const { return preset; }
    const CevraV1Parameters& getParameters() const { return params; }
    double getExposureIndex() const { return exposureIndex; }
    double getGamma() const { return gamma; }
    double getKnee() const { return knee; }
    double getRoll() const { return roll; }
    int getMaxValue() const { return maxValue; }
    // Read by the CPU node when it applies the table; the table itself does not depend on it.
    int getLutBitDepth() const { return lutBitDepth; }
    bool isPresetDirty() const { return presetDirty; }
    bool isCustomDirty() const { return customDirty; }

protected:
    Camera2VideoCurveGenerator generator;
    std::string preset;
    bool presetDirty;
    CevraV1Parameters params;
    double exposureIndex;
    double gamma;
    double knee;
    double roll;
    int maxValue;
    int lutBitDepth;
    bool customDirty;
    ElementIdHashedString nodeId;
};
