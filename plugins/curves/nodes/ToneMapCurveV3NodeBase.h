#pragma once
// Parameter model of the version-3 tone-map node (Cevra code to linear video), shared by its CPU
// and GPU node: knee, shoulder, the Cevra parameters, exposure index, preset and table maximum.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/curves/generators/CurveGeneratorsV3.h"

class ToneMapCurveV3NodeBase {
public:
    explicit ToneMapCurveV3NodeBase(ElementIdHashedString id);
    virtual ~ToneMapCurveV3NodeBase();

    // "preset" (text), "knee", "shoulder" and the seven curve parameters (double), "Asa" and
    // "maxValue" (int). Resets reply, fills it and returns a copy.
    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    // Rebuilds the table when a flag asks for it; true when it did. The "Elvon" preset uses knee
    // 1.0, shoulder 2.0 and the preset record (not the node's knee and shoulder); "free" the node's
    // fields. Throws the generator's ErrorValue; the flag that asked stays set then.
    bool generateLut();

    ToneMapCurveV3Generator& getGenerator() { return generator; }
    const std::string& getPreset() const { return preset; }
    const CevraV3Parameters& getParameters() const { return params; }
    double getKnee() const { return knee; }
    double getShoulder() const { return shoulder; }
    int getExposureIndex() const { return exposureIndex; }
    int getMaxValue() const { return maxValue; }
    bool isPresetDirty() const { return presetDirty; }
    bool isCustomDirty() const { return customDirty; }

protected:
    ToneMapCurveV3Generator generator;
    std::string preset;
    CevraV3Parameters params;
    bool presetDirty;
    double knee;
    double shoulder;
    int exposureIndex;
    int maxValue;
    bool customDirty;
    ElementIdHashedString nodeId;
};
