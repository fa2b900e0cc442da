#pragma once
// Parameter model of the version-1 tone-map node, shared by its CPU and GPU node: gamma, knee and
// roll, the preset ("Elvon", "K30"/"K31" or "free") and the table maximum.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/curves/generators/CurveGeneratorsV1.h"

class ToneMapCurveNodeBase {
public:
    explicit ToneMapCurveNodeBase(ElementIdHashedString id);
    virtual ~ToneMapCurveNodeBase();

    // "preset" (text), "gamma", "knee", "roll" (double), "maxValue" (int). Resets reply, fills it
    // and returns a copy.
    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    // Rebuilds the table when a flag asks for it; true when it did. A named preset uses gamma 1.0
    // and the record's knee and roll; "free" the node's fields. Throws the generator's ErrorValue;
    // the flag that asked stays set then.
    bool generateLut();

    ToneMapCurveGenerator& getGenerator() { return generator; }
    const std::string& getPreset() const { return preset; }
    double getGamma() const { return gamma; }
    double getKnee() const { return knee; }
    double getRoll() const { return roll; }
    int getMaxValue() const { return maxValue; }
    bool isPresetDirty() const { return presetDirty; }
    bool isCustomDirty() const { return customDirty; }

protected:
    ToneMapCurveGenerator generator;
    std::string preset;
    bool presetDirty;
    double gamma;
    double knee;
    double roll;
    int maxValue;
    bool customDirty;
    ElementIdHashedString nodeId;
};
