#pragma once
// Parameter model of the version-3 video gamma node, shared by its CPU and GPU node: a named colour
// space ("ITU709", "P3") or "free" with its own power and offset, and the table maximum.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/curves/generators/CurveGeneratorsV3.h"

class GammaCurveV3NodeBase {
public:
    explicit GammaCurveV3NodeBase(ElementIdHashedString id);
    virtual ~GammaCurveV3NodeBase();

    // "colorSpace" (text), "maxValue" (int), "power" and "offset" (double). Resets reply, fills it
    // and returns a copy.
    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    // Rebuilds the table when something changed; true when it did. Throws the generator's
    // ErrorValue (an unknown colour space name among others); the node then stays dirty.
    bool generateLut();

    GammaCurveV3Generator& getGenerator() { return generator; }
    const std::string& getColorSpace() const { return colorSpace; }
    int getMaxValue() const { return maxValue; }
    double getPower() const { return power; }
    double getOffset() const { return offset; }
    bool isDirty() const { return dirty; }

protected:
    GammaCurveV3Generator generator;
    std::string colorSpace;
    int maxValue;
    double power;
    double offset;
    bool dirty;
    ElementIdHashedString nodeId;
};
