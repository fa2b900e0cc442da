#pragma once
// Parameter model of the quantisation nodes "QLut16to12" (compressing) and "QLut12to16"
// (expanding), shared by their CPU and GPU node: the points and levels lists as texts and the
// direction; generateLut builds the table from them while dirty is set and then clears it.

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

    // While dirty: parses levels, then points (a text that does not parse throws its ErrorValue and
    // the node stays dirty), builds the table and, when either text holds the token "dump", writes
    // it as a text file (see QLutDumpFile.h; a refused or failed dump is logged, the table is still
    // used). True when it built a table.
    bool generateLut();

    QLutGenerator& getGenerator() { return generator; }
    const std::string& getPoints() const { return points; }
    const std::string& getLevels() const { return levels; }
    bool isDirty() const { return dirty; }
    bool isCompress() const { return compress; }

protected:
    // Refuses a levels text with a step of 0; texts that do not parse pass (updateTable reports them).
    static void checkLevels(const std::string& text);

    QLutGenerator generator;
    std::string points;
    std::string levels;
    bool dirty;
    bool compress;
    ElementIdHashedString nodeId;
};
