#include "plugins/curves/nodes/QLutNodeBase.h"

#include "foundation/ErrorValue.h"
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
        return t.text("setQuantizationPoints", points, {&dirty}) || t.text("setQuantizationLevels", levels, {&dirty});
    });
}
