/*
 * Holds the points and levels texts of a quantisation node and turns them into a lookup table on
 * request. processMsg takes new texts and names dirty as the flag they affect; generateLut parses
 * both texts, hands the lists to the generator and clears the flag. Messages build no table
 * themselves, so several changes before one generateLut call lead to a single build.
 */
#include "plugins/curves/nodes/QLutNodeBase.h"

#include <utility>
#include <vector>

#include "foundation/ErrorValue.h"
#include "plugins/curves/nodes/QLutDumpFile.h"
#include "plugins/curves/nodes/CurveNodeMessages.h"
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

namespace defs = CurveParameterDefinitions;

QLutNodeBase::QLutNodeBase(ElementIdHashedString id, bool compressing)
    : generator(), dirty(true), compress(compressing), nodeId(id) {
    ErrorValue result;
    defs::quantizationPoints().getString(result, &points);
    defs::quantizationLevels().getString(result, &levels);
}

QLutNodeBase::~QLutNodeBase() {}

NodeMsgResponse QLutNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    return CurveNodeMessages::handle(nodeId, reply, msg, [this](CurveNodeMessages::Taker& t) {
        return t.text("setQuantizationPoints", points, {&dirty}) ||
               t.take("setQuantizationLevels", levels, {&dirty}, checkLevels);
    });
}

void QLutNodeBase::checkLevels(const std::string& text) {
    bool dump = false;
    std::vector<unsigned> steps;
    try {
        steps = parseQLutParameter(text, dump);
    } catch (const ErrorValue&) {
        return;  // a text that does not parse is reported when the table is built
    }
    // The number in the message counts segments from 0: steps of 16, 0, 8 throw at k = 1 and name
    // segment 1.
    for (size_t k = 0; k < steps.size(); ++k) {
        // A step of 0 would divide the segment's length by zero.
        if (steps[k] == 0)
            throw ErrorValue("invalid quantization level 0 for segment %u in '%s'", static_cast<unsigned>(k),
                             text.c_str());
    }
}

bool QLutNodeBase::generateLut() {
    if (!dirty) return false;
    bool dumpLevels = false;
    bool dumpPoints = false;
    // Both texts are parsed before the generator is touched, so a parse error leaves its former
    // set-up in place.
    std::vector<unsigned> levelList = parseQLutParameter(levels, dumpLevels);
    std::vector<unsigned> pointList = parseQLutParameter(points, dumpPoints);
    generator.setParameters(std::move(pointList), std::move(levelList), compress);
    generator.generate();
    if (dumpLevels || dumpPoints) {
        const ErrorValue dumped = writeQLutDump(*generator.getLut(), points, compress);
        if (dumped.isError()) CurveNodeMessages::logError("%s: %s", nodeId.toString().c_str(), dumped.getMsg().c_str());
    }
    // Reached only when nothing above threw, so after a generator error the next call tries again.
    dirty = false;
    return true;
}
