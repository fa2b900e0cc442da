#pragma once
// Parameter model of the version-3 Cevra encoding node, shared by its CPU and GPU node: the curve
// parameters, exposure index, preset and table maximum, and the generator that builds the table.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/curves/generators/CurveGeneratorsV3.h"

class Cevrav3NodeBase {
public:
    explicit Cevrav3NodeBase(ElementIdHashedString id);
    virtual ~Cevrav3NodeBase();

    // "preset" (text), the seven curve parameters (double), "Asa" (double), "maxValue" (int).
    // Resets reply, fills it (code 0 handled, 1 unknown, 2 failed) and returns a copy.
    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    // Rebuilds the generator's table when a flag asks for it; true when it did. A named preset
    // uses the preset record, "free" the node's parameters; both use the node's exposure index and
    // maximum. Throws the generator's ErrorValue; the flag that asked stays set then.
    bool generateLut();

    Cevrav3Generator& getGenerator() { return generator; }
    const CevraV3Parameters& getParameters() const { return params; }
    double getExposureIndex() const { return exposureIndex; }
    const std::string& getPreset() const { return preset; }
    int getMaxValue() const { return maxValue; }
    bool isPresetDirty() const { return presetDirty; }
    bool isCustomDirty() const { return customDirty; }

protected:
    Cevrav3Generator generator;
    CevraV3Parameters params;
    double exposureIndex;
    std::string preset;
    bool presetDirty;
    int maxValue;
    bool customDirty;
    ElementIdHashedString nodeId;
};
