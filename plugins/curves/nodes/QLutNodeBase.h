#pragma once
// Parameter model of the quantisation nodes "QLut16to12" (compressing) and "QLut12to16"
// (expanding), shared by their CPU and GPU node: the points and levels lists as texts and the
// direction. The nodes build the table from them while dirty is set and then clear it.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"
#include "plugins/curves/generators/QLutGenerator.h"

class QLutNodeBase {
public:
    QLutNodeBase(ElementIdHashedString id, bool compress);
    virtual ~QLutNodeBase();

    // "setQuantizationPoints" and "setQuantizationLevels" (text). Resets reply, fills it and
    // returns a copy.
    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    QLutGenerator& getGenerator() { return generator; }
    const std::string& getPoints() const { return points; }
    const std::string& getLevels() const { return levels; }
    bool isDirty() const { return dirty; }
    bool isCompress() const { return compress; }

protected:
    QLutGenerator generator;
    std::string points;
    std::string levels;
    bool dirty;
    bool compress;
    ElementIdHashedString nodeId;
};
