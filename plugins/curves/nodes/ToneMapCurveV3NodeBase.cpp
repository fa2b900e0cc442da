/*
 * Stores the settings of the version-3 tone map and builds its table when generateLut finds a
 * pending change. A named preset takes its curve values from constants, "free" takes them from the
 * fields, and both take the exposure index and table maximum from the node. Each source has its
 * own dirty flag, and building the preset table marks the "free" one as outdated, because both
 * share one generator.
 */
#include "plugins/curves/nodes/ToneMapCurveV3NodeBase.h"
#include "plugins/curves/nodes/CevraParameterMessages.h"

#include "foundation/ErrorValue.h"
#include "plugins/curves/nodes/CurveNodeMessages.h"
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

namespace defs = CurveParameterDefinitions;

// params starts as a copy of the preset record, so "free" begins with the preset's curve
// parameters until messages change them.
ToneMapCurveV3NodeBase::ToneMapCurveV3NodeBase(ElementIdHashedString id)
    : generator(), preset("Elvon"), params(cevraV3Preset), presetDirty(true), knee(0.0), shoulder(0.0),
      exposureIndex(0), maxValue(65535), customDirty(true), nodeId(id) {
    ErrorValue result;
    defs::knee().getDouble(result, &knee);
    defs::shoulder().getDouble(result, &shoulder);
    defs::asaInt().getInt(result, &exposureIndex);
}

ToneMapCurveV3NodeBase::~ToneMapCurveV3NodeBase() {}

NodeMsgResponse ToneMapCurveV3NodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    return CurveNodeMessages::handle(nodeId, reply, msg, [this](CurveNodeMessages::Taker& t) {
        // "Asa" and "maxValue" are arguments of both set-ups and so name both flags; the other
        // numbers matter to "free" alone.
        return t.take("preset", preset, {&presetDirty}, [](const std::string& p) { CurveNodeMessages::checkPreset(p, {"Elvon", "free"}); }) ||
               t.take("knee", knee, {&customDirty}) ||
               t.take("shoulder", shoulder, {&customDirty}) ||
               CurveNodeMessages::takeCevraV3Parameters(t, params, customDirty) ||
               t.take("Asa", exposureIndex, {&customDirty, &presetDirty},
                      [](int e) { CurveNodeMessages::checkExposureIndexV3(e); }) ||
               t.take("maxValue", maxValue, {&customDirty, &presetDirty});
    });
}

bool ToneMapCurveV3NodeBase::generateLut() {
    if (presetDirty && preset != "free") {
        if (preset == "Elvon") {
            CurveNodeMessages::logDebug("ToneMapCurveV3NodeBase::generateLut: Using preset 'Elvon'");
            // The node's params are passed over here as well: edited values stay stored for "free"
            // and do not alter the preset table.
            generator.setParameters(1.0, toneMapV3PresetShoulder, exposureIndex, cevraV3Preset,
                                    static_cast<unsigned>(maxValue));
        }
        // Any other preset name selects nothing new: the table is rebuilt from the last set-up (a
        // generator never set up throws). The flag is cleared only once the table is built.
        generator.generate();
        presetDirty = false;
        // After a switch from "Elvon" to "free" the first branch is skipped whatever presetDirty
        // says; this flag is what starts the rebuild.
        customDirty = true;
        return true;
    }
    if (customDirty && preset == "free") {
        CurveNodeMessages::logDebug("ToneMapCurveV3NodeBase::generateLut: Using preset 'free'");
        generator.setParameters(knee, shoulder, exposureIndex, params, static_cast<unsigned>(maxValue));
        generator.generate();
        customDirty = false;
        return true;
    }
    return false;
}
