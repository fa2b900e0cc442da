#include "plugins/curves/nodes/Cevrav3NodeBase.h"
#include "plugins/curves/nodes/CevraParameterMessages.h"

#include "foundation/ErrorValue.h"
#include "plugins/curves/nodes/CurveNodeMessages.h"
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

namespace defs = CurveParameterDefinitions;

Cevrav3NodeBase::Cevrav3NodeBase(ElementIdHashedString id)
    : generator(), params(cevraV3Preset), exposureIndex(0.0), presetDirty(true), maxValue(0), customDirty(true),
      nodeId(id) {
    // A definition of another type leaves the field as it is; the definitions are constants.
    ErrorValue result;
    defs::asa().getDouble(result, &exposureIndex);
    defs::preset().getString(result, &preset);
    defs::maxValue().getInt(result, &maxValue);
}

Cevrav3NodeBase::~Cevrav3NodeBase() {}

NodeMsgResponse Cevrav3NodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    return CurveNodeMessages::handle(nodeId, reply, msg, [this](CurveNodeMessages::Taker& t) {
        return t.take("preset", preset, {&presetDirty}, [](const std::string& p) { CurveNodeMessages::checkPreset(p, {"Elvon", "free"}); }) ||
               CurveNodeMessages::takeCevraV3Parameters(t, params, customDirty) ||
               t.take("Asa", exposureIndex, {&customDirty, &presetDirty}, CurveNodeMessages::checkExposureIndexV3) ||
               t.take("maxValue", maxValue, {&customDirty, &presetDirty});
    });
}

bool Cevrav3NodeBase::generateLut() {
    if (presetDirty && preset != "free") {
        if (preset == "Elvon") {
            CurveNodeMessages::logDebug("Cevrav3NodeBase::generateLut: Using preset 'Elvon' with %f ASA", exposureIndex);
            generator.setParameters(cevraV3Preset, static_cast<unsigned>(maxValue), static_cast<float>(exposureIndex));
        }
        // Any other preset name selects nothing new: the table is rebuilt from the last set-up (a
        // generator never set up throws). The flag is cleared only once the table is built, so a
        // failure is reported again on the next call instead of leaving a stale table in use.
        generator.generate();
        presetDirty = false;
        customDirty = true;
        return true;
    }
    if (customDirty && preset == "free") {
        CurveNodeMessages::logDebug("Cevrav3NodeBase::generateLut: Using custom parameters");
        generator.setParameters(params, static_cast<unsigned>(maxValue), static_cast<float>(exposureIndex));
        generator.generate();
        customDirty = false;
        return true;
    }
    return false;
}
