#pragma once
// Parameter model of the version-1 Cevra encoding node, shared by its CPU and GPU node: the curve
// parameters, exposure index, preset ("Elvon", "K30"/"K31" or "free") and table maximum.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/curves/generators/CurveGeneratorsV1.h"

class CevraNodeBase {
public:
    explicit CevraNodeBase(ElementIdHashedString id);
    virtual ~CevraNodeBase();

    // "preset" (text), the six curve parameters and "Asa" (double), "maxValue" (int). Resets reply,
    // fills it and returns a copy.
    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    // Rebuilds the table when a flag asks for it; true when it did. A named preset uses its record,
    // "free" the node's parameters; both use the node's exposure index and maximum. Throws the
    // generator's ErrorValue; the flag that asked stays set then.
    bool generateLut();

    CevraGenerator& getGenerator() { return generator; }
    const CevraV1Parameters& getParameters() const { return params; }
    double getExposureIndex() const { return exposureIndex; }
    const std::string& getPreset() const { return preset; }
    int getMaxValue() const { return maxValue; }
    bool isPresetDirty() const { return presetDirty; }
    bool isCustomDirty() const { return customDirty; }

protected:
    CevraGenerator generator;
    CevraV1Parameters params;
    double exposureIndex;
    std::string preset;
    bool presetDirty;
    int maxValue;
    bool customDirty;
    ElementIdHashedString nodeId;
};
